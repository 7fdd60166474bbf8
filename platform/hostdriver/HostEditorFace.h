#pragma once
// The editor operations of a process object as a host reaches them: a process that can show
// its editor in a host window implements this face beside HostProcess, and the host finds it
// by a cross cast from the process. Header only, like the rest of the host boundary.
namespace kvhost {

// One readout of the editor as it shows it: name (stable key), caption, value text, unit text,
// and whether it is shown.
using ReadoutSink = void (*)(void* context, const char* name, const char* caption,
                             const char* text, const char* unit, bool shown);

class HostEditorFace {
 public:
  // The editor's rectangle (top, left, bottom, right); false when the process has no view.
  virtual bool HostEditorRect(short* top, short* left, short* bottom, short* right) = 0;
  // Makes the host view that carries the editor; null when the process has none.
  virtual void* HostMakeEditorView() = 0;
  // Attaches the host's window (a wsys::Window*), which opens the editor in it; null closes it.
  virtual void HostAttachEditorPort(void* window) = 0;
  // Hands every readout of the editor to sink, in the editor's order (none without readouts).
  virtual void HostEditorReadouts(ReadoutSink sink, void* context) = 0;

 protected:
  ~HostEditorFace() = default;
};

}  // namespace kvhost
