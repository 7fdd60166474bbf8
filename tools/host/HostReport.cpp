/*
 * Turns a finished RunReport into a plain summary with a listing below it, or into one JSON
 * object, and holds the two collectors that help fill it. Text and JSON draw on the same helpers,
 * CoverageOf, SummaryIntegrated and the kMode table, so that both give the same figures. The
 * formatters only read the report: controls, readouts, stretches and history must be in it before
 * ReportJson or ReportText runs. Which figures appear depends on the history: with records they
 * come from it or from the values at the audio's end, without records from the editor's readouts.
 */
#include "tools/host/HostReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/hostlib/FourCC.h"
#include "tools/common/JsonText.h"
#include "tools/common/SettingWarnings.h"
#include "tools/host/ControlSettings.h"

namespace kvhost {

namespace {

using kvtool::JsonNumber;
using kvtool::JsonString;

// Finds a control by its exact name, the first match winning. Null means that the plug-in has no
// such control, which callers take as a reason to leave a line out. The pointer leads into
// r.controls and holds only while that vector is unchanged.
const ControlState* Control(const RunReport& r, const char* name) {
  for (const ControlState& c : r.controls)
    if (c.name == name) return &c;
  return nullptr;
}

// A missing control and one with an empty text both give "", so callers can't tell them apart.
std::string Text(const RunReport& r, const char* name) {
  const ControlState* c = Control(r, name);
  return c ? c->text : "";
}

// The time of day of a length: 00:45:00.0.
std::string Duration(double seconds) {
  // Rounding to whole tenths before splitting lets a carry run through the fields: 59.96 s becomes
  // 600 tenths and prints 00:01:00.0, where rounding the seconds field by itself would print 60.0.
  const long long tenths = std::llround(seconds * 10.0);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld.%lld", tenths / 36000, tenths / 600 % 60,
                tenths / 10 % 60, tenths % 10);
  return buf;
}

// A time into the audio as a user reads it: "0:10.0", "1:02:03.4".
std::string TimeIntoAudio(double seconds) {
  const long long tenths = std::llround(seconds * 10.0);
  char buf[40];
  // The hours appear only from 36000 tenths on: 3723.4 s is 37234 tenths and gives 1:02:03.4,
  // while 10 s is 100 tenths and gives 0:10.0.
  if (tenths >= 36000) {
    std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld.%lld", tenths / 36000, tenths / 600 % 60,
                  tenths / 10 % 60, tenths % 10);
  } else {
    std::snprintf(buf, sizeof buf, "%lld:%02lld.%lld", tenths / 600, tenths / 10 % 60, tenths % 10);
  }
  return buf;
}

// A report without a rate gives 0 seconds instead of a division by zero, so no infinity or NaN
// reaches the text or the JSON.
double Seconds(const RunReport& r, long long frames) {
  return r.rate > 0.0 ? static_cast<double>(frames) / r.rate : 0.0;
}

double MeasuredFromSeconds(const RunReport& r) { return Seconds(r, r.measuredFrom); }

// The audio the readings cover (from the measurement's last start to the end), how much of it
// the plug-in measured, and the stretches of it that it did not.
struct Coverage {
  // First frame covered, counted from the start of the audio and not from the restart.
  long long from = 0;
  long long frames = 0;
  // What is left of frames after the missed stretches are taken off.
  long long measured = 0;
  // Clipped to begin no earlier than from, still in absolute frames and in time order.
  std::vector<UnmeasuredStretch> missed;
};

// Starts from the assumption that all the covered audio was measured and subtracts each missed
// stretch. With 48000 frames, a restart at 10000 and a stretch from 5000 to 15000, the stretch is
// clipped to 10000..15000 and measured is 38000 - 5000 = 33000. The stretches must not overlap, or
// frames shared by two of them would be subtracted twice.
Coverage CoverageOf(const RunReport& r) {
  Coverage c;
  // measuredFrom counts only once a restart has been noted; without one the readings cover the
  // audio from frame 0.
  c.from = r.restarts > 0 ? r.measuredFrom : 0;
  c.frames = r.frames - c.from;
  c.measured = c.frames;
  for (const UnmeasuredStretch& s : r.unmeasured) {
    // A stretch that ended before the last restart, or exactly at it, has no bearing on the
    // present readings. Skipping it also keeps the subtraction below from going negative.
    if (s.to <= c.from) continue;
    UnmeasuredStretch m = s;
    m.from = std::max(s.from, c.from);
    c.measured -= m.to - m.from;
    c.missed.push_back(m);
  }
  return c;
}

