#include "framework/plug/IByteBuffer.h"

#include <algorithm>
#include <climits>

namespace {
constexpr std::size_t kMinCapacity = 4096;
constexpr std::size_t kMaxSize = static_cast<std::size_t>(INT_MAX);
}  // namespace

void IByteBuffer::GrowFor(std::size_t n) {
  if (n <= mBytes.capacity()) return;
  // Geometric growth: at least doubling, so that a state of hundreds of MB is appended in
  // O(size) time rather than in fixed steps.
  std::size_t cap = std::max({n, kMinCapacity, mBytes.capacity() * 2});
  mBytes.reserve(std::min(cap, kMaxSize));
}

bool IByteBuffer::Resize(int n) {
  if (n < 0) return false;
  GrowFor(static_cast<std::size_t>(n));
  mBytes.resize(static_cast<std::size_t>(n));
  return true;
}

bool IByteBuffer::Reserve(int n) {
  if (n < 0) return false;
  GrowFor(static_cast<std::size_t>(n));
  return true;
}

bool IByteBuffer::Append(const void* bytes, int n) {
  if (n < 0) return false;
  if (n == 0) return true;
  if (!bytes) return false;
  if (static_cast<std::size_t>(n) > kMaxSize - mBytes.size()) return false;
  const std::size_t old = mBytes.size();
  const auto* src = static_cast<const std::uint8_t*>(bytes);
  // The source may lie inside this buffer: copy it before the storage can move.
  if (!mBytes.empty() && src >= mBytes.data() && src < mBytes.data() + mBytes.size()) {
    std::vector<std::uint8_t> copy(src, src + n);
    GrowFor(old + static_cast<std::size_t>(n));
    mBytes.insert(mBytes.end(), copy.begin(), copy.end());
    return true;
  }
  GrowFor(old + static_cast<std::size_t>(n));
  mBytes.insert(mBytes.end(), src, src + n);
  return true;
}

int IByteBuffer::GetBytes(void* dst, int n, int pos) const {
  if (!Fits(pos, n)) return -1;
  if (n > 0) {
    if (!dst) return -1;
    std::memcpy(dst, mBytes.data() + pos, static_cast<std::size_t>(n));
  }
  return pos + n;
}
