// libFuzzer harness: the byte-buffer state reader: IByteBuffer reads, the value
// and XML forms of UnserializeParams, CompareParamValues, and the value texts of what was read.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "FuzzPlug.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  const int n = static_cast<int>(size);
  IByteBuffer chunk;
  chunk.Append(data, n);

  // Reads at positions taken from the data itself, including negative and huge ones.
  for (int k = 0; k + 4 <= n && k < 64; k += 4) {
    std::int32_t pos;
    std::memcpy(&pos, data + k, 4);
    std::int32_t i;
    double d;
    const int a = chunk.Get(&i, pos);
    const int b = chunk.Get(&d, pos);
    if (a != -1 && a != pos + 4) std::abort();
    if (b != -1 && b != pos + 8) std::abort();
    std::uint8_t raw[16];
    chunk.GetBytes(raw, k % 17, pos);
  }

  const int start = n ? static_cast<int>(data[0] % 16) - 2 : 0;
  {
    FuzzPlug plug(false);
    const int result = plug.UnserializeParams(&chunk, start, n > 1 && (data[1] & 1));
    if (result < -1 || result > chunk.Size()) std::abort();
    if (plug.mAnnounced != plug.NParams()) std::abort();
    plug.CheckValues();
    plug.CompareParamValues(chunk.Data(), chunk.Size(), start);
    for (int i = 0; i < plug.NParams(); ++i) {
      char text[IParam::kValueTextSize];
      plug.GetParam(i)->FormatValueText(plug.GetParam(i)->mValue, false, text, true);
      if (std::strlen(text) >= sizeof text) std::abort();
    }
  }
  {
    FuzzPlug plug(true);
    const int result = plug.UnserializeParams(&chunk, start, false);
    if (result < 0 || result > chunk.Size()) std::abort();
    plug.CheckValues();
  }
  // The doubles of the data through the parameter conversions and texts.
  FuzzPlug plug(false);
  for (int k = 0; k + 8 <= n && k < 256; k += 8) {
    double v;
    std::memcpy(&v, data + k, 8);
    for (int i = 0; i < plug.NParams(); ++i) {
      IParam& p = *plug.GetParam(i);
      char text[IParam::kValueTextSize];
      p.FormatValueText(v, (k & 8) != 0, text, true);
      if (std::strlen(text) >= sizeof text) std::abort();
      const double plain = p.FromNormalized(v);
      const double norm = p.ToNormalized(v);
      if (std::isnan(plain) || std::isnan(norm) || norm < 0.0 || norm > 1.0) std::abort();
      p.SetPlainClamped(v);
    }
    plug.CheckValues();
  }
  return 0;
}