// "metering was off from 0:10.0 to 0:20.0 and from 0:25.0 to 0:27.0; the transport ...".
std::string StretchesText(const RunReport& r, const std::vector<UnmeasuredStretch>& s) {
  // Keeps the line readable when metering was switched often: of eight stretches six are spelled
  // out and "; 2 stretches more" follows.
  constexpr std::size_t kShown = 6;
  std::string t;
  for (std::size_t i = 0; i < s.size() && i < kShown; ++i) {
    const std::string span = "from " + TimeIntoAudio(Seconds(r, s[i].from)) + " to " +
                             TimeIntoAudio(Seconds(r, s[i].to));
    // A stretch with its predecessor's reason adds only its span, so the reason is said once for a
    // row of them. Only neighbours are compared: a reason that returns after another one is
    // written again.
    if (i > 0 && s[i].why == s[i - 1].why) {
      t += " and " + span;
    } else {
      t += (i > 0 ? "; " : "") + s[i].why + " " + span;
    }
  }
  if (s.size() > kShown) t += "; " + std::to_string(s.size() - kShown) + " stretches more";
  return t;
}

// Why nothing was measured: each reason once, in the order met.
std::string ReasonsText(const std::vector<UnmeasuredStretch>& s) {
  // A list searched linearly, not a set, because a set would sort the reasons and lose the order
  // in which they came up.
  std::vector<std::string> reasons;
  for (const UnmeasuredStretch& m : s)
    if (std::find(reasons.begin(), reasons.end(), m.why) == reasons.end()) reasons.push_back(m.why);
  std::string t;
  for (const std::string& why : reasons) t += (t.empty() ? "" : "; ") + why;
  return t;
}

std::string TimerText(const HistoryRecord& h) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%d", h.timerHours, h.timerMinutes, h.timerSeconds,
                h.timerTenths);
  return buf;
}

// Where the restored history ends and the new measurement begins, or that a new start of the
// measurement emptied it.
std::string RestoredText(const RunReport& r) {
  // Builds the sentence from the front and leaves it at the first fact that makes the rest
  // meaningless: an emptied history has no times to give, and without a new record there is no
  // time at which the new measurement follows. The caller asks for it only when records were
  // restored.
  const RestoredRecords& restored = r.restored.records;
  std::string t = std::to_string(restored.count) + " records from " + r.restored.file;
  // A script line of 0 means that the history did not come from the script, so there is no line or
  // position to name.
  if (r.restored.scriptLine > 0)
    t += " (script line " + std::to_string(r.restored.scriptLine) + ", at " +
         TimeIntoAudio(Seconds(r, r.restored.atFrame)) + ")";
  if (!r.meter.restoredKept) return t + ", emptied when the measurement started anew";
  t += ", " + TimerText(restored.first) + " to " + TimerText(restored.last);
  if (!r.meter.recordAfterRestored) return t + "; no record measured after them";
  // The meter's record count includes the restored ones while they are kept, so the new ones are
  // the difference: 120 records with 100 restored leave 20.
  return t + "; the new measurement follows from " + TimerText(r.meter.afterRestored) + " (" +
         std::to_string(r.meter.records - restored.count) + " records), and the readings below are of the new audio alone";
}

// The validity test comes before the formatting, so a value that was never measured shows as
// dashes and not as a number that could be mistaken for a level.
std::string Level(double v, const char* unit) {
  if (!IsValidLevel(v)) return "---";
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.1f %s", v, unit);
  return buf;
}

std::string Signed(double v, const char* unit) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%+.1f %s", v, unit);
  return buf;
}

std::string Source(const RunReport& r) {
  return r.input.empty() ? "the built-in signal (1 kHz sine at -23 dBFS)" : r.input;
}

