#pragma once
// The plug-in side's view of its host process object: twelve virtual operations, in this
// slot order (the destructor takes the first two slots).
class IPlugCustomUI;

class ProcessInterface {
 public:
  virtual ~ProcessInterface() = default;
  // Stores the value into host control controlIdx (when it exists) and sends it to the host.
  virtual void PostControlValue(int controlIdx, long value) = 0;
  virtual long ReadHostControlValue(int controlIdx, long* value) = 0;
  virtual long ReadHostControlDefault(int controlIdx, long* value) = 0;
  virtual void SetEditorInterface(IPlugCustomUI* customUI) = 0;
  // Begin and end of an automation gesture on a host control.
  virtual void TouchHostControl(int controlIdx) = 0;
  virtual void ReleaseHostControl(int controlIdx) = 0;
  virtual void GroupEventHook() = 0;
  virtual void* CurrentEditorInterface() = 0;
  virtual short UseResourceFile() = 0;
  virtual void RestoreResourceFile(short previous) = 0;
};
