#pragma once
// What the click buttons share: handing an editor command to the plug-in, and the pushed look
// of a push button (value 1 while the mouse button is held on it, 0 after).
class IControl;
class IPlugBase;

// Calls the plug-in's parameter-change handler with the command, on this thread, before it
// returns; nothing for a negative id or without a plug-in.
void SendCommand(IPlugBase* plug, int commandId);

// Shows the control pushed or released at the next paint. The value is the look only: nothing
// reaches the plug-in or the host.
void ShowPushed(IControl& control, bool pushed);