// One row ties a control to its name in both outputs. The unit also decides the kind of value:
// with a unit the JSON gets the plain number, with "" it gets the control's text in quotes.
struct ModeItem {
  const char* key;      // in the JSON "mode" object
  const char* control;  // the meter's control
  const char* label;    // in the text summary
  const char* unit;     // after a number ("" for a text)
};
// The order of the rows is the order in the summary line and in the JSON object. The control names
// must match the plug-in's exactly, since a row whose control isn't found is silently left out.
const ModeItem kMode[] = {
    {"weighting", "WFilter Mode", "weighting", ""},
    {"gate", "Gating mode", "gate", ""},
    {"momentaryMs", "ML Integration Time", "momentary", " ms"},
    {"shortTermMs", "SL Integration Time", "short-term", " ms"},
    {"peakMode", "Peak Mode", "peak", ""},
    {"channelConfig", "Channel Config", "channels", ""},
    {"channelRouting", "Channel Routing", "routing", ""},
};

// The mode the meter measured in, from its controls ("" when it has none of them).
std::string ModeText(const RunReport& r) {
  // Numbers stand bare with their unit and texts in quotes, for example: weighting "Leq(K)",
  // momentary 400 ms.
  std::string t;
  for (const ModeItem& m : kMode) {
    const ControlState* c = Control(r, m.control);
    if (!c) continue;
    t += (t.empty() ? "" : ", ") + std::string(m.label) + " " +
         (*m.unit ? c->text + m.unit : "\"" + c->text + "\"");
  }
  return t;
}

// A readout that exists but is hidden counts as absent here, so the summary can't quote a level
// the editor does not show.
const HostInstance::Readout* ShownReadout(const RunReport& r, const char* name) {
  for (const HostInstance::Readout& ro : r.readouts)
    if (ro.name == name && ro.shown) return &ro;
  return nullptr;
}

// A readout's number ("-30.0" of "-30.0 Max"); "" for one that shows no level ("---", "-inf").
std::string ReadoutLevel(const HostInstance::Readout* ro) {
  if (!ro) return "";
  // Takes the first word after leading spaces. When no space follows the number, find gives npos
  // and substr stops at the end of the text, so "-30.0" and "-30.0 Max" both give "-30.0".
  const std::size_t from = ro->text.find_first_not_of(' ');
  if (from == std::string::npos) return "";
  const std::string number = ro->text.substr(from, ro->text.find(' ', from) - from);
  return number == "---" || number == "-inf" ? "" : number;
}

// A summary line: its label in the column the lines share, then the text.
std::string SummaryLine(const std::string& label, const std::string& text) {
  std::string l = "  " + label;
  // Pads to column 14 but adds at least one space: "integrated" takes 12 characters with its
  // indent and gets two spaces, and a label too long for the column is still parted from its text.
  l.resize(std::max<std::size_t>(l.size() + 1, 14), ' ');
  return l + text + "\n";
}

// Audio shorter than the four records a history keeps leaves the saved state none: the levels
// are then those the editor's readouts show, each only where it was measured.
std::string ReadoutSummary(const RunReport& r) {
  const char* const shorter = "shorter than the four records a history keeps";
  // Without readouts there is nothing to fall back on, so the line says only why there are no
  // levels.
  if (r.readouts.empty()) return SummaryLine("measurement", std::string("none (") + shorter + ")");
  std::string t;
  const HostInstance::Readout* il = ShownReadout(r, "IL");
  // ReadoutLevel gives "" for a null readout, so a level that isn't empty proves that il points to
  // one before its unit is read. The range and peak lines below rely on the same order.
  if (!ReadoutLevel(il).empty()) t += SummaryLine("integrated", ReadoutLevel(il) + " " + il->unit);
  // The range block shows LRA, PLR or PSR, as its caption says.
  const HostInstance::Readout* range = ShownReadout(r, "Range");
  if (!ReadoutLevel(range).empty())
    t += SummaryLine(range->caption, ReadoutLevel(range) + " " + range->unit);
  const HostInstance::Readout* peak = ShownReadout(r, "Peak");
  if (!ReadoutLevel(peak).empty())
    t += SummaryLine(peak->unit == "dBTP" ? "true peak" : "sample peak",
                     ReadoutLevel(peak) + " " + peak->unit);
  std::string maxima;
  // The maximum stands in a readout of its own, such as "SL Max", but the unit is taken from the
  // running one, "SL". Both must be shown for the pair to be listed.
  const std::pair<const char*, const char*> maximaOf[] = {{"SL", "short-term"}, {"ML", "momentary"}};
  for (const auto& [block, label] : maximaOf) {
    const HostInstance::Readout* now = ShownReadout(r, block);
    const std::string max = ReadoutLevel(ShownReadout(r, (std::string(block) + " Max").c_str()));
    if (!now || max.empty()) continue;
    maxima += (maxima.empty() ? "" : ", ") + std::string(label) + " " + max + " " + now->unit;
  }
  if (!maxima.empty()) t += SummaryLine("maxima", maxima);
  const std::string why = std::string(": the measurement is ") + shorter;
  // The heading is built last because its wording depends on whether a level was found, yet it
  // goes in front of the lines collected in t.
  return SummaryLine("readouts", (t.empty() ? "no level measured" : "the levels below as the editor shows them") + why) + t;
}

