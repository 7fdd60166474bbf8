// Helpers shared by the speech-detector tests: test signals and the spoken-words fixture.
#pragma once

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace speechtest {

constexpr double kPi = 3.14159265358979323846;

inline std::vector<float> Sine(double freq, double rate, size_t n, double amp, double phase = 0.25) {
  std::vector<float> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = (float)(amp * std::sin(2.0 * kPi * freq * (double)i / rate + phase));
  return v;
}

// Deterministic white noise in [-1, 1).
struct Lcg {
  uint64_t s;
  explicit Lcg(uint64_t seed) : s(seed) {}
  double Next() {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    return (double)(s >> 11) * (2.0 / 9007199254740992.0) - 1.0;
  }
};

// Pink noise (Paul Kellet's refined filter on white noise), peak about amp.
inline std::vector<float> PinkNoise(size_t n, double amp, uint64_t seed = 1) {
  Lcg rng(seed);
  double b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0;
  std::vector<float> v(n);
  for (size_t i = 0; i < n; ++i) {
    const double w = rng.Next();
    b0 = 0.99886 * b0 + w * 0.0555179;
    b1 = 0.99332 * b1 + w * 0.0750759;
    b2 = 0.96900 * b2 + w * 0.1538520;
    b3 = 0.86650 * b3 + w * 0.3104856;
    b4 = 0.55000 * b4 + w * 0.5329522;
    b5 = -0.7616 * b5 - w * 0.0168980;
    const double pink = b0 + b1 + b2 + b3 + b4 + b5 + b6 + w * 0.5362;
    b6 = w * 0.115926;
    v[i] = (float)(pink * 0.11 * amp);
  }
  return v;
}

inline bool HaveTool(const char* name) {
  const std::string cmd = std::string("command -v ") + name + " >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

// Spoken words synthesised by espeak-ng and resampled by sox to `rate`, mono float, full scale
// +-1. Written into a per-process file in the working directory (the build tree) and removed
// after reading. Empty when a tool is missing or fails.
inline std::vector<float> SpokenWords(int rate) {
  if (!HaveTool("espeak-ng") || !HaveTool("sox")) return {};
  const std::filesystem::path dir = std::filesystem::current_path();
  const std::string tag = std::to_string((long)getpid()) + "_" + std::to_string(rate);
  const std::string wav = (dir / ("kv_speech_words_" + tag + ".wav")).string();
  const std::string raw = (dir / ("kv_speech_words_" + tag + ".f32")).string();
  const char* text =
      "The weather today is mild, with a light breeze from the west. "
      "Later this evening, clouds will gather over the hills.";
  const std::string say = std::string("espeak-ng -v en -s 160 -w '") + wav + "' \"" + text + "\" >/dev/null 2>&1";
  const std::string conv = "sox '" + wav + "' -t raw -e floating-point -b 32 -c 1 -r " + std::to_string(rate) + " '" +
                           raw + "' >/dev/null 2>&1";
  std::vector<float> out;
  if (std::system(say.c_str()) == 0 && std::system(conv.c_str()) == 0) {
    if (FILE* f = std::fopen(raw.c_str(), "rb")) {
      float buf[4096];
      size_t got;
      while ((got = std::fread(buf, sizeof(float), 4096, f)) > 0) out.insert(out.end(), buf, buf + got);
      std::fclose(f);
    }
  }
  std::remove(wav.c_str());
  std::remove(raw.c_str());
  return out;
}

}  // namespace speechtest
