/*
 * Opens, ticks, resizes and photographs the plug-in's editor around a run. OpenEditor fills the
 * session, TickEditor drives it, and LookAtEditor reads from it or from a peek window it opens
 * itself, whose view CloseLateEditor closes. After an editor opens, and after each tick of the
 * session, RenewEditorIfAsked compares the dispatch count with dispatchesSeen to notice a request
 * for renewal.
 */
#include "tools/host/EditorWindows.h"

#include "platform/hostdriver/HostDriver.h"
#include "platform/imaging/Png.h"
#include "tools/host/HostReport.h"

namespace kvhost {

namespace {

const char* const kNotReopened = "the module's editor did not open again after a resize";

}  // namespace

// True also when there was nothing to do. *seen is updated before the view closes and reopens, so
// a dispatch made meanwhile is noticed by the next call.
bool RenewEditorIfAsked(HostInstance* inst, wsys::EditorSession* session, long* seen) {
  if (!session || DispatchCount() == *seen) return true;
  *seen = DispatchCount();
  int w = 0, h = 0;
  if (!inst->EditorSize(&w, &h)) return false;
  inst->CloseEditor();
  wsys::Window* window = session->GetWindow();
  // Only the size changes; the window keeps its position.
  wsys::Rect bounds = window->ContentBounds();
  bounds.w = w;
  bounds.h = h;
  window->SetContentBounds(bounds);
  return inst->OpenEditor(window);
}

StepError OpenEditor(HostInstance* inst, EditorWindows* windows) {
  int w = 0, h = 0;
  if (!inst->EditorSize(&w, &h)) return "the module has no editor to open";
  windows->session = std::make_unique<wsys::EditorSession>(w, h);
  wsys::EditorSession* session = windows->session.get();
  if (!inst->OpenEditor(session->GetWindow())) return "the module's editor did not open";
  if (!RenewEditorIfAsked(inst, session, &windows->dispatchesSeen)) return kNotReopened;
  return {};
}

StepError TickEditor(long frames, double rate, HostInstance* inst, EditorWindows* windows) {
  wsys::EditorSession* session = windows->session.get();
  if (!session) return {};
  if (frames > 0) {
    session->AdvanceAudio(frames, rate);
  } else {
    session->Ticks(1);
  }
  // Told before the renewal, so this tick's dialogs are reported even when the editor fails to
  // reopen.
  windows->dialogs.Check();
  if (!RenewEditorIfAsked(inst, session, &windows->dispatchesSeen)) return kNotReopened;
  return {};
}

StepError LookAtEditor(const std::string& pngPath, HostInstance* inst, EditorWindows* windows,
                       RunReport* report, std::string* snapshot) {
  int editorW = 0, editorH = 0;
  // A peek that does not open is no error in itself: it is dropped, Shown() gives null, and the
  // step fails only if a snapshot was asked for.
  if (!windows->session && inst->EditorSize(&editorW, &editorH)) {
    windows->peek = std::make_unique<wsys::EditorSession>(editorW, editorH);
    if (!inst->OpenEditor(windows->peek->GetWindow()) ||
        !RenewEditorIfAsked(inst, windows->peek.get(), &windows->dispatchesSeen)) {
      inst->CloseEditor();
      windows->peek.reset();
    } else {
      windows->peek->Ticks(1);
    }
  }
  if (!pngPath.empty()) {
    wsys::EditorSession* shown = windows->Shown();
    if (!shown) return "the module has no editor to photograph";
    // Audio shorter than one tick still shows the editor drawn once.
    if (shown->TicksRun() == 0) shown->Ticks(1);
    if (!kvimg::EncodePng(shown->GetWindow()->Screen(), snapshot))
      return "cannot make snapshot " + pngPath + ": the editor's window is empty";
  }
  // Read while the view is still open, so CloseLateEditor must come after this.
  report->readouts = inst->EditorReadouts();
  windows->dialogs.Finish();
  return {};
}

void CloseLateEditor(HostInstance* inst, EditorWindows* windows) {
  if (windows->peek) inst->CloseEditor();
}

}  // namespace kvhost