// The figures the summary gives: those where the audio ends when the plug-in tells them, else
// the history's newest record.
const HistoryRecord& SummaryFigures(const RunReport& r) {
  // Returns a reference into the report and copies nothing, so the report must outlive its use.
  // When the end isn't known the newest record must exist, which MeterSummary ensures by testing
  // the record count first.
  return r.atEndKnown ? r.atEnd : r.meter.newest;
}

// The integrated loudness the summary gives: of the gating in use, but under "Dial" at a
// rate where the speech detector does not run (the dialogue's is never measured) the
// programme's, as kv-measure gives it.
struct Integrated {
  double value = 0.0;
  // Set when the programme's value stands in for the dialogue's, so that the summary can say so
  // beside the number.
  bool programmeForDialogue = false;
};
Integrated SummaryIntegrated(const RunReport& r) {
  const HistoryRecord& h = SummaryFigures(r);
  // Both conditions are needed: gate mode 3 at a rate the detector supports keeps the gated value
  // in use, and other gate modes don't depend on the detector. DialogRateReason is empty when the
  // rate is no obstacle.
  if (h.gateMode == 3 && !kvtool::DialogRateReason(r.rate).empty())
    return {h.integratedLevelGated, true};
  return {h.integrated, false};
}

// The summary of a meter's measurement: its figures where the audio ends and the target.
std::string MeterSummary(const RunReport& r) {
  // A plug-in without a valid meter report gets no summary beyond the audio line.
  if (!r.meter.valid) return "";
  std::string t;
  char line[256];
  const std::string mode = ModeText(r);
  if (!mode.empty()) t += "  mode        " + mode + "\n";
  // A pre-gain (a saved state or preset may bring one) moves every reading by its amount.
  const ControlState* preGain = Control(r, "PreGain");
  // The exact comparison with zero is meant: only a pre-gain that changes nothing goes
  // unmentioned. A value of -3 prints "-3.0 dB: every level reads 3.0 dB lower than the audio
  // alone".
  if (preGain && preGain->plain != 0.0) {
    std::snprintf(line, sizeof line,
                  "  pre-gain    %+.1f dB: every level reads %.1f dB %s than the audio alone\n",
                  preGain->plain, std::fabs(preGain->plain), preGain->plain > 0.0 ? "higher" : "lower");
    t += line;
  }
  if (r.restored.records.count > 0) t += "  restored    " + RestoredText(r) + "\n";
  // The readings cover the audio from the measurement's last start on.
  if (r.restarts > 0) {
    t += "  measured from " + TimeIntoAudio(MeasuredFromSeconds(r)) + ", after " + r.restartReason;
    if (r.restarts > 1)
      t += " (the measurement started anew " + std::to_string(r.restarts) + " times)";
    t += "\n";
  }
  // And of that only what the meter measured.
  const Coverage c = CoverageOf(r);
  // Testing frames first keeps a run without audio out of this branch: its measured count is 0
  // too, but there would be no reason to print. The early return leaves out the levels, which
  // would describe nothing.
  if (c.frames > 0 && c.measured == 0) {
    t += "  measurement none: " + ReasonsText(c.missed) + "\n";
    return t;
  }
  if (!c.missed.empty()) {
    // After a restart the length is that of the remaining audio, hence "of the 0:20.0 from there";
    // without one it is the whole length.
    t += "  measured    " + TimeIntoAudio(Seconds(r, c.measured)) + " of " +
         (r.restarts > 0 ? "the " : "") + TimeIntoAudio(Seconds(r, c.frames)) +
         (r.restarts > 0 ? " from there" : "") + ": " + StretchesText(r, c.missed) + "\n";
  }
  if (Text(r, "WFilter Mode") == "Off")
    t += "              (no frequency weighting: levels in dB, not loudness in LUFS; for EBU R128\n"
         "              use --preset \"EBU R128 LUFS +18\", as scripts/run.sh does)\n";
  // This has to come before the figures are read, as no history record exists to take them from.
  // The mode, pre-gain and coverage lines above still apply to the readouts and are kept.
  if (r.meter.records == 0) return t + ReadoutSummary(r);
  const HistoryRecord& h = SummaryFigures(r);
  // Loudness in LUFS is K-weighted; any other weighting gives a level in dB.
  const std::string weighting = Text(r, "WFilter Mode");
  // A plug-in without the weighting control is taken to measure in LUFS.
  const char* lufs = weighting.empty() || weighting == "Leq(K)" ? "LUFS" : "dB";
  const Integrated il = SummaryIntegrated(r);
  std::string integrated = "  integrated  " + Level(il.value, lufs);
  const ControlState* target = Control(r, "IL Target Level");
  // An unmeasured level gets no difference, since subtracting from an invalid value would print a
  // number that looks real. With -24.3 against a target of -23.0 the line adds ", -1.3 LU from the
  // target -23.0 LUFS".
  if (target && IsValidLevel(il.value)) {
    std::snprintf(line, sizeof line, ", %s from the target %.1f %s",
                  Signed(il.value - target->plain, "LU").c_str(), target->plain, lufs);
    integrated += line;
  }
  if (il.programmeForDialogue && IsValidLevel(il.value)) integrated += " (the programme's)";
  t += integrated + "\n";
  std::string range = "  LRA         " + Level(h.range, "LU");
  // The bounds are printed only as a pair; if either is invalid, the range stands alone.
  if (IsValidLevel(h.rangeLow) && IsValidLevel(h.rangeHigh)) {
    std::snprintf(line, sizeof line, " (%.1f to %.1f %s)", h.rangeLow, h.rangeHigh, lufs);
    range += line;
  }
  t += range + "\n";
  t += "  true peak   " + Level(h.truePeakMax, "dBTP") + " (sample peak " +
       Level(h.peakMax, "dBFS") + ")\n";
  t += "  PLR         " + Level(h.plr, "LU") + "\n";
  t += "  maxima      short-term " + Level(h.shortTermMax, lufs) + ", momentary " +
       Level(h.momentaryMax, lufs) + "\n";
  // The dialogue line belongs to gate mode 3 alone. Where the detector can't run, the reason takes
  // the place of a percentage, matching the note on the integrated line.
  if (h.gateMode == 3) {
    const std::string notRun = kvtool::DialogRateReason(r.rate);
    if (notRun.empty()) {
      std::snprintf(line, sizeof line, "  dialogue    %.0f%% of the programme is speech\n",
                    h.dialogPercentage);
      t += line;
    } else {
      t += "  dialogue    --- (" + notRun + ")\n";
    }
  }
  return t;
}

