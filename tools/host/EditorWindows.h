// The plug-in's editor during a kvhost run: the window opened with --editor (or for a script
// with editor lines) before the audio and ticked with it, or the one opened off-screen after
// the run for the readouts and the snapshot when the editor was not open; a plug-in that
// resizes its editor has its window renewed, as a host does.
#pragma once

#include <memory>
#include <string>

#include "platform/wsys/EditorSession.h"
#include "tools/host/DialogWatch.h"
#include "tools/host/HostLines.h"

namespace kvhost {

class HostInstance;
struct RunReport;

// Each step of a run returns an empty text, or what failed.
using StepError = std::string;

// The editor windows of a run. They outlive the instance, which closes the editor in them
// first.
struct EditorWindows {
  std::unique_ptr<wsys::EditorSession> session;  // open during the run
  std::unique_ptr<wsys::EditorSession> peek;     // opened after it
  long dispatchesSeen = 0;
  // The alerts and dialogs the plug-in showed in them.
  DialogWatch dialogs{PrintAlert, Warn, Note};
  // The window the snapshot and the readouts come from; null without an editor.
  wsys::EditorSession* Shown() const { return session ? session.get() : peek.get(); }
};

// A plug-in that resized its editor closed its view and asked the host to renew the window:
// the window takes the editor's new size and the view opens in it again, as a host does.
bool RenewEditorIfAsked(HostInstance* inst, wsys::EditorSession* session, long* seen);

// The editor opened in a window before the run.
StepError OpenEditor(HostInstance* inst, EditorWindows* windows);

// An open editor ticks with `frames` more of rendered audio, or once when `frames` is 0; the
// plug-in may have resized it meanwhile.
StepError TickEditor(long frames, double rate, HostInstance* inst, EditorWindows* windows);

// With the editor closed during the run it is opened off-screen now for one timer tick, as
// when a user opens the window after playback: the readouts and the snapshot show it. Then,
// when `pngPath` is given, the editor is photographed into *snapshot (a PNG written with the
// other outputs), its readouts are read into the report, and the script's answers that no
// dialog took are told.
StepError LookAtEditor(const std::string& pngPath, HostInstance* inst, EditorWindows* windows,
                       RunReport* report, std::string* snapshot);
// The editor opened off-screen after the run is closed again.
void CloseLateEditor(HostInstance* inst, EditorWindows* windows);

}  // namespace kvhost
