#pragma once
// Opening a file for reading that a user, a host or a saved setting named: only a regular file
// is read. The file is opened without blocking, so a FIFO in its place (which would wait for a
// writer) or a device cannot hold the caller, and its type is taken from the open descriptor,
// so nothing can swap the file between the test and the read. Every reader of named files (the
// plug-in's preset and colour-scheme files, the tools' states, scripts, modules and audio)
// opens them here.
#include <cstdio>
#include <string>

namespace kvfiles {

// A descriptor open for reading (blocking again, positioned at the start), or -1 with one line
// for the user in *why (may be null), naming the file by its role `what` ("state file"):
// "cannot read state file PATH: <the system's reason>", "state file PATH is a folder", or
// "state file PATH is no regular file (a FIFO)" (a device, a socket).
int OpenRegularFile(const std::string& path, const std::string& what, std::string* why);

// The same as a stdio stream opened "rb"; null with *why set as above.
std::FILE* OpenRegularFileStream(const std::string& path, const std::string& what,
                                 std::string* why);

}  // namespace kvfiles