std::string SummaryText(const RunReport& r) {
  std::string t = r.product + " over " + Source(r) + "\n";
  char line[256];
  std::string length = Duration(Seconds(r, r.frames));
  // --seconds ended the audio before the file's end.
  if (r.limitSeconds > 0.0) {
    // Ten seconds of a 45-minute file read "00:00:10.0 of 00:45:00.0 (--seconds 10)". When the
    // file's own length isn't known, "of a longer file" takes its place.
    char asked[64];
    std::snprintf(asked, sizeof asked, " (--seconds %g)", r.limitSeconds);
    length += (r.fileFrames >= 0 ? " of " + Duration(Seconds(r, r.fileFrames)) : " of a longer file") + asked;
  }
  std::snprintf(line, sizeof line, "  audio       %s, %g Hz, %d channel%s (%lld frames)\n",
                length.c_str(), r.rate, r.channels, r.channels == 1 ? "" : "s", r.frames);
  return t + line + MeterSummary(r);
}

// How much of the audio the readings cover the plug-in measured, when not all of it (null
// then), with the stretches it did not measure and, when it measured nothing, why.
std::string MeasuredJson(const RunReport& r) {
  const Coverage c = CoverageOf(r);
  // Null means that nothing was missed, which a reader of the JSON must not take for "nothing was
  // measured"; that case gives an object with 0 seconds and whyNone.
  if (c.missed.empty()) return "null";
  std::string j = "{\"seconds\":" + JsonNumber(Seconds(r, c.measured)) +
                  ",\"frames\":" + std::to_string(c.measured) +
                  ",\"ofSeconds\":" + JsonNumber(Seconds(r, c.frames)) + ",\"unmeasured\":[";
  for (std::size_t i = 0; i < c.missed.size(); ++i) {
    const UnmeasuredStretch& m = c.missed[i];
    if (i > 0) j += ",";
    j += "{\"fromSeconds\":" + JsonNumber(Seconds(r, m.from));
    j += ",\"toSeconds\":" + JsonNumber(Seconds(r, m.to));
    j += ",\"why\":" + JsonString(m.why) + "}";
  }
  j += "]";
  if (c.measured == 0) j += ",\"whyNone\":" + JsonString(ReasonsText(c.missed));
  return j + "}";
}

