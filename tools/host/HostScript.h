// kvhost's timed script: what a user does while the audio plays. Each line runs once the
// rendered audio reaches the time of the "at" line above it; lines before the first "at" run
// before the audio. Lines:
//   at TIME            the lines below wait until TIME of audio has been rendered
//                      (TIME: seconds, or M:SS or H:MM:SS, with decimals)
//   play | stop        the host transport the plug-in queries starts or stops
//   locate TIME        the transport moves to TIME on the timeline
//   set NAME=VALUE     a host control changes, as with --set
//   save-state FILE    the host saves the instance's state chunk into FILE, as --save-state
//   load-state FILE    the host restores the state chunk in FILE, as --load-state
//   an editor line     acts in the open editor (platform/wsys/EditorSession.h lists them:
//                      click, dblclick, down, up, drag, move, leave, wheel, key, text,
//                      deactivate, tick, menu, panel, color, alert)
// Blank lines and lines starting with "#" are skipped. A line that cannot be read, a time
// before the one above it, or a setting that names no control or value is refused with its
// line number before anything runs.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/wsys/EditorSession.h"
#include "tools/host/ControlSettings.h"
#include "tools/host/MeterReport.h"

namespace kvhost {

class DialogWatch;

struct ScriptLine {
  enum Kind { kPlay, kStop, kLocate, kSet, kSaveState, kLoadState, kEditor };
  Kind kind = kPlay;
  int lineNo = 0;
  double at = 0.0;       // seconds of rendered audio before the line runs
  double seconds = 0.0;  // locate: the timeline position
  std::string name, value;  // set: as written
  std::string path;         // save-state, load-state
  ControlSetting setting;   // set: as resolved against the module's controls
  wsys::EditorSession::Action action;  // editor lines
};

// Whether the line answers the next panel with a file (not with "cancel").
bool IsPanelAnswer(const ScriptLine& line);

struct HostScript {
  std::vector<ScriptLine> lines;  // in the file's order, which is also their time order
  bool HasEditorLines() const;
  // The time of the last "at" line (0 without any).
  double LastTime() const { return lines.empty() ? 0.0 : lines.back().at; }
};

// Seconds, M:SS or H:MM:SS (each with decimals); false for anything else or a negative time.
bool ParseScriptTime(const std::string& text, double* seconds);

// Reads a script. False with "line N: reason" in *error.
bool ParseHostScript(const std::string& text, HostScript* script, std::string* error);
bool LoadHostScript(const std::string& path, HostScript* script, std::string* error);

// Resolves the "set" lines against the module's controls. False with "line N: reason" for the
// first that names no control or value; a value limited to its control's range adds a line
// to *warnings.
bool ResolveScriptSettings(const std::vector<ControlDescription>& controls, HostScript* script,
                           std::string* error, std::vector<std::string>* warnings);

// Runs a script's lines against an instance as the audio is rendered.
class ScriptRunner {
 public:
  // Lines run at the first frame at or after their time at the given rate.
  ScriptRunner(const HostScript& script, double sampleRate);
  // The frame at which the next line is due; -1 when every line has run.
  long long NextFrame() const;
  // Runs every line due once `rendered` frames have been rendered. An editor line needs the
  // session (null without an editor; such lines are then skipped). The watch, when given,
  // reads the dialogs after each line. A state line that fails (a file that cannot be read or
  // written, a state the plug-in refuses) stops there: "line N: reason" in *error, false.
  // `note` takes the line a restored state gives when its history is not restored.
  bool RunDue(long long rendered, HostInstance* inst, wsys::EditorSession* session,
              DialogWatch* watch, const std::function<void(const std::string&)>& note,
              std::string* error);
  // The lines left when the audio ended.
  std::vector<const ScriptLine*> NotRun() const;
  // The last load-state line's restore that brought its history (the running history is then
  // the state's); null when no line did.
  const RestoredHistory* Restored() const { return mRestored.file.empty() ? nullptr : &mRestored; }

 private:
  const HostScript& mScript;
  std::vector<long long> mFrames;
  std::size_t mNext = 0;
  RestoredHistory mRestored;
};

}  // namespace kvhost
