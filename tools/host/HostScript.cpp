/*
 * Turns a script's text into timed lines and then runs them against a plug-in instance as the
 * audio advances. Parsing is strict and stops at the first bad line. An "at" line produces no
 * entry of its own but stamps its time on the lines below it. The "set" lines are parsed as text
 * and need ResolveScriptSettings before a ScriptRunner may run them, since the runner uses only
 * the resolved index and value. The runner turns times into frames once, then moves one cursor
 * forward through the lines, so a line runs at most once.
 */
#include "tools/host/HostScript.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "framework/plug/PlugText.h"
#include "platform/hostdriver/HostDriver.h"
#include "tools/common/InputFile.h"
#include "tools/host/DecimalNumbers.h"
#include "tools/host/DialogWatch.h"
#include "tools/host/StateFiles.h"

namespace kvhost {

namespace {

// The longest time a script may name: far beyond any file, and small enough that a frame
// number at the highest rate stays exact.
constexpr double kMaxScriptSeconds = 1e7;
// A script is typed by a user: far below this.
constexpr std::size_t kMaxScriptBytes = std::size_t{16} << 20;

// The "\r" matters: the script is split at "\n", so a file with CRLF line ends leaves a "\r" at
// the end of each line.
std::string Trim(const std::string& s) {
  const std::size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  const std::size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

// "set NAME=VALUE", the pair also in one pair of quotes as on a command line.
bool ParseSetting(const std::string& rest, ScriptLine* line, std::string* why) {
  std::string pair = Trim(rest);
  // At least two characters are required so that a lone quote is not taken as both the opening and
  // the closing one. One pair is removed, and only when both ends match.
  if (pair.size() >= 2 && (pair.front() == '"' || pair.front() == '\'') &&
      pair.back() == pair.front())
    pair = pair.substr(1, pair.size() - 2);
  // The first "=" splits the pair, so a value may itself hold one: "a=b=c" gives the name "a" and
  // the value "b=c". An empty name is refused here, while an empty value is passed on to be judged
  // when the setting is resolved.
  const std::size_t eq = pair.find('=');
  if (eq == std::string::npos || eq == 0) {
    *why = "set needs NAME=VALUE";
    return false;
  }
  line->name = Trim(pair.substr(0, eq));
  line->value = Trim(pair.substr(eq + 1));
  return true;
}

// On true, exactly one of three results holds: *blank (nothing to do), *isAt (the time is in
// *atTime), or a filled *line. On false, *why has the reason without a line number, which the
// caller adds; *line may then be partly filled and must be dropped.
bool ParseLine(const std::string& text, ScriptLine* line, bool* blank, bool* isAt,
               double* atTime, std::string* why) {
  // A line without any word counts as blank, and so does one whose first word begins with "#", as
  // in "#play".
  std::istringstream words(text);
  std::string verb;
  *blank = !(words >> verb) || verb[0] == '#';
  *isAt = false;
  if (*blank) return true;
  std::vector<std::string> args;
  // The words of a "set" line are left in the stream, because its value may contain blanks that
  // splitting into words would lose. Its branch below takes the rest of the line as it stands.
  if (verb != "set") {
    std::string w;
    while (words >> w) args.push_back(w);
  }
  // The count must match exactly, so a surplus word is refused just like a missing one. A path
  // with a blank in it is therefore two words and gets "needs a file".
  auto needArgs = [&](std::size_t n, const char* what) {
    if (args.size() == n) return true;
    *why = verb + (n == 0 ? std::string(" takes nothing after it") : std::string(" needs ") + what);
    return false;
  };
  if (verb == "at") {
    if (!needArgs(1, "a time")) return false;
    if (!ParseScriptTime(args[0], atTime)) {
      *why = "bad time " + kvplug::ShownText(args[0]) + " (seconds, M:SS or H:MM:SS)";
      return false;
    }
    *isAt = true;
    return true;
  }
  if (verb == "play" || verb == "stop") {
    line->kind = verb == "play" ? ScriptLine::kPlay : ScriptLine::kStop;
    return needArgs(0, "");
  }
  if (verb == "locate") {
    line->kind = ScriptLine::kLocate;
    if (!needArgs(1, "a time")) return false;
    if (!ParseScriptTime(args[0], &line->seconds)) {
      *why = "bad time " + kvplug::ShownText(args[0]) + " (seconds, M:SS or H:MM:SS)";
      return false;
    }
    return true;
  }
  if (verb == "save-state" || verb == "load-state") {
    line->kind = verb == "save-state" ? ScriptLine::kSaveState : ScriptLine::kLoadState;
    if (!needArgs(1, "a file")) return false;
    line->path = args[0];
    return true;
  }
  if (verb == "set") {
    line->kind = ScriptLine::kSet;
    std::string rest;
    std::getline(words, rest);
    return ParseSetting(rest, line, why);
  }
  // Tested after the script's own verbs, so those win if a name is in both sets. The whole line is
  // handed over, not the split words, because the session's parser reads the verb and its
  // arguments itself.
  if (wsys::EditorSession::IsActionVerb(verb)) {
    line->kind = ScriptLine::kEditor;
    bool editorBlank = false;
    return wsys::EditorSession::ParseAction(text, &line->action, &editorBlank, why);
  }
  *why = "unknown command " + kvplug::ShownText(verb) +
         " (at, play, stop, locate, set, save-state, load-state, or an editor line: click, "
         "dblclick, down, up, drag, move, leave, wheel, key, text, deactivate, tick, menu, "
         "panel, color, alert)";
  return false;
}

std::string LineText(int lineNo) { return "line " + std::to_string(lineNo) + ": "; }

}  // namespace

// Each part is added after multiplying the total so far by 60, so one loop serves all three forms.
// "1:02:03.5" goes 1, then 62, then 3723.5 seconds. *seconds is written only on success.
bool ParseScriptTime(const std::string& text, double* seconds) {
  // Parts split at ':', the last with decimals, the others whole; minutes and seconds after
  // a colon stay below 60.
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t colon = text.find(':', start);
    parts.push_back(text.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  // Three parts are hours, minutes and seconds; a fourth would have no meaning.
  if (parts.size() > 3) return false;
  double total = 0.0;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    double v = 0.0;
    if (!ParseDecimal(parts[i], false, &v)) return false;
    const bool last = i + 1 == parts.size();
    // Decimals belong to the last part alone: "1.5:30" is refused, "1:30.5" is 90.5 seconds.
    if (!last && v != std::floor(v)) return false;
    // The first part has no such limit, so "90:00" is accepted as 5400 seconds.
    if (i > 0 && v >= 60.0) return false;
    total = total * 60.0 + v;
  }
  if (total > kMaxScriptSeconds) return false;
  *seconds = total;
  return true;
}

bool IsPanelAnswer(const ScriptLine& line) {
  return line.kind == ScriptLine::kEditor && line.action.verb == "panel" && !line.action.cancel;
}

bool HostScript::HasEditorLines() const {
  for (const ScriptLine& l : lines)
    if (l.kind == ScriptLine::kEditor) return true;
  return false;
}

// Everything is gathered in a local script and moved out at the end, so a failure leaves *script
// as it was.
bool ParseHostScript(const std::string& text, HostScript* script, std::string* error) {
  HostScript parsed;
  std::istringstream in(text);
  std::string raw, why;
  int lineNo = 0;
  double at = 0.0;
  int atLine = 0;
  while (std::getline(in, raw)) {
    ++lineNo;
    ScriptLine line;
    bool blank = false, isAt = false;
    double atTime = 0.0;
    if (!ParseLine(raw, &line, &blank, &isAt, &atTime, &why)) {
      // The words echoed in the reason are cut already; the bytes are shown escaped.
      *error = LineText(lineNo) + kvplug::ShownText(why, why.size());
      return false;
    }
    if (blank) continue;
    if (isAt) {
      // An equal time is accepted. The order enforced here is what lets the runner stop at the
      // first line that is not yet due.
      if (atTime < at) {
        char times[96];
        std::snprintf(times, sizeof times, "at %g comes before at %g of line %d", atTime, at,
                      atLine);
        *error = LineText(lineNo) + times;
        return false;
      }
      // Holds for all following lines until the next "at". Lines above the first one keep 0 and so
      // are due at frame 0.
      at = atTime;
      atLine = lineNo;
      continue;
    }
    line.lineNo = lineNo;
    line.at = at;
    parsed.lines.push_back(std::move(line));
  }
  *script = std::move(parsed);
  return true;
}

// Puts the file's path before the parser's message, giving "script PATH line N: reason". A failed
// read returns the reader's own message.
bool LoadHostScript(const std::string& path, HostScript* script, std::string* error) {
  std::vector<std::uint8_t> text;
  if (!kvtool::ReadRegularFile(path, "script", kMaxScriptBytes, &text, error)) return false;
  if (!ParseHostScript(std::string(text.begin(), text.end()), script, error)) {
    *error = "script " + path + " " + *error;
    return false;
  }
  return true;
}

// Works in place and stops at the first failure, when earlier lines are already resolved; the
// script should then not be run.
bool ResolveScriptSettings(const std::vector<ControlDescription>& controls, HostScript* script,
                           std::string* error, std::vector<std::string>* warnings) {
  for (ScriptLine& line : script->lines) {
    if (line.kind != ScriptLine::kSet) continue;
    std::string why, warning;
    // No control has a name or a value that long: the line is shown cut.
    if (line.name.size() > 200 || line.value.size() > 200) {
      *error = LineText(line.lineNo) + "no parameter takes " +
               kvplug::ShownText(line.name + "=" + line.value);
      return false;
    }
    if (!ResolveSetting(controls, line.name, line.value, &line.setting, &why, &warning)) {
      *error = LineText(line.lineNo) + kvplug::ShownText(why, why.size());
      return false;
    }
    if (!warning.empty()) warnings->push_back(LineText(line.lineNo) + warning);
  }
  return true;
}

// Keeps a reference to the script, which must outlive the runner and keep its lines unchanged:
// mFrames runs parallel to them by index. A line at 1.5 seconds and 48000 Hz gets frame 72000.
ScriptRunner::ScriptRunner(const HostScript& script, double sampleRate) : mScript(script) {
  for (const ScriptLine& l : script.lines) mFrames.push_back(std::llround(l.at * sampleRate));
}

long long ScriptRunner::NextFrame() const {
  return mNext < mFrames.size() ? mFrames[mNext] : -1;
}

bool ScriptRunner::RunDue(long long rendered, HostInstance* inst, wsys::EditorSession* session,
                          DialogWatch* watch, const std::function<void(const std::string&)>& note,
                          std::string* error) {
  const double rate = inst->Options().sampleRate;
  // Several lines may be due in one call, and they run in script order. The cursor moves before
  // the line acts, so a line that fails is not tried again and is not listed by NotRun.
  while (mNext < mFrames.size() && mFrames[mNext] <= rendered) {
    const ScriptLine& l = mScript.lines[mNext++];
    std::string missed, failed, restoreNote;
    switch (l.kind) {
      case ScriptLine::kPlay: inst->PlayTransport(); break;
      case ScriptLine::kStop: inst->StopTransport(); break;
      // The target is a place on the transport's timeline, separate from the count of rendered
      // frames that decides when lines are due.
      case ScriptLine::kLocate: inst->LocateTransport(std::llround(l.seconds * rate)); break;
      case ScriptLine::kSet: inst->SetControlPlain(l.setting.index, l.setting.plain); break;
      case ScriptLine::kSaveState: SaveStateFile(inst, l.path, &failed); break;
      case ScriptLine::kLoadState: {
        RestoredRecords records;
        // This leaves the switch, not the loop; the reason in `failed` ends the run just below.
        if (!LoadStateFile(inst, l.path, &restoreNote, &failed, &records)) break;
        // A state that brought its history (whole, or the records before a cut) replaced the
        // running one; the module's note says what it left out.
        if (restoreNote.empty() || records.count > 0) mRestored = {l.path, records, l.lineNo, rendered};
        // A note and restored records can come together when the history was cut, so this is
        // tested apart from the condition above.
        if (!restoreNote.empty() && note)
          note(kvplug::ShownText(l.path, l.path.size()) + ": " + restoreNote);
        break;
      }
      case ScriptLine::kEditor:
        if (session) missed = session->Run(l.action);
        break;
    }
    // Checked before the watch is told, so the watch sees only lines that did not fail.
    if (!failed.empty()) {
      // The reason names the script's path: its bytes are shown escaped.
      *error = LineText(l.lineNo) + kvplug::ShownText(failed, failed.size());
      return false;
    }
    if (watch) watch->AfterLine(l, missed);
  }
  return true;
}

// The pointers lead into the script the runner refers to, so they are valid only as long as its
// lines stay in place.
std::vector<const ScriptLine*> ScriptRunner::NotRun() const {
  std::vector<const ScriptLine*> left;
  for (std::size_t i = mNext; i < mScript.lines.size(); ++i) left.push_back(&mScript.lines[i]);
  return left;
}

}  // namespace kvhost