// The restored history: its records, whether they are still there after the run, and then
// their first and last time and the records measured after them.
std::string RestoredJson(const RunReport& r) {
  const RestoredRecords& restored = r.restored.records;
  if (restored.count == 0) return "null";
  const bool kept = r.meter.restoredKept;
  std::string j = "{\"file\":" + JsonString(r.restored.file);
  if (r.restored.scriptLine > 0)
    j += ",\"scriptLine\":" + std::to_string(r.restored.scriptLine) +
         ",\"atSeconds\":" + JsonNumber(Seconds(r, r.restored.atFrame));
  j += ",\"count\":" + std::to_string(restored.count) +
                  ",\"kept\":" + (kept ? "true" : "false");
  if (kept) {
    // These keys exist only for a kept history: after an emptying the old times describe no
    // record, and the subtraction would count records that are no longer there.
    j += ",\"firstTime\":" + JsonString(TimerText(restored.first));
    j += ",\"lastTime\":" + JsonString(TimerText(restored.last));
    j += ",\"newRecords\":" + std::to_string(r.meter.records - restored.count);
  }
  return j + "}";
}

std::string ModeJson(const RunReport& r) {
  // Collects the members first, so that the comma and the enclosing object are written only if
  // there are any. The result brings its own leading comma and can be appended as it is, also when
  // empty.
  std::string j;
  for (const ModeItem& m : kMode) {
    const ControlState* c = Control(r, m.control);
    if (!c) continue;
    if (!j.empty()) j.push_back(',');
    j.append(JsonString(m.key)).push_back(':');
    j.append(*m.unit ? JsonNumber(c->plain) : JsonString(c->text));
  }
  if (j.empty()) return j;
  // The pre-gain alone does not make a mode object: it is added only when at least one control of
  // the table was found.
  if (const ControlState* preGain = Control(r, "PreGain")) j += ",\"preGainDb\":" + JsonNumber(preGain->plain);
  return ",\"mode\":{" + j + "}";
}

}  // namespace

// Calls must come in time order, since only the last stretch is looked at. Blocks 0..512 and
// 512..1024 with one reason become 0..1024; a gap or another reason starts a new stretch. An empty
// or reversed range is dropped, so a stored stretch always holds at least one frame.
void NoteUnmeasured(RunReport* r, long long from, long long to, const std::string& why) {
  if (to <= from) return;
  if (!r->unmeasured.empty() && r->unmeasured.back().to == from && r->unmeasured.back().why == why) {
    r->unmeasured.back().to = to;
    return;
  }
  r->unmeasured.push_back({from, to, why});
}

