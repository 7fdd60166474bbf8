// kv-measure: measures an audio file (or a built-in test signal) with the meter's channel
// routing, weighting filters and loudness engine, and prints a summary or one JSON object.

#include <cstdio>
#include <string>
#include <vector>

#include "tools/measure/Measure.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  kvmeasure::Options options;
  std::string error;
  if (!kvmeasure::ParseOptions(args, options, error)) {
    std::fprintf(stderr, "kv-measure: %s\n", error.c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(kvmeasure::UsageText().c_str(), stdout);
    return 0;
  }
  kvmeasure::Result result;
  auto warn = [](const std::string& line) { std::fprintf(stderr, "kv-measure: warning: %s\n", line.c_str()); };
  if (!kvmeasure::MeasureSource(options, result, error, warn)) {
    std::fprintf(stderr, "kv-measure: %s\n", error.c_str());
    return 1;
  }
  if (options.json) {
    std::printf("%s\n", kvmeasure::FormatJson(result).c_str());
  } else {
    const std::string source =
        options.path.empty() ? std::string("built-in test signal (1 kHz sine, -23 dBFS)") : options.path;
    std::fputs(kvmeasure::FormatSummary(result, source).c_str(), stdout);
  }
  return 0;
}
