#pragma once
// Shared helpers of the meter tests: a settings root in a temporary folder, parameter
// changes as the host makes them, and a block runner over double buffers.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/wsys/Paths.h"
#include "plugin/Korvanelle.h"
#include "plugin/ParameterTable.h"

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

inline std::unique_ptr<Korvanelle> MakeMeter(int channels, double rate) {
  UseSourceResources();
  std::unique_ptr<Korvanelle> k(CreateKorvanelle());
  k->SetChannelCounts(channels, channels);
  k->SetSampleRate(rate);
  k->Reset();
  return k;
}

}  // namespace metertest