std::vector<ControlState> CollectControls(const HostInstance& inst) {
  std::vector<ControlState> out;
  // Control indices start at 1 and include the last, unlike the positions in the vector returned.
  for (long c = 1; c <= inst.NumControls(); ++c) {
    ControlState s;
    s.index = c;
    s.id = hostlib::FourCCToText(inst.ControlInfo(c).id).text;
    s.name = inst.ControlName(c);
    s.value = inst.ControlValue(c);
    // The value in the control's own units, which the target, pre-gain and mode figures use; the
    // value above goes into the control list as the host holds it.
    s.plain = inst.ControlPlain(c);
    const hostlib::HostControlInfo info = inst.ControlInfo(c);
    // Colour controls are recognised by kind and range, and their text is made here from the plain
    // value instead of being asked of the plug-in.
    s.text = ControlDescription::IsColourControl(info.kind, info.minValue, info.maxValue)
                 ? ColourText(s.plain)
                 : inst.ControlText(c);
    out.push_back(std::move(s));
  }
  return out;
}

// Appends member by member; after the first, each piece starts with its own comma, so optional
// members can be left out without upsetting the separators.
std::string ReportJson(const RunReport& r) {
  std::string j = "{";
  j += "\"module\":" + JsonString(r.module);
  j += ",\"maker\":" + JsonString(r.maker);
  j += ",\"product\":" + JsonString(r.product);
  j += ",\"effectTypes\":" + std::to_string(r.effectTypes);
  j += ",\"effectType\":" + JsonString(r.typeCode);
  j += ",\"input\":" + (r.input.empty() ? std::string("null") : JsonString(r.input));
  if (r.input.empty()) j += ",\"signal\":\"1 kHz sine at -23 dBFS\"";
  j += ",\"channels\":" + std::to_string(r.channels);
  j += ",\"sampleRate\":" + JsonNumber(r.rate);
  j += ",\"block\":" + std::to_string(r.block);
  j += ",\"frames\":" + std::to_string(r.frames);
  j += ",\"seconds\":" + JsonNumber(r.rate > 0.0 ? static_cast<double>(r.frames) / r.rate : 0.0);
  if (r.limitSeconds > 0.0) {
    j += ",\"secondsLimit\":" + JsonNumber(r.limitSeconds);
    // Null here means that the file's length isn't known. Both members are absent when --seconds
    // did not cut the audio short.
    j += ",\"fileSeconds\":" + (r.fileFrames >= 0 ? JsonNumber(Seconds(r, r.fileFrames)) : "null");
  }
  j += ",\"bypass\":" + std::string(r.bypass ? "true" : "false");
  j += ",\"latency\":" + std::to_string(r.latency);
  j += ",\"chunkSize\":" + std::to_string(r.chunkSize);
  j += ",\"outputPeak\":" + JsonNumber(r.outputPeak);
  // Left out, not written as -1, when no editor was open.
  if (r.editorTicks >= 0) j += ",\"editorTicks\":" + std::to_string(r.editorTicks);
  j += ModeJson(r);
  j += ",\"measuredFrom\":";
  if (r.restarts > 0) {
    j += "{\"seconds\":" + JsonNumber(MeasuredFromSeconds(r)) + ",\"frame\":" +
         std::to_string(r.measuredFrom) + ",\"after\":" + JsonString(r.restartReason) +
         ",\"restarts\":" + std::to_string(r.restarts) + "}";
  } else {
    j += "null";
  }
  j += ",\"measured\":" + MeasuredJson(r);
  j += ",\"restored\":" + RestoredJson(r);
  if (r.meter.valid) {
    j += ",\"records\":" + std::to_string(r.meter.records);
    j += ",\"storedRecords\":" + std::to_string(r.meter.storedRecords);
    // A count of 0 gives null, because newest then holds no measured record.
    j += ",\"last\":" + (r.meter.records == 0 ? std::string("null") : HistoryRecordJson(r.meter.newest));
    // The summary's figures, null where the summary reads the readouts instead.
    j += ",\"atEnd\":" +
         (r.atEndKnown && r.meter.records > 0 ? HistoryRecordJson(r.atEnd) : std::string("null"));
    const ControlState* target = Control(r, "IL Target Level");
    if (target) {
      j += ",\"target\":" + JsonNumber(target->plain);
      // The difference the summary gives.
      const double integrated = SummaryIntegrated(r).value;
      const bool valid = r.meter.records > 0 && IsValidLevel(integrated);
      // Rounded to tenths to agree with the summary's one decimal: -24.34 against -23 gives -1.3.
      // It is null without records, even if figures at the end are known, because the summary then
      // quotes the readouts.
      j += ",\"targetDifference\":" +
           (valid ? JsonNumber(std::round((integrated - target->plain) * 10.0) / 10.0)
                  : std::string("null"));
    }
  }
  if (!r.readouts.empty()) {
    j += ",\"readouts\":{";
    for (std::size_t i = 0; i < r.readouts.size(); ++i) {
      const auto& ro = r.readouts[i];
      if (i) j += ",";
      j += JsonString(ro.name) + ":{\"caption\":" + JsonString(ro.caption) +
           ",\"text\":" + JsonString(ro.text) + ",\"unit\":" + JsonString(ro.unit) +
           ",\"shown\":" + (ro.shown ? "true" : "false") + "}";
    }
    j += "}";
  }
  // The measurement outputs as the host sees them: parameters named "OUT:...".
  std::string outs;
  for (const ControlState& c : r.controls) {
    // rfind with position 0 can match only at the start, so it tests for the prefix without
    // searching the whole name.
    if (c.name.rfind("OUT:", 0) != 0) continue;
    if (!outs.empty()) outs.push_back(',');
    outs.append(JsonString(c.name)).push_back(':');
    // An output that holds no valid level stays in the object as null, so its key is there
    // whatever was measured.
    outs.append(IsValidLevel(c.plain) ? JsonNumber(c.plain) : std::string("null"));
  }
  if (!outs.empty()) j += ",\"out\":{" + outs + "}";
  j += ",\"controls\":[";
  for (std::size_t i = 0; i < r.controls.size(); ++i) {
    const ControlState& c = r.controls[i];
    if (i) j += ",";
    j += "{\"index\":" + std::to_string(c.index);
    j += ",\"id\":" + JsonString(c.id);
    j += ",\"name\":" + JsonString(c.name);
    j += ",\"value\":" + std::to_string(c.value);
    j += ",\"text\":" + JsonString(c.text) + "}";
  }
  j += "]}";
  return j;
}

