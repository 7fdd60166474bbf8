#pragma once
// Shared helpers of the meter tests: a settings root in a temporary folder, parameter
// changes as the host makes them, and a block runner over double buffers.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>
#include <mutex>
#include <numbers>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "framework/graphics/IGraphics.h"
#include "platform/wsys/Paths.h"
#include "modules/korvanelle/KorvanelleModule.h"
#include "meter/ParameterTable.h"
#include "tests/support/MeterHistory.h"

namespace metertest {

// The temporary settings roots of this test process, removed when it ends.
struct TempRoots {
  ~TempRoots() {
    std::error_code ec;
    for (const auto& r : roots) std::filesystem::remove_all(r, ec);
  }
  std::vector<std::string> roots;
};
inline TempRoots& Roots() {
  static TempRoots roots;
  return roots;
}

// Points the settings root at a fresh temporary folder (never the real home).
inline std::string UseTempSettingsRoot() {
  char tmpl[] = "/tmp/kv-meter-XXXXXX";
  const char* dir = mkdtemp(tmpl);
  std::string root = dir ? dir : "/tmp/kv-meter-unavailable";
  if (dir) Roots().roots.push_back(root);
  setenv("XDG_DATA_HOME", root.c_str(), 1);
  return root;
}

inline void SetParam(Korvanelle& k, int idx, double value) {
  k.GetParam(idx)->mValue = value;
  k.HandleParamChange(idx);
}

// Whether some thread holds the mutex now: another thread tries to take it.
inline bool MutexHeld(std::recursive_mutex& mutex) {
  bool free = false;
  std::thread probe([&] {
    if (mutex.try_lock()) {
      free = true;
      mutex.unlock();
    }
  });
  probe.join();
  return !free;
}

// The position of a display text among a parameter's value texts; -1 when absent.
inline int TextIndex(int idx, const char* text) {
  const ParamSpec* entry = ParamSpecAt(idx);
  for (int i = 0; entry && i < entry->numValueTexts; ++i) {
    if (std::strcmp(entry->valueTexts[i], text) == 0) return i;
  }
  return -1;
}

struct Buffers {
  Buffers(int channels, int frames)
      : in(static_cast<std::size_t>(channels), std::vector<double>(static_cast<std::size_t>(frames))),
        out(in) {
    for (auto& v : in) inPtr.push_back(v.data());
    for (auto& v : out) outPtr.push_back(v.data());
  }
  std::vector<std::vector<double>> in, out;
  std::vector<double*> inPtr, outPtr;
};

// A stereo 1 kHz sine at dbfs (reads dbfs LUFS under K-weighting) for `seconds`, in blocks of
// 480 frames at 48 kHz; the phase runs on from the previous call through *t.
inline void FeedSineAt(Korvanelle& k, double seconds, double dbfs, long* t) {
  const int n = 480;
  Buffers b(2, n);
  const double a = std::pow(10.0, dbfs / 20.0);
  for (int block = 0; block < static_cast<int>(48000 * seconds / n); ++block) {
    for (int i = 0; i < n; ++i, ++*t) {
      b.in[0][i] = b.in[1][i] =
          a * std::sin(2.0 * std::numbers::pi * 1000.0 * static_cast<double>(*t) / 48000.0);
    }
    k.ProcessAudioBlock(b.inPtr.data(), b.outPtr.data(), n);
  }
}

// The same at -23 dBFS (reads -23 LUFS).
inline void FeedSine(Korvanelle& k, double seconds, long* t) { FeedSineAt(k, seconds, -23.0, t); }

// Silence for `seconds`, in blocks of 480 frames.
inline void FeedSilence(Korvanelle& k, double seconds) {
  const int n = 480;
  Buffers b(2, n);
  for (int block = 0; block < static_cast<int>(48000 * seconds / n); ++block)
    k.ProcessAudioBlock(b.inPtr.data(), b.outPtr.data(), n);
}

// The meter's memory becomes `stored` (a copy), as a state restore puts it; its history stays.
// False, changing nothing, when the meter cannot take it now.
inline bool PutStoredHistory(Meter& meter, const HistoryList& stored) {
  HistoryList history(meter.History().Capacity());
  {
    std::lock_guard<std::recursive_mutex> lock(meter.Mutex());
    if (!history.Assign(meter.History())) return false;
  }
  return PutHistories(meter, history, stored);
}

// The editor's user-gesture flag raised for a scope, as while a mouse button is held.
struct HeldMouse {
  explicit HeldMouse(Korvanelle& k) : k_(k) { k_.Editor()->mUserGesture = true; }
  ~HeldMouse() { k_.Editor()->mUserGesture = false; }
  HeldMouse(const HeldMouse&) = delete;
  HeldMouse& operator=(const HeldMouse&) = delete;

 private:
  Korvanelle& k_;
};

// EBU mode: K-weighting, "G10" gating, 400 ms momentary window.
inline void SetEbuMode(Korvanelle& k) {
  SetParam(k, kWFilterMode, TextIndex(kWFilterMode, "Leq(K)"));
  SetParam(k, kGate_mode, TextIndex(kGate_mode, "G10"));
  SetParam(k, kML_IntWindow, 400.0);
}

// The editor finds its images in the source tree, as the module finds them beside itself.
inline void UseSourceResources() {
#ifdef KV_RESOURCE_DIR
  static const bool once = [] {
    wsys::Bundle b;
    b.executablePath = KV_RESOURCE_DIR "/Korvanelle";
    b.resourceFolder = KV_RESOURCE_DIR;
    wsys::RegisterBundle("com.Brindlecor.rtas.Korvanelle", b);
    return true;
  }();
  (void)once;
#endif
}

// A meter plug-in of class Plug (Korvanelle or a test's class derived from it) with its channels and
// rate set up as a host does.
template <class Plug = Korvanelle>
std::unique_ptr<Plug> MakeMeterOf(int channels, double rate) {
  UseSourceResources();
  std::unique_ptr<Plug> k;
  if constexpr (std::is_same_v<Plug, Korvanelle>) {
    k.reset(CreateKorvanelle());
  } else {
    k = std::make_unique<Plug>();
  }
  k->SetChannelCounts(channels, channels);
  k->SetSampleRate(rate);
  k->Reset();
  return k;
}

inline std::unique_ptr<Korvanelle> MakeMeter(int channels, double rate) {
  return MakeMeterOf(channels, rate);
}

// The host adapter rebuilds the editor after each resize; without a host process this meter
// does the same.
class HostedMeter : public Korvanelle {
 public:
  HostedMeter() : Korvanelle(KorvanelleEditorBuild()) {}
  bool ResizeEditor(int /*w*/, int /*h*/, int mode) override {
    RebuildGUI(mode);
    return true;
  }
};

// The meter under a host transport the test drives.
class TransportMeter : public Korvanelle {
 public:
  TransportMeter() : Korvanelle(KorvanelleEditorBuild()) {}
  void QueryTransportInfo(ITransportInfo* info) override {
    info->mTempo = 120.0;
    info->mTransportIsRunning = mRunning;
  }
  bool mRunning = false;
};

// Two channels in and out at 48 kHz, reset as a host does before its first block.
inline void SetUpStereo(Korvanelle& k) {
  k.SetChannelCounts(2, 2);
  k.SetSampleRate(48000.0);
  k.Reset();
}

// The whole content of a file ("" when it cannot be read).
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A stereo meter at 48 kHz with its editor rebuilt as the host would.
template <class Plug = HostedMeter>
std::unique_ptr<Plug> MakeHostedMeter() {
  return MakeMeterOf<Plug>(2, 48000.0);
}

}  // namespace metertest
