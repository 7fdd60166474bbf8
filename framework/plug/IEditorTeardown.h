#pragma once
// What the process object asks of the plug-in's editor before it deletes the plug-in object:
// an editor whose worker thread calls into the plug-in, or whose view may still deliver
// events, implements this beside the editor seam, so that both are stopped while every part
// of the plug-in object still exists.
class IEditorTeardown {
 public:
  virtual ~IEditorTeardown() = default;
  // Closes the editor's view in the host window (nothing when it is closed).
  virtual void CloseEditorView() = 0;
  // Stops the worker thread and waits until it has ended (nothing when none runs).
  virtual void StopWorkerThread() = 0;
};
