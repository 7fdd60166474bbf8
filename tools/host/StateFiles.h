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

// The running history's records a restore of a meter state (as ReadStateFile gives it) brings;
// it reads the state's history itself.
RestoredRecords StateRestoredRecords(const std::vector<std::uint8_t>& chunk);

// Hands a state read from `path` to the instance, as a host reloads a mix. False with one line
// in *error when the plug-in refuses it (its own reason); when it takes it, *note is the
// plug-in's line on what the state did not bring ("" when it brought everything).
bool RestoreState(HostInstance* inst, const std::string& path, std::vector<std::uint8_t> chunk,
                  std::string* note, std::string* error);

// ReadStateFile, then RestoreState (*note emptied when it fails); *restored, when given, takes
// the running history's records the restore brought (none when it fails).
bool LoadStateFile(HostInstance* inst, const std::string& path, std::string* note,
                   std::string* error, RestoredRecords* restored = nullptr);

// The instance's state chunk, as a host saves it, written whole into `path` (an old file is
// replaced only once the new one is complete). False with one line in *error.
bool SaveStateFile(HostInstance* inst, const std::string& path, std::string* error);

}  // namespace kvhost
