// What kvhost reports after a run: for a meter first a plain summary (the audio, the mode in
// use, then integrated loudness against the target, loudness range, peaks, PLR, maxima and
// the dialogue share), then what the host saw (module, effect type, latency, state, readouts,
// controls, the newest history record); as text, or as one JSON object in which a value that
// is not valid (never measured, or silence at the floor) is null.
#pragma once

#include <string>
#include <vector>

#include "platform/hostdriver/HostDriver.h"
#include "tools/host/MeterReport.h"

namespace kvhost {

struct ControlState {
  long index = 0;
  std::string id;
  std::string name;
  std::int32_t value = 0;
  double plain = 0.0;
  std::string text;
};

// A stretch of the audio, in frames, that the plug-in did not measure, and why.
struct UnmeasuredStretch {
  long long from = 0;
  long long to = 0;
  std::string why;
};

struct RunReport {
  std::string module, maker, product;
  long effectTypes = 0;
  std::string typeCode;
  std::string input;  // empty: the built-in signal
  int channels = 0;
  double rate = 0.0;
  int block = 0;
  long long frames = 0;
  // --seconds with a file: the length asked for and the file's own (-1: not known), when
  // the limit ended the audio before the file's end (limitSeconds 0: it did not).
  double limitSeconds = 0.0;
  long long fileFrames = -1;
  bool bypass = false;
  long latency = 0;
  long chunkSize = -1;
  double outputPeak = 0.0;
  int editorTicks = -1;  // -1: the editor was not open during the run
  // The measurement started anew during the run (a reset, a loudness match, a pre-gain
  // change, the transport...): how often, at which frame the last time, and why.
  long restarts = 0;
  long long measuredFrom = 0;
  std::string restartReason;
  // Whether the plug-in tells which audio it measured; then the stretches it did not measure,
  // in time order, blocks that follow one another with one reason as one stretch.
  bool measuringKnown = false;
  std::vector<UnmeasuredStretch> unmeasured;
  RestoredHistory restored;
  std::vector<HostInstance::Readout> readouts;
  MeterReport meter;
  // The measurement where the audio ends, as the readouts show it (when the plug-in says):
  // the history's newest record may be up to one record older.
  bool atEndKnown = false;
  HistoryRecord atEnd;
  std::vector<ControlState> controls;
};

// Adds frames [from, to) to the unmeasured stretches, joined to the last one when it ends at
// `from` for the same reason.
void NoteUnmeasured(RunReport* r, long long from, long long to, const std::string& why);

// Every host control's state after the run.
std::vector<ControlState> CollectControls(const HostInstance& inst);

std::string ReportJson(const RunReport& r);
// listControls: every control with its value instead of their count.
std::string ReportText(const RunReport& r, bool listControls);

}  // namespace kvhost
