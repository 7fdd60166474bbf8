// The files a tool is writing under hidden names beside their places, removed when a signal
// ends the tool: a fixed table of their paths that a signal handler can read, since it may
// only call functions that are safe in one (unlink, raise). A path is entered before its file
// is made and left out once the file is renamed into place or removed, so the handler never
// misses a file; removing a name that is already gone does no harm.
#pragma once

#include <string>

namespace kvtool {

// Enters a path; its slot, or -1 with errno set when the path is too long for the table
// (ENAMETOOLONG) or the table is full (EMFILE).
int HoldTemporary(const std::string& path);
// Leaves the slot's path out again (-1 is ignored).
void ReleaseTemporary(int slot);

// On SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU and SIGXFSZ
// every entered path is removed and the signal is raised again with its default action, so the
// tool ends as that signal ends it. A signal the process was started with ignored stays
// ignored. Called once at the start of a tool that writes files.
void RemoveTemporariesOnSignals();

}  // namespace kvtool
