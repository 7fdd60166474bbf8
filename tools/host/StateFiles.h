// State files as kvhost keeps them: the state chunk a host saves for an instance (its header
// and the plug-in's state), read back into an instance and written from one, for --load-state,
// --save-state and the script's load-state and save-state lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kvhost {

class HostInstance;
struct RestoredRecords;

// Reads a state file whole: a regular file no larger than two full meter histories and at least
// a chunk header long. False with one line in *error.
bool ReadStateFile(const std::string& path, std::vector<std::uint8_t>* chunk, std::string* error);

// For a meter state (as ReadStateFile gives it) that restores its settings but not its
// measurement history, one line saying why; else "". It reads the state's history itself, and
// tells in *restored (when given) which records a restore brings.
std::string StateHistoryNote(const std::vector<std::uint8_t>& chunk,
                             RestoredRecords* restored = nullptr);

// Hands a state read from `path` to the instance, as a host reloads a mix. False with one line
// in *error when the plug-in refuses it (its own reason).
bool RestoreState(HostInstance* inst, const std::string& path, std::vector<std::uint8_t> chunk,
                  std::string* error);

// ReadStateFile, StateHistoryNote into *note (and *restored, when given), then RestoreState
// (*note emptied when it fails).
bool LoadStateFile(HostInstance* inst, const std::string& path, std::string* note,
                   std::string* error, RestoredRecords* restored = nullptr);

// The instance's state chunk, as a host saves it, written whole into `path` (an old file is
// replaced only once the new one is complete). False with one line in *error.
bool SaveStateFile(HostInstance* inst, const std::string& path, std::string* error);

}  // namespace kvhost
