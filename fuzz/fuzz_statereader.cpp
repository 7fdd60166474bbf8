// libFuzzer harness: the meter's state chunk reader alone (header, parameter section, both
// history lists, end), with no plug-in restored and no audio rendered, so that it runs fast
// enough to cover far more inputs than the whole-meter harness. Checks what the reader
// promises: a result inside the buffer or -1; accepted exactly when it names no refusal, and a
// reason for every refusal; records only when the history was restored, whole or up to a cut,
// each within its ranges and written back to the very bytes it was read from.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/FuzzPlug.h"
#include "history/HistoryRecordCheck.h"
#include "history/StateChunkLayout.h"

namespace {

// The parameter section read as the plug-in reads it, applying nothing.
class ReaderPlug : public FuzzPlug {
 public:
  ReaderPlug() : FuzzPlug(true) {}
  int Read(IByteBuffer* chunk, int pos, std::string* why) {
    ParamSection section;
    return ReadParamSection(chunk, pos, false, &section, why);
  }
};

void Append32(std::string* out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<char>(v >> (8 * i)));
}

// The list as its count word (the count read, -1 when none was) and its records.
void AppendList(std::string* out, const HistoryList& list, int count) {
  if (count < 0) return;
  Append32(out, static_cast<std::uint32_t>(count));
  std::uint8_t image[HistoryImage::kSize];
  for (int i = 0; i < list.Count(); ++i) {
    if (HistoryRecordFault(*list.At(i))) std::abort();
    EncodeHistoryRecord(*list.At(i), image);
    out->append(reinterpret_cast<const char*>(image), sizeof image);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 22)) return 0;
  static ReaderPlug plug;
  static HistoryList history(4096), stored(4096);
  IByteBuffer chunk;
  chunk.Append(data, static_cast<int>(size));
  const int n = chunk.Size();
  // Half the inputs have their parameter text parsed as the plug-in does, half taken as it
  // lies (as the tools read a state), so that the history part is reached often.
  const bool parse = size % 2 == 0;
  const ParamSectionReader readParams = [&](int pos, std::string* why) {
    return parse ? plug.Read(&chunk, pos, why) : SkipParamText(chunk.Data(), n, pos, why);
  };
  const StateChunkRead r = ReadStateChunk(chunk.Data(), n, 0, readParams, &history, &stored);

  if (r.result < -1 || r.result > n) std::abort();
  if (r.accepted != (r.refusal == StateRefusal::kNone)) std::abort();
  if (DescribeStateRefusal(r).empty() == !r.accepted) std::abort();
  if (!r.TakesLists()) {
    if (history.Count() != 0 || stored.Count() != 0) std::abort();
    return 0;
  }
  // Whole lists hold what their counts say; a cut (or a raised stored count), reported as -1,
  // holds fewer, and the stored copy after a cut running history is empty. A cut in the
  // section's version word brings two empty lists.
  const bool cut = r.ListsCut();
  if (cut && r.result != -1) std::abort();
  if (cut && r.counts[0] < 0) {
    if (history.Count() != 0 || stored.Count() != 0 || r.counts[1] >= 0) std::abort();
    return 0;
  }
  const bool runningWhole = r.counts[0] >= 0 && history.Count() == r.counts[0];
  const bool storedWhole = r.counts[1] >= 0 && stored.Count() == r.counts[1];
  if (cut == (runningWhole && storedWhole)) std::abort();
  if (!runningWhole && (stored.Count() != 0 || r.counts[1] >= 0)) std::abort();
  // The chunk as far as the lists reach, rebuilt from what was read, is the input itself.
  const int paramEnd = readParams(16, nullptr);
  if (paramEnd < 16 || paramEnd > n - 12) std::abort();
  std::string rebuilt(reinterpret_cast<const char*>(data), static_cast<std::size_t>(paramEnd) + 12);
  AppendList(&rebuilt, history, r.counts[0]);
  AppendList(&rebuilt, stored, r.counts[1]);
  if (rebuilt.size() > size || std::memcmp(rebuilt.data(), data, rebuilt.size()) != 0) std::abort();
  return 0;
}
