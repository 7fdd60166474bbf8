/*
 * Moves a module's state chunk between a file and an instance. Loading reads the file whole,
 * checks its length, counts the history records in it and then hands the chunk over; saving asks
 * the instance for its chunk and replaces the file with it. Failures come back as false with one
 * line in *error.
 */
#include "tools/host/StateFiles.h"

#include "platform/hostdriver/HostDriver.h"
#include "tools/common/InputFile.h"
#include "tools/common/OutputFile.h"
#include "tools/host/MeterReport.h"

namespace kvhost {

namespace {

// A state chunk holds at most two full histories (two times 864000 records of 220 bytes) and
// the parameter text; a larger file is no state of any module this host loads.
constexpr std::size_t kMaxStateBytes = std::size_t{512} << 20;

}  // namespace

bool ReadStateFile(const std::string& path, std::vector<std::uint8_t>* chunk, std::string* error) {
  if (!kvtool::ReadRegularFile(path, "state file", kMaxStateBytes, chunk, error)) return false;
  // A bare header passes here; whether it is a usable state is left to the module.
  if (chunk->size() >= static_cast<std::size_t>(hostlib::kChunkHeaderSize)) return true;
  *error = "state file " + path + " is shorter than a chunk header (" +
           std::to_string(hostlib::kChunkHeaderSize) + " bytes)";
  return false;
}

RestoredRecords StateRestoredRecords(const std::vector<std::uint8_t>& chunk) {
  // Stops at a bare header too, so the subtraction below cannot wrap around.
  if (chunk.size() <= static_cast<std::size_t>(hostlib::kChunkHeaderSize)) return {};
  return RestoredRecordsOf(chunk.data() + hostlib::kChunkHeaderSize,
                           chunk.size() - hostlib::kChunkHeaderSize);
}

bool RestoreState(HostInstance* inst, const std::string& path, std::vector<std::uint8_t> chunk,
                  std::string* note, std::string* error) {
  note->clear();
  const long r = inst->LoadState(std::move(chunk));
  if (r == hostlib::kNoErr) {
    const char* said = inst->Process()->LastRestoreNote();
    if (said) *note = said;
    return true;
  }
  // The plug-in's reason may be null or empty; the numeric code then stands in for it.
  const char* why = inst->Process()->LastRestoreFailure();
  *error = "the module refused the state in " + path + ": " +
           (why && *why ? std::string(why) : "code " + std::to_string(r));
  return false;
}

bool LoadStateFile(HostInstance* inst, const std::string& path, std::string* note,
                   std::string* error, RestoredRecords* restored) {
  note->clear();
  std::vector<std::uint8_t> chunk;
  if (!ReadStateFile(path, &chunk, error)) return false;
  // Counted before the restore, because the chunk is moved away by the next call.
  if (restored) *restored = StateRestoredRecords(chunk);
  if (RestoreState(inst, path, std::move(chunk), note, error)) return true;
  // The state was refused, so the records counted above never arrived.
  if (restored) *restored = RestoredRecords{};
  return false;
}

bool SaveStateFile(HostInstance* inst, const std::string& path, std::string* error) {
  std::vector<std::uint8_t> chunk;
  const long saved = inst->SaveState(&chunk);
  if (saved != hostlib::kNoErr) {
    *error = "the module gave no state chunk (code " + std::to_string(saved) + ")";
    return false;
  }
  return kvtool::ReplaceFileWith(path, "state file", chunk, error);
}

}  // namespace kvhost