// The summary comes first and what the host saw follows. Unlike the JSON, the text leaves out
// hidden readouts and, unless asked for, the controls.
std::string ReportText(const RunReport& r, bool listControls) {
  std::string t = SummaryText(r) + "\n";
  char line[512];
  std::snprintf(line, sizeof line, "module      %s (%s, %s, %ld effect types)\n", r.module.c_str(),
                r.maker.c_str(), r.product.c_str(), r.effectTypes);
  t += line;
  std::snprintf(line, sizeof line, "effect type %s for %d channels at %g Hz, host block %d\n",
                r.typeCode.c_str(), r.channels, r.rate, r.block);
  t += line;
  std::snprintf(line, sizeof line, "rendered    %lld frames%s, output peak %.6f\n", r.frames,
                r.bypass ? " (bypassed)" : "", r.outputPeak);
  t += line;
  t += "latency     " + std::to_string(r.latency) + " samples\n";
  t += "chunk size  " + std::to_string(r.chunkSize) + " bytes\n";
  if (r.editorTicks >= 0) t += "editor      open, " + std::to_string(r.editorTicks) + " ticks\n";
  if (!r.readouts.empty()) {
    t += "readouts\n";
    for (const auto& ro : r.readouts) {
      if (!ro.shown) continue;
      std::snprintf(line, sizeof line, "  %-13s %-16s %10s %s\n", ro.name.c_str(),
                    ro.caption.c_str(), ro.text.c_str(), ro.unit.c_str());
      t += line;
    }
  }
  if (listControls) {
    t += "controls\n";
    for (const ControlState& c : r.controls) {
      std::snprintf(line, sizeof line, "  %3ld %-24s %s\n", c.index, c.name.c_str(), c.text.c_str());
      t += line;
    }
  } else {
    t += "controls    " + std::to_string(r.controls.size()) + " (--controls lists them)\n";
  }
  if (r.meter.valid) {
    t += "history     " + std::to_string(r.meter.records) + " records (stored copy " +
         std::to_string(r.meter.storedRecords) + ")\n";
    // The newest record is printed even when the summary above used the figures at the audio's
    // end, so the two can differ slightly.
    if (r.meter.records > 0) t += "newest history record\n" + HistoryRecordText(r.meter.newest);
  }
  return t;
}

}  // namespace kvhost
