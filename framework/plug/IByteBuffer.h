#pragma once
// IByteBuffer: the growable byte buffer in which state and preset data travel.
// Values are stored little-endian (the native order of the platform) with no gaps or tags of
// their own. Reads at a position return the next position, or -1 when the value does not lie
// wholly inside the buffer (a negative position never fits). Sizes are ints, as in the host's
// chunk records; the buffer never grows beyond INT_MAX bytes.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

class IByteBuffer {
 public:
  IByteBuffer() = default;

  int Size() const { return static_cast<int>(mBytes.size()); }
  // Start of the bytes; null while the buffer is empty.
  const std::uint8_t* Data() const { return mBytes.empty() ? nullptr : mBytes.data(); }
  std::uint8_t* Data() { return mBytes.empty() ? nullptr : mBytes.data(); }

  // Size := n; kept bytes keep their content, new bytes are zero. Resize(0) empties the
  // buffer (its storage is kept for reuse). A negative n is refused: false, nothing changes.
  bool Resize(int n);
  // Appends n bytes at the end; false (nothing appended) for a negative n, for a null source
  // with n > 0, or when the size would pass INT_MAX.
  bool Append(const void* bytes, int n);
  void Clear() { mBytes.clear(); }
  // Empties the buffer and gives its storage back.
  void Release() { std::vector<std::uint8_t>().swap(mBytes); }
  // Bytes of storage held, used or not.
  std::size_t Capacity() const { return mBytes.capacity(); }
  // Storage kept for at least n bytes without moving (growth is geometric anyway).
  bool Reserve(int n);
  void Swap(IByteBuffer& other) noexcept { mBytes.swap(other.mBytes); }

  // Appends a value (4-byte int, 8-byte double, ...) in little-endian order.
  template <typename T>
    requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, long double>)
  bool Put(T value) {
    std::uint8_t tmp[sizeof(T)];
    StoreLE(tmp, value);
    return Append(tmp, static_cast<int>(sizeof(T)));
  }

  // Reads a value at pos: when sizeof(T) bytes lie inside the buffer from pos, *value := them
  // and the result is pos + sizeof(T); otherwise -1 and *value is untouched.
  template <typename T>
    requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, long double>)
  int Get(T* value, int pos) const {
    if (!value || !Fits(pos, static_cast<int>(sizeof(T)))) return -1;
    *value = LoadLE<T>(mBytes.data() + pos);
    return pos + static_cast<int>(sizeof(T));
  }

  // Copies n bytes from pos into dst; pos + n, or -1 (dst untouched) when they do not fit.
  int GetBytes(void* dst, int n, int pos) const;

  // True when n bytes are available at pos (pos >= 0, n >= 0, no overflow).
  bool Fits(int pos, int n) const {
    return pos >= 0 && n >= 0 && pos <= Size() && n <= Size() - pos;
  }

  bool operator==(const IByteBuffer& other) const { return mBytes == other.mBytes; }

 private:
  template <typename T>
  static void StoreLE(std::uint8_t* dst, T value) {
    std::memcpy(dst, &value, sizeof(T));
    if constexpr (std::endian::native == std::endian::big) Reverse(dst, sizeof(T));
  }
  template <typename T>
  static T LoadLE(const std::uint8_t* src) {
    std::uint8_t tmp[sizeof(T)];
    std::memcpy(tmp, src, sizeof(T));
    if constexpr (std::endian::native == std::endian::big) Reverse(tmp, sizeof(T));
    T value;
    std::memcpy(&value, tmp, sizeof(T));
    return value;
  }
  static void Reverse(std::uint8_t* p, std::size_t n) {
    for (std::size_t i = 0; i < n / 2; ++i) {
      std::uint8_t t = p[i];
      p[i] = p[n - 1 - i];
      p[n - 1 - i] = t;
    }
  }
  void GrowFor(std::size_t n);

  std::vector<std::uint8_t> mBytes;
};
