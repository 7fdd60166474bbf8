/*
 * Parses the tool's options, measures a source and formats the result as text or JSON.
 * MeasureSource drives a Measurer: Init first, then Process for the samples in order, then
 * GetResult. Process cuts its input into blocks, which ProcessBlock splits into channels and feeds
 * to the loudness engine, while the Measurer keeps peaks and K-weighted sums for the file's
 * channels itself. GetResult joins both sets of figures into a Result, and the formatters read
 * nothing else about the measurement.
 */
#include "tools/measure/Measure.h"

#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dsp/LoudnessLevels.h"
#include "dsp/simd/Kernels.h"
#include "tools/measure/ChunkReader.h"
#include "tools/common/AudioInput.h"
#include "tools/common/ChannelLayout.h"
#include "tools/common/JsonText.h"
#include "tools/common/Progress.h"
#include "tools/common/SettingWarnings.h"

namespace kvmeasure {

namespace {

// The position in each table is the number stored in Options, so the order is part of the meaning:
// "G10" is gate 2.
const char* const kGateNames[] = {"Off", "G8", "G10", "Dial"};
const char* const kPeakModeNames[] = {"Peak", "True Peak"};

// A whole number written in decimal digits only, within [lo, hi].
bool ParseIndex(const std::string& text, int lo, int hi, int& out) {
  // Six digits at most keep the value well inside an int, so atoi cannot overflow. Signs and
  // spaces are refused by the loop, while leading zeros pass: "007" reads as 7.
  if (text.empty() || text.size() > 6) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  const int v = std::atoi(text.c_str());
  if (v < lo || v > hi) return false;
  out = v;
  return true;
}

// The lengths are compared first, so std::equal never reads past the end of b. The casts matter
// because tolower is undefined for a negative char.
bool SameButCase(const std::string& a, const char* b) {
  return a.size() == std::strlen(b) &&
         std::equal(a.begin(), a.end(), b, [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// A display text of the list (exact, else in any case when that names one) or its index.
bool ParseChoice(const std::string& text, const char* const* names, int count, int& out) {
  // Holds the one match that differs in case: -1 for none yet, -2 once two names match and the
  // text is ambiguous. An exact match still wins later in the list. With the gate names, "g10"
  // finds index 2 here, and "2" reaches the same index through ParseIndex.
  int found = -1;
  for (int i = 0; i < count; ++i) {
    if (text == names[i]) {
      out = i;
      return true;
    }
    if (SameButCase(text, names[i])) found = found == -1 ? i : -2;
  }
  if (found >= 0) {
    out = found;
    return true;
  }
  return ParseIndex(text, 0, count - 1, out);
}

bool ParseMs(const std::string& text, double& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // The whole text must be a number: "400ms" stops at the m and is refused, while "1e3" passes as
  // 1000. The isfinite test turns away "nan", which both range comparisons below would let
  // through.
  if (end == text.c_str() || *end != '\0' || !std::isfinite(v)) return false;
  if (v < 10.0 || v > 60000.0) return false;
  out = v;
  return true;
}

bool ParseTarget(const std::string& text, double& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // A level above 0 is refused, so a forgotten minus sign, as in 23 for -23, is reported. On
  // failure out keeps its old value.
  if (end == text.c_str() || *end != '\0' || !std::isfinite(v) || v < -70.0 || v > 0.0) return false;
  out = v;
  return true;
}

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

std::string ChoiceList(const char* const* names, int count) {
  std::string s;
  for (int i = 0; i < count; ++i) {
    if (i) s.append(", ");
    s.push_back('"');
    s.append(names[i]);
    s.push_back('"');
  }
  return s;
}

// Channel k of the interleaved frames into out + k * stride (the channel count known to the
// compiler, so that the copies vectorise).
template <int C>
void DeinterleaveFixed(const double* in, int frames, double* out, int stride) {
  // Turns frame order into channel order. With two channels, the second sample of frame 3 is in[3
  // * 2 + 1] = in[7] and goes to out[stride + 3]. The stride must be at least the frame count, or
  // the channels would overlap.
  for (int k = 0; k < C; ++k) {
    double* x = out + static_cast<size_t>(k) * static_cast<size_t>(stride);
    for (int i = 0; i < frames; ++i) x[i] = in[static_cast<size_t>(i) * C + static_cast<size_t>(k)];
  }
}

// A count without a case of its own is read as ten channels, so a wrong count would read past the
// input. Measurer::Init checks the count against kMaxFileChannels before a block gets here.
void Deinterleave(const double* in, int channels, int frames, double* out, int stride) {
  switch (channels) {
    case 1: DeinterleaveFixed<1>(in, frames, out, stride); break;
    case 2: DeinterleaveFixed<2>(in, frames, out, stride); break;
    case 3: DeinterleaveFixed<3>(in, frames, out, stride); break;
    case 4: DeinterleaveFixed<4>(in, frames, out, stride); break;
    case 5: DeinterleaveFixed<5>(in, frames, out, stride); break;
    case 6: DeinterleaveFixed<6>(in, frames, out, stride); break;
    case 7: DeinterleaveFixed<7>(in, frames, out, stride); break;
    case 8: DeinterleaveFixed<8>(in, frames, out, stride); break;
    case 9: DeinterleaveFixed<9>(in, frames, out, stride); break;
    default: DeinterleaveFixed<10>(in, frames, out, stride); break;
  }
}

}  // namespace

// The ranges, names and defaults are written out by hand, so a change to the tables or to the
// limits in ParseMs and ParseTarget needs a change here too.
std::string UsageText() {
  return "usage: kv-measure [options] [FILE]\n"
         "Measures FILE (or a built-in 1 kHz stereo sine at -23 dBFS, 20 s at 48 kHz) as the\n"
         "meter does and prints a summary.\n"
         "  --json                 print one JSON object instead\n"
         "  --weighting MODE       \"Off\", \"Leq(K)\", \"Leq(A)\", \"Leq(B)\", \"Leq(C)\", \"Leq(M)\",\n"
         "                         \"Leq(A)+3\", \"Custom\" or 0-7 (default \"Leq(K)\")\n"
         "  --gate MODE            \"Off\", \"G8\", \"G10\", \"Dial\" or 0-3 (default \"G10\")\n"
         "  --peak-mode MODE       \"Peak\", \"True Peak\" or 0-1 (default \"True Peak\")\n"
         "  --momentary-ms MS      momentary window, 10 to 60000 (default 400)\n"
         "  --short-term-ms MS     short-term window, 10 to 60000 (default 3000)\n"
         "  --config NAME          channel configuration name or row 0-11\n"
         "                         (default: the one with the file's channel count)\n"
         "  --routing NAME         channel routing name or row 0-43 (default: from the file's\n"
         "                         channel map; for 6 channels without one \"5.1 ITU\", the usual\n"
         "                         L R C LFE Ls Rs order; else \"(1:1)\", every channel weight 1)\n"
         "  --target LUFS          the level the summary compares with (default -23)\n"
         "  -h, --help             this text\n"
         "MODE and NAME values are taken in any case (--gate g10, --routing \"5.1 itu\").\n"
         "Files of 1 to 10 channels at 8000 to 384000 Hz are measured; a setting that leaves\n"
         "channels unmeasured, or \"Dial\" at a rate without the speech detector, is warned about\n"
         "on stderr. On a terminal a progress line shows there while a long file is measured.\n";
}

// Stops at the first bad argument, leaving what was read before it in o. An option given twice
// keeps its last value. --help does not end the parsing, so a bad argument after it is still an
// error.
bool ParseOptions(const std::vector<std::string>& args, Options& o, std::string& error) {
  for (size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    if (arg == "-h" || arg == "--help") {
      o.help = true;
      continue;
    }
    if (arg == "--json") {
      o.json = true;
      continue;
    }
    // A lone "-" has no option name and falls through to be taken as the file path.
    if (arg.size() > 1 && arg[0] == '-') {
      std::string name = arg, value;
      bool hasValue = false;
      const size_t eq = arg.find('=');
      // Only the first "=" separates, so the value may contain more of them. "--gate=G10" gives
      // the name "--gate" and the value "G10".
      if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
        name = arg.substr(0, eq);
        value = arg.substr(eq + 1);
        hasValue = true;
      }
      const bool known = name == "--weighting" || name == "--gate" || name == "--peak-mode" ||
                         name == "--momentary-ms" || name == "--short-term-ms" || name == "--config" ||
                         name == "--routing" || name == "--target";
      if (!known) {
        error = "unknown option " + Quoted(arg) + " (see --help)";
        return false;
      }
      if (!hasValue) {
        if (i + 1 >= args.size()) {
          error = "option " + name + " needs a value";
          return false;
        }
        // The next argument is taken whatever it starts with, which lets "--target -20" work. The
        // increment keeps the loop from reading the value again as an argument.
        value = args[++i];
      }
      bool ok = true;
      std::string expected;
      if (name == "--weighting") {
        ok = ParseChoice(value, kWeightingTypeNames, kNumWeightingTypes, o.weighting);
        expected = ChoiceList(kWeightingTypeNames, kNumWeightingTypes) + " or 0-7";
      } else if (name == "--gate") {
        ok = ParseChoice(value, kGateNames, 4, o.gate);
        expected = ChoiceList(kGateNames, 4) + " or 0-3";
      } else if (name == "--peak-mode") {
        ok = ParseChoice(value, kPeakModeNames, 2, o.peakMode);
        expected = ChoiceList(kPeakModeNames, 2) + " or 0-1";
      } else if (name == "--momentary-ms") {
        ok = ParseMs(value, o.momentaryMs);
        expected = "a number of milliseconds from 10 to 60000";
      } else if (name == "--short-term-ms") {
        ok = ParseMs(value, o.shortTermMs);
        expected = "a number of milliseconds from 10 to 60000";
      } else if (name == "--target") {
        ok = ParseTarget(value, o.target);
        expected = "a level in LUFS from -70 to 0";
      } else if (name == "--config") {
        ok = ParseChoice(value, ChannelConfigNames, kNumChannelConfigs, o.config);
        expected = "a channel configuration name such as \"Stereo\" or \"5.1/6.0 Ch\", or 0-11";
      } else {
        // Only --routing is left at this point: eight names are known above and seven have their
        // own branch. A new option added to the known names without a branch would be parsed as a
        // routing.
        ok = ParseChoice(value, RoutingNames, kNumRoutings, o.routing);
        expected = "a channel routing name such as \"(1:1)\" or \"5.1 ITU\", or 0-43";
      }
      if (!ok) {
        error = "bad value " + Quoted(value) + " for " + name + ": expected " + expected;
        return false;
      }
      continue;
    }
    if (!o.path.empty()) {
      error = "only one file can be measured at a time";
      return false;
    }
    o.path = arg;
  }
  return true;
}

Measurer::Measurer() : mEngine(std::make_unique<LoudnessEngine>()) {
  // The tool reads the measurement, never the meters.
  mEngine->SetMeasurementOnly(true);
}
Measurer::~Measurer() = default;

// Checks the format, settles the choices left open and clears the running totals, so it must
// succeed before Process is called. The error text starts in mid-sentence because MeasureSource
// puts the file's name and "has" before it.
bool Measurer::Init(double sampleRate, int channels, const Options& options, std::string& error,
                    const std::vector<int>& channelMap) {
  if (channels < 1 || channels > kMaxFileChannels) {
    error = std::to_string(channels) + " channels; 1 to " + std::to_string(kMaxFileChannels) + " are supported";
    return false;
  }
  // Written as a negated range so that a NaN rate, for which both comparisons are false, is
  // refused as well.
  if (!(sampleRate >= kMinRate && sampleRate <= kMaxRate)) {
    error = "unsupported sample rate of " + std::to_string(sampleRate) + " Hz";
    return false;
  }
  mOptions = options;
  const int config = options.config >= 0 ? options.config : kvtool::ConfigForChannels(channels);
  // A negative routing asks for one that suits the file. The choice goes into mOptions, so that
  // ProcessBlock and the report use the same row, and the basis records where it came from. When
  // no routing fits, row 0 is used.
  if (options.routing < 0) {
    const kvtool::RoutingChoice choice = kvtool::RoutingForFile(channels, channelMap);
    mOptions.routing = choice.routing >= 0 ? choice.routing : 0;
    mRoutingBasis = choice.routing >= 0 ? choice.basis : "every channel weight 1";
  } else {
    mRoutingBasis = "as given";
  }
  const ChannelConfigRow* row = ChannelConfigRowAt(config);
  // These values later index name tables and weight rows without another check, so a caller that
  // fills Options without ParseOptions is stopped here.
  if (row == nullptr || mOptions.routing >= kNumRoutings || options.weighting < 0 ||
      options.weighting >= static_cast<int>(kNumWeightingTypes) || options.gate < 0 ||
      options.gate > static_cast<int>(kGateDialog)) {
    error = "bad channel configuration, routing, weighting or gate";
    return false;
  }
  mOptions.config = config;
  mRow = *row;
  mMeasured = ChannelList::Of(&mRow);
  // There is room for kMaxChannels slots even when the file has fewer channels, because the
  // configuration may measure slots beyond the file's and ProcessBlock hands those over as
  // silence.
  const size_t planar = static_cast<size_t>(kMaxChannels) * kBlockFrames;
  mSamples.assign(planar, 0.0);
  mChannelWeighted.assign(planar, 0.0);
  mSampleRate = sampleRate;
  mChannels = channels;
  mFrames = 0;
  mEngine->Init(sampleRate, options.shortTermMs, options.momentaryMs, options.gate);
  // "Custom" takes the plug-in's default band limits (300 Hz and 16 kHz, 12 dB per octave).
  for (WeightingFilter& f : mWeighting) f.Init(static_cast<uint32_t>(options.weighting), sampleRate, 300.0, 0, 16000.0, 0);
  // These run beside the engine: the K filters give a Leq(K) whatever weighting is chosen, and the
  // true-peak detectors cover the channels the engine's own do not.
  for (int c = 0; c < kMaxChannels; ++c) {
    mChannelK[c].Init(kWeightingK, sampleRate);
    mChannelTruePeak[c].Init(sampleRate);
    mChannelPeak[c] = 0.0;
    mChannelSquares[c] = 0.0;
  }
  return true;
}

// Needs a successful Init, since it looks at the configuration chosen there rather than the one
// requested. The speech detector's rate matters only with the dialogue gate.
std::vector<std::string> Measurer::Warnings() const {
  std::vector<std::string> out;
  const std::string channels = kvtool::ChannelConfigWarning(mOptions.config, mChannels);
  if (!channels.empty()) out.push_back(channels);
  if (mOptions.gate == kGateDialog) {
    const std::string dialog = kvtool::DialogRateWarning(mSampleRate);
    if (!dialog.empty()) out.push_back(dialog);
  }
  return out;
}

// Takes any number of frames; zero or fewer does nothing. A chunk of 16 * kBlockFrames becomes
// sixteen full blocks, and a remainder makes one shorter block at the end. The pointer moves by
// samples, hence the factor mChannels.
void Measurer::Process(const double* interleaved, long long frames) {
  while (frames > 0) {
    const int n = frames > kBlockFrames ? kBlockFrames : static_cast<int>(frames);
    ProcessBlock(interleaved, n);
    interleaved += static_cast<long long>(n) * mChannels;
    frames -= n;
  }
}

// Takes at most kBlockFrames frames, the length of one channel slot; more would run into the next
// channel's samples.
void Measurer::ProcessBlock(const double* in, int frames) {
  const ChannelConfigRow& row = mRow;
  const int tpMode = mOptions.peakMode;
  const bool kWeighted = mOptions.weighting == kWeightingK;

  // De-interleaved once; the sample peak of every file channel on the way (pre-gain 0 dB: the
  // measured samples are the file's).
  auto slot = [&](std::vector<double>& v, int k) { return v.data() + static_cast<size_t>(k) * kBlockFrames; };
  Deinterleave(in, mChannels, frames, mSamples.data(), kBlockFrames);
  const kvsimd::Kernels& kernels = kvsimd::ActiveKernels();
  for (int k = 0; k < mChannels; ++k) {
    double* x = slot(mSamples, k);
    const double peak = kernels.maxFiniteAbs(x, frames);  // a non-finite sample is no peak
    if (peak > mChannelPeak[k]) mChannelPeak[k] = peak;
    // The engine's own detector already sees this channel unchanged when it is measured.
    if (!(tpMode != 0 && row.channelEnabled[k])) mChannelTruePeak[k].ProcessBlockForMaxima(x, frames);
  }

  // The engine weights the measured channels itself (in one pass with the frame powers);
  // the file channels whose Leq(K) is not the meter's K-weighting have their own filters.
  EngineBlock block;
  for (int n = 0; n < mMeasured.count; ++n) {
    const int k = mMeasured.index[n];
    if (k >= mChannels) std::fill_n(slot(mSamples, k), frames, 0.0);  // a slot beyond the file: silence
    block.peak[k] = slot(mSamples, k);
    block.weighting[k] = &mWeighting[k];
  }
  WeightingFilter* filters[kMaxChannels];
  const double* filterIn[kMaxChannels];
  double* filterOut[kMaxChannels];
  double squares[kMaxChannels];
  int own[kMaxChannels];
  int count = 0;
  // Shares out the Leq(K) sums. When the chosen weighting is K, the engine already filters the
  // enabled channels and adds up their squares through the pointer. The others are packed into a
  // list for the filters here. A stereo file with both channels enabled lists none under "Leq(K)"
  // and two under "Leq(A)".
  for (int k = 0; k < mChannels; ++k) {
    if (kWeighted && row.channelEnabled[k]) {
      block.squares[k] = &mChannelSquares[k];
    } else {
      // Remembers which channel this packed entry belongs to. The running sum travels with it and
      // is written back after the filters have run, as GetResult needs the total over the whole
      // file.
      own[count] = k;
      squares[count] = mChannelSquares[k];
      filters[count] = &mChannelK[k];
      filterIn[count] = slot(mSamples, k);
      filterOut[count++] = slot(mChannelWeighted, k);
    }
  }
  WeightingFilter::ProcessChannels(filters, count, filterIn, filterOut, frames, squares);
  for (int j = 0; j < count; ++j) mChannelSquares[own[j]] = squares[j];

  // The row is picked by the weighting as well as the routing, so both must be the values settled
  // in Init.
  block.routing = RoutingWeightsRow(mOptions.weighting, mOptions.routing);
  mEngine->ProcessBlock(block, mMeasured, frames, tpMode, true);
  mFrames += frames;
}

// Only reads, so it changes nothing in the measurement. The options reported are those settled in
// Init, with the chosen configuration and routing in place of the open ones.
Result Measurer::GetResult() const {
  const LoudnessEngine& e = *mEngine;
  Result r;
  r.sampleRate = mSampleRate;
  r.channels = mChannels;
  r.frames = mFrames;
  r.config = mOptions.config;
  r.routing = mOptions.routing;
  r.routingBasis = mRoutingBasis;
  r.source = mOptions.path;
  r.target = mOptions.target;
  r.weighting = mOptions.weighting;
  r.gate = mOptions.gate;
  r.peakMode = mOptions.peakMode;
  // Read back from the engine, so the report shows the windows it holds rather than the ones
  // requested.
  r.momentaryMs = e.mMomentaryMs;
  r.shortTermMs = e.mShortTermMs;

  const LoudnessReadings readings = e.Readings();
  // Silence (-144) is no measurement: it reads as none.
  auto shown = [](const LoudnessReading& x) {
    return Reading{kv::ShownLoudness(x.value), x.valid && x.value > -144.0};
  };
  r.integrated = shown(readings.programmeIntegrated);
  r.momentaryMax = {kv::ShownLoudness(readings.momentaryMax.value), readings.momentaryMax.valid};
  r.shortTermMax = {kv::ShownLoudness(readings.shortTermMax.value), readings.shortTermMax.valid};
  r.rangeLow = {readings.programmeRangeLow.value, readings.programmeRangeLow.valid};
  r.rangeHigh = {readings.programmeRangeHigh.value, readings.programmeRangeHigh.valid};
  r.loudnessRange = {readings.programmeRange.value, readings.programmeRange.valid};
  // The ratio follows the integrated loudness of the gating in use; a programme loudness of
  // silence gives none.
  const bool ratioBase = readings.integrated.valid &&
                         (readings.dialogue || readings.integrated.value > -144.0);
  r.plr = {kv::ShownRatio(readings.plr), ratioBase && readings.plr > -144.0};
  r.samplePeakMax = {kv::AmplitudeLevel(readings.samplePeakMax),
                     kv::AmplitudeLevel(readings.samplePeakMax) > -144.0};
  // In sample-peak mode the engine's detectors do not run; the tool's own per-channel
  // detectors of the selected channels give the true peak instead.
  double truePeak = readings.truePeakMax;
  if (mOptions.peakMode == 0) {
    truePeak = 0.0;
    for (int c = 0; c < mChannels; ++c) {
      if (mRow.channelEnabled[c] && mChannelTruePeak[c].mPeakHold > truePeak) truePeak = mChannelTruePeak[c].mPeakHold;
    }
  }
  r.truePeakMax = {kv::AmplitudeLevel(truePeak), kv::AmplitudeLevel(truePeak) > -144.0};
  r.dialogIntegrated = {kv::ShownLoudness(e.DialogLoudness()),
                        readings.dialogue && readings.integrated.valid};
  // The share has a condition of its own: it needs the speech detector to be running, whereas the
  // loudness above needs a valid integrated reading.
  r.dialogPercentage = {readings.dialogPercentage, readings.dialogue && readings.speechDetection};

  // Covers every channel of the file, including those the configuration leaves unmeasured.
  for (int c = 0; c < mChannels; ++c) {
    ChannelResult ch;
    ch.samplePeak = kv::AmplitudeLevel(mChannelPeak[c]);
    // Must match the test in ProcessBlock that skips the tool's own detector; if the two drift
    // apart, a detector that was never fed would be reported.
    const bool engineDetector = mOptions.peakMode != 0 && mRow.channelEnabled[c];
    ch.truePeak = kv::AmplitudeLevel(engineDetector ? readings.channels[c].truePeakHeld
                                                    : mChannelTruePeak[c].mPeakHold);
    // The sum of squares over the frame count is the mean power. With no frames there is nothing
    // to divide by, and the level is set to the -144 used for silence.
    ch.leqK = mFrames > 0 ? kv::PowerLevelDb(mChannelSquares[c] / static_cast<double>(mFrames)) : -144.0;
    r.perChannel.push_back(ch);
  }
  return r;
}

// Makes 960000 frames of the same sine in both channels, 1920000 samples in all. The -23 dB is the
// sine's peak, an amplitude of about 0.0708, not its RMS level. At 48 samples a period, sample 12
// falls exactly on the crest, so the sample peak reaches that amplitude. The phase comes from i
// each time, so rounding does not build up.
void BuiltinSignal(std::vector<double>& interleaved, double& sampleRate, int& channels) {
  sampleRate = 48000.0;
  channels = 2;
  const long frames = 20 * 48000;
  const double amplitude = std::pow(10.0, -23.0 / 20.0);
  interleaved.resize(static_cast<size_t>(frames) * 2);
  for (long i = 0; i < frames; ++i) {
    const double v = amplitude * std::sin(2.0 * M_PI * 1000.0 * static_cast<double>(i) / sampleRate);
    interleaved[2 * i] = v;
    interleaved[2 * i + 1] = v;
  }
}

// Without a path the built-in signal is measured in one call; otherwise the file is streamed. The
// result is written only on success, and warn may be null when the caller wants no warnings.
bool MeasureSource(const Options& options, Result& result, std::string& error,
                   void (*warn)(const std::string& line)) {
  Measurer m;
  auto warnAll = [&] {
    if (!warn) return;
    for (const std::string& line : m.Warnings()) warn(line);
  };
  if (options.path.empty()) {
    std::vector<double> signal;
    double rate = 0.0;
    int channels = 0;
    BuiltinSignal(signal, rate, channels);
    if (!m.Init(rate, channels, options, error)) return false;
    warnAll();
    m.Process(signal.data(), static_cast<long long>(signal.size() / channels));
    result = m.GetResult();
    return true;
  }

  kvtool::AudioInput file;
  if (!file.Open(options.path, kMaxFileChannels, &error)) return false;
  std::string why;
  if (!m.Init(file.Rate(), file.Channels(), options, why, file.ChannelMap())) {
    // Completes the reason from Init into one line, such as "'a.wav' has unsupported sample rate
    // of 4000.000000 Hz".
    error = Quoted(options.path) + " has " + why;
    return false;
  }
  warnAll();
  {
    // Read ahead on a thread of its own; the progress line follows the measured frames.
    ChunkReader reader(file, 16 * kBlockFrames);
    kvtool::Progress progress("kv-measure", file.Rate(), file.Frames());
    long long done = 0;
    const double* frames = nullptr;
    // A count of 0 ends the loop both at the end of the file and after a failed read; the two are
    // told apart below.
    while (const long long n = reader.Next(&frames)) {
      m.Process(frames, n);
      done += n;
      progress.Update(done);
    }
  }
  // Asked only after the block above has closed: the reader's destructor joins its thread, so
  // nothing else is using the file by now. Without this check a file that broke off halfway would
  // be reported as if measured whole.
  error = file.ReadError();
  if (!error.empty()) return false;
  result = m.GetResult();
  if (warn) {
    for (const std::string& line : file.EndWarnings()) warn(line);
  }
  return true;
}

namespace {

// JSON has no way to write NaN or infinity, so these become null, as an invalid reading does. The
// key is written either way, which keeps the set of keys the same for every result.
void AppendNumber(std::string& out, const char* key, double v, bool valid, bool last = false) {
  char buf[96];
  if (valid && std::isfinite(v)) {
    std::snprintf(buf, sizeof(buf), "\"%s\": %.4f%s", key, v, last ? "" : ", ");
  } else {
    std::snprintf(buf, sizeof(buf), "\"%s\": null%s", key, last ? "" : ", ");
  }
  out += buf;
}

std::string Value(const Reading& r, const char* unit) {
  if (!r.valid || !std::isfinite(r.value)) return "---";
  char buf[64];
  std::snprintf(buf, sizeof(buf), "%.1f %s", r.value, unit);
  return buf;
}

}  // namespace

// Builds the object in a fixed order, with each piece bringing its own trailing comma. The
// sampleRate piece closes the object, so a new field has to go before it.
std::string FormatJson(const Result& r) {
  std::string out = "{";
  AppendNumber(out, "integrated", r.integrated.value, r.integrated.valid);
  AppendNumber(out, "momentaryMax", r.momentaryMax.value, r.momentaryMax.valid);
  AppendNumber(out, "shortTermMax", r.shortTermMax.value, r.shortTermMax.valid);
  AppendNumber(out, "rangeLow", r.rangeLow.value, r.rangeLow.valid);
  AppendNumber(out, "rangeHigh", r.rangeHigh.value, r.rangeHigh.valid);
  AppendNumber(out, "loudnessRange", r.loudnessRange.value, r.loudnessRange.valid);
  AppendNumber(out, "plr", r.plr.value, r.plr.valid);
  AppendNumber(out, "samplePeakMax", r.samplePeakMax.value, r.samplePeakMax.valid);
  AppendNumber(out, "truePeakMax", r.truePeakMax.value, r.truePeakMax.valid);
  AppendNumber(out, "dialogIntegrated", r.dialogIntegrated.value, r.dialogIntegrated.valid);
  AppendNumber(out, "dialogPercentage", r.dialogPercentage.value, r.dialogPercentage.valid);
  const bool toTarget = r.integrated.valid && std::isfinite(r.integrated.value);
  AppendNumber(out, "target", r.target, true);
  // Positive means louder than the target: -20.5 against -23 gives 2.5000. Without an integrated
  // loudness it is null.
  AppendNumber(out, "targetDifference", r.integrated.value - r.target, toTarget);
  // An empty path stands for the built-in signal and is written as null, not as an empty string.
  out += "\"input\": " + (r.source.empty() ? std::string("null") : kvtool::JsonString(r.source)) + ", ";
  out += "\"weighting\": " + kvtool::JsonString(kWeightingTypeNames[r.weighting]) + ", ";
  out += "\"gate\": " + kvtool::JsonString(kGateNames[r.gate]) + ", ";
  out += "\"peakMode\": " + kvtool::JsonString(kPeakModeNames[r.peakMode != 0 ? 1 : 0]) + ", ";
  AppendNumber(out, "momentaryMs", r.momentaryMs, true);
  AppendNumber(out, "shortTermMs", r.shortTermMs, true);
  out += "\"config\": " + kvtool::JsonString(ChannelConfigNames[r.config]) + ", ";
  out += "\"routing\": " + kvtool::JsonString(RoutingNames[r.routing]) + ", ";
  out += "\"routingBasis\": " + kvtool::JsonString(r.routingBasis) + ", ";
  char buf[160];
  std::snprintf(buf, sizeof(buf), "\"sampleRate\": %.0f, \"channels\": %d, \"frames\": %lld}", r.sampleRate,
                r.channels, r.frames);
  out += buf;
  return out;
}

std::string FormatSummary(const Result& r, const std::string& source) {
  std::string out;
  char buf[512];
  std::snprintf(buf, sizeof(buf), "Source:   %s\n", source.c_str());
  out += buf;
  std::snprintf(buf, sizeof(buf), "Format:   %d channel%s, %.0f Hz, %lld frames (%.3f s)\n", r.channels,
                r.channels == 1 ? "" : "s", r.sampleRate, r.frames,
                r.sampleRate > 0 ? static_cast<double>(r.frames) / r.sampleRate : 0.0);
  out += buf;
  std::snprintf(buf, sizeof(buf), "Settings: weighting \"%s\", gate \"%s\", peak \"%s\", momentary %.0f ms, "
                "short-term %.0f ms, config \"%s\", routing \"%s\"\n",
                kWeightingTypeNames[r.weighting], kGateNames[r.gate], kPeakModeNames[r.peakMode != 0 ? 1 : 0],
                r.momentaryMs, r.shortTermMs, ChannelConfigNames[r.config], RoutingNames[r.routing]);
  out += buf;
  // The basis is worth a line only when the routing was chosen for the user. The text compared
  // here must stay equal to the one Init sets.
  if (!r.routingBasis.empty() && r.routingBasis != "as given") {
    std::snprintf(buf, sizeof(buf), "          (routing: %s)\n", r.routingBasis.c_str());
    out += buf;
  }
  out += "\n";
  struct Line {
    const char* label;
    const Reading* reading;
    const char* unit;
  };
  // The rows point into r, and those addresses also serve to recognise a row in the loop below, so
  // the rows can be reordered without touching that code.
  const Line lines[] = {
      {"Integrated loudness", &r.integrated, "LUFS"}, {"Momentary max", &r.momentaryMax, "LUFS"},
      {"Short-term max", &r.shortTermMax, "LUFS"},    {"Loudness range", &r.loudnessRange, "LU"},
      {"Range low", &r.rangeLow, "LUFS"},             {"Range high", &r.rangeHigh, "LUFS"},
      {"PLR", &r.plr, "LU"},                          {"Sample peak max", &r.samplePeakMax, "dBFS"},
      {"True peak max", &r.truePeakMax, "dBTP"},      {"Dialogue loudness", &r.dialogIntegrated, "LUFS"},
      {"Dialogue share", &r.dialogPercentage, "%"},
  };
  // "Dial" at a rate where the speech detector does not run measures no share.
  const std::string noShare = r.gate == kGateDialog ? kvtool::DialogRateReason(r.sampleRate) : "";
  for (const Line& l : lines) {
    std::string value = Value(*l.reading, l.unit);
    if (l.reading == &r.dialogPercentage && !noShare.empty()) value += " (" + noShare + ")";
    std::snprintf(buf, sizeof(buf), "%-22s %s\n", l.label, value.c_str());
    out += buf;
    // The comparison with the target goes directly under the integrated loudness. The sign is
    // always printed: -25.3 against -23 shows as -2.3 LU.
    if (l.reading == &r.integrated) {
      if (r.integrated.valid && std::isfinite(r.integrated.value)) {
        std::snprintf(buf, sizeof(buf), "%-22s %+.1f LU (target %.1f LUFS)\n", "To target",
                      r.integrated.value - r.target, r.target);
      } else {
        std::snprintf(buf, sizeof(buf), "%-22s --- (target %.1f LUFS)\n", "To target", r.target);
      }
      out += buf;
    }
  }
  // The heading widths follow the rows below: nine places plus " dBFS" or " dBTP" make 14, and
  // nine plus " dB" make 12. Changing one format means changing the other.
  std::snprintf(buf, sizeof(buf), "\n%-8s %14s %14s %12s\n", "Channel", "Sample peak", "True peak", "Leq(K)");
  out += buf;
  for (size_t c = 0; c < r.perChannel.size(); ++c) {
    const ChannelResult& ch = r.perChannel[c];
    std::snprintf(buf, sizeof(buf), "%-8zu %9.2f dBFS %9.2f dBTP %9.2f dB\n", c + 1, ch.samplePeak, ch.truePeak,
                  ch.leqK);
    out += buf;
  }
  return out;
}

}  // namespace kvmeasure
