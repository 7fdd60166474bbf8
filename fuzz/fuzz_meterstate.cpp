// libFuzzer harness: the meter's own state reader (parameters and both histories), as a host
// hands it a project's chunk, then one block of audio through the restored meter, and the
// state saved, loaded and saved again, which must give the same bytes.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "modules/korvanelle/KorvanelleModule.h"
#include "history/HistoryRecordCheck.h"

namespace {

constexpr int kFrames = 512;
constexpr int kChannels = 2;

Korvanelle& FuzzedMeter() {
  static Korvanelle* meter = [] {
    // The settings folders (and anything an export would write) in a folder of this run.
    std::string root = (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
    root += "/kv-fuzz-meterstate-XXXXXX";
    std::vector<char> path(root.begin(), root.end());
    path.push_back('\0');
    if (mkdtemp(path.data())) setenv("XDG_DATA_HOME", path.data(), 1);
    Korvanelle* k = CreateKorvanelle();
    k->SetChannelCounts(kChannels, kChannels);
    k->SetSampleRate(48000.0);
    k->Reset();
    return k;
  }();
  return *meter;
}

void CheckRecords(const HistoryList& list) {
  for (int i = 0; i < list.Count(); ++i)
    if (HistoryRecordFault(*list.At(i))) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 22)) return 0;
  Korvanelle& k = FuzzedMeter();
  // The block processing adds a record every few inputs: the lists stay small.
  if (k.GetMeter().History().Count() > 2000) k.GetMeter().ResetMeasurement();

  IByteBuffer chunk;
  chunk.Append(data, static_cast<int>(size));
  const bool presetOnly = size % 3 == 1;
  const int result = presetOnly ? k.UnserializeStateFlag(&chunk, 0, true) : k.LoadState(&chunk, 0);
  if (result < -1 || result > chunk.Size()) std::abort();
  // Whatever was restored holds only values the meter can measure.
  CheckRecords(k.GetMeter().History());
  CheckRecords(k.GetMeter().StoredHistory());

  // One block of a sine through the meter as restored.
  static std::vector<std::vector<double>> in(kChannels, std::vector<double>(kFrames));
  static std::vector<std::vector<double>> out(kChannels, std::vector<double>(kFrames));
  double* inPtr[kChannels];
  double* outPtr[kChannels];
  for (int c = 0; c < kChannels; ++c) {
    for (int i = 0; i < kFrames; ++i) in[c][i] = 0.5 * std::sin(0.13 * i + c);
    inPtr[c] = in[c].data();
    outPtr[c] = out[c].data();
  }
  k.ProcessAudioBlock(inPtr, outPtr, kFrames);
  for (int c = 0; c < kChannels; ++c)
    for (int i = 0; i < kFrames; ++i)
      if (!std::isfinite(out[c][i])) std::abort();
  // Records the meter itself takes pass the restore's checks.
  CheckRecords(k.GetMeter().History());

  // Save, load, save: the same bytes, and the whole chunk read back.
  IByteBuffer first;
  if (!k.SaveState(&first)) std::abort();
  if (k.LoadState(&first, 0) != first.Size()) std::abort();
  IByteBuffer second;
  if (!k.SaveState(&second)) std::abort();
  if (!(first == second)) std::abort();
  return 0;
}
