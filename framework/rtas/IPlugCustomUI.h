#pragma once
// The editor glue of the process object (the editor route): owned by the process, deleted
// before the plug-in object. Until the editor route exists the process makes none and answers
// that it has no view.
class IPlugCustomUI {
 public:
  virtual ~IPlugCustomUI() = default;
};
