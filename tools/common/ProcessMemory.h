// The tool's own resident memory as the kernel counts it (Linux /proc/self): what is resident
// now, the most that was resident since the start or since the last ResetPeak. kvhost's
// --memory lines use it to tell what the plug-in holds from what a save or a restore costs.
#pragma once

namespace kvtool {

// Resident memory now, in kB; -1 when it cannot be read.
long ResidentKb();
// The most resident since the start or the last ResetPeak, in kB; -1 when it cannot be read.
long PeakResidentKb();
// Starts a new peak at what is resident now. False when the kernel refuses.
bool ResetPeak();
// Gives the heap's free memory back to the system, so that what a step allocates afterwards
// shows in the figures instead of filling memory freed before it.
void ReturnFreeMemory();

}  // namespace kvtool
