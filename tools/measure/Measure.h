// The measuring logic of kv-measure: runs audio frames through the meter's channel
// selection, weighting filters, routing weights and loudness engine exactly as the plug-in's
// block processing does (pre-gain 0 dB, limiter off, always measuring), and gathers the
// results on the scale the meter displays.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dsp/LoudnessEngine.h"
#include "dsp/TruePeakDetector.h"
#include "dsp/WeightingFilter.h"

namespace kvmeasure {

constexpr int kMaxFileChannels = kMaxChannels;
constexpr double kMinRate = 8000.0;
constexpr double kMaxRate = 384000.0;
// Frames per processing block (the results do not depend on it).
constexpr int kBlockFrames = 2048;

struct Options {
  int weighting = kWeightingK;  // "WFilter Mode"
  int gate = kGateG10;          // "Gating mode"
  int peakMode = 1;             // "Peak Mode": 0 "Peak", 1 "True Peak"
  double momentaryMs = 400.0;
  double shortTermMs = 3000.0;
  int config = -1;              // "Channel Config" row; -1: the row with the file's channel count
  int routing = -1;             // "Channel Routing" row; -1: from the file's layout
  double target = -23.0;        // LUFS the summary compares the integrated loudness with
  bool json = false;
  bool help = false;
  std::string path;             // empty: the built-in signal
};

// Parses the command line (without the program name). On failure returns false and sets
// `error` to one line.
bool ParseOptions(const std::vector<std::string>& args, Options& options, std::string& error);


struct ChannelResult {
  double samplePeak = -144.0;  // dBFS
  double truePeak = -144.0;    // dBTP
  double leqK = -144.0;        // K-weighted mean-square level, dB
};

// A value with its validity (invalid values print as null).
struct Reading {
  double value = -144.0;
  bool valid = false;
};

struct Result {
  double sampleRate = 0.0;
  int channels = 0;
  long long frames = 0;
  std::string source;        // the file, empty for the built-in signal
  int config = 0;
  int routing = 0;
  std::string routingBasis;  // why that routing: given, from the file's channel map, ...
  int weighting = 0;
  int gate = 0;
  int peakMode = 0;
  double momentaryMs = 0.0;
  double shortTermMs = 0.0;
  double target = -23.0;
  Reading integrated, momentaryMax, shortTermMax, rangeLow, rangeHigh, loudnessRange, plr;
  Reading samplePeakMax, truePeakMax, dialogIntegrated, dialogPercentage;
  std::vector<ChannelResult> perChannel;
};

// Streams interleaved frames through the meter.
class Measurer {
public:
  Measurer();
  ~Measurer();
  // Sets up for the rate and channel count; fails (with one line in `error`) for an
  // unsupported rate, channel count or option value. Without a routing the file's channel map
  // (speaker positions, empty when it has none) chooses one.
  bool Init(double sampleRate, int channels, const Options& options, std::string& error,
            const std::vector<int>& channelMap = {});
  // Lines about settings that measure less than asked: channels left unmeasured, "Dial" at a
  // rate without the speech detector.
  std::vector<std::string> Warnings() const;
  // Interleaved frames in, processed in blocks of kBlockFrames.
  void Process(const double* interleaved, long long frames);
  Result GetResult() const;

  const LoudnessEngine& Engine() const { return *mEngine; }

private:
  void ProcessBlock(const double* interleaved, int frames);

  std::unique_ptr<LoudnessEngine> mEngine;
  ChannelList mMeasured;
  WeightingFilter mWeighting[kMaxChannels];
  // Per file channel: K-weighting and true peak of the raw channel, for the per-channel table.
  WeightingFilter mChannelK[kMaxChannels];
  TruePeakDetector mChannelTruePeak[kMaxChannels];
  double mChannelPeak[kMaxChannels] = {};
  double mChannelSquares[kMaxChannels] = {};
  // One block, channel by channel: the samples of each slot (0 for a slot beyond the file's
  // channels), and each file channel's own K-weighting.
  std::vector<double> mSamples;
  std::vector<double> mChannelWeighted;
  ChannelConfigRow mRow{};
  Options mOptions;
  std::string mRoutingBasis;
  double mSampleRate = 0.0;
  int mChannels = 0;
  long long mFrames = 0;
};

// Measures a file read with libsndfile, or the built-in signal when options.path is empty.
// Warnings about the settings go to `warn` (one line each) before the audio is measured.
bool MeasureSource(const Options& options, Result& result, std::string& error,
                   void (*warn)(const std::string& line) = nullptr);

// Fills `out` with the built-in signal: a 1 kHz stereo sine at -23 dBFS, 20 s at 48 kHz.
void BuiltinSignal(std::vector<double>& interleaved, double& sampleRate, int& channels);

std::string FormatJson(const Result& r);
std::string FormatSummary(const Result& r, const std::string& source);
std::string UsageText();

}  // namespace kvmeasure
