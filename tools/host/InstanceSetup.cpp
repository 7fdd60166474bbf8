/*
 * Brings a plug-in instance to its starting condition before the audio and reads its state back
 * afterwards. An empty StepError means success, and the first failure ends the step. The setup
 * order decides who wins: a preset is applied over a restored state, single settings over both,
 * and the bypass last. What the restore learned about the history is later used to interpret the
 * saved state.
 */
#include "tools/host/InstanceSetup.h"

#include <utility>

#include "platform/hostdriver/HostDriver.h"
#include "tools/common/ProcessMemory.h"
#include "tools/host/HostReport.h"
#include "tools/host/PresetChoice.h"
#include "tools/host/StateFiles.h"

namespace kvhost {

// Without a state file nothing happens and *restored stays untouched. It is filled only after the
// module has taken the state.
StepError LoadSavedState(const HostOptions& o, HostInstance* inst, RestoredHistory* restored) {
  if (o.loadState.empty()) return {};
  const long before = kvtool::ResidentKb();
  long withFile = 0;
  long peak = 0;
  {
    // The inner block ends the life of the chunk and the strings before the last memory reading,
    // so the "after" figure does not include them.
    std::vector<std::uint8_t> chunk;
    std::string error;
    if (!ReadStateFile(o.loadState, &chunk, &error)) return error;
    // Must come before the restore, which is given the chunk by move.
    const RestoredRecords records = StateRestoredRecords(chunk);
    // The reading of the records is freed by now and must not be counted.
    if (o.memory) kvtool::ReturnFreeMemory();
    withFile = kvtool::ResidentKb();
    // Restarts the peak once the file is in memory, so that it covers the restore and not the
    // reading of the records.
    if (o.memory) kvtool::ResetPeak();
    std::string note;
    const bool taken = RestoreState(inst, o.loadState, std::move(chunk), &note, &error);
    // Taken directly after the restore, before later work could raise it.
    peak = kvtool::PeakResidentKb();
    if (!taken) return error;
    if (!note.empty()) Note(o.loadState + ": " + note);
    restored->file = o.loadState;
    restored->records = records;
  }
  MemoryLine(o.memory, "restore: " + Kb(before) + " resident before the state file was read, " +
                           Kb(withFile) + " with it read, " + Kb(peak) +
                           " at most while restoring, " + Kb(kvtool::ResidentKb()) + " after");
  return {};
}

StepError PrepareInstance(const HostOptions& o, const RunSettings& settings, HostInstance* inst,
                          RestoredHistory* restored) {
  if (StepError failed = LoadSavedState(o, inst, restored); !failed.empty()) return failed;
  if (!o.preset.empty()) {
    long index = 0;
    std::string error;
    if (!FindPreset(inst->Presets(), o.preset, &index, &error)) return error;
    const long r = inst->ChoosePreset(index);
    if (r != hostlib::kNoErr) {
      // The module's own words are preferred; with a null or empty text the numeric code is shown
      // instead.
      const char* why = inst->Process()->LastRestoreFailure();
      return "the module did not apply preset " + std::to_string(index) + ": " +
             (why && *why ? std::string(why) : "code " + std::to_string(r));
    }
  }
  // Settings are applied in their order, so for a repeated control the later value stands.
  for (const ControlSetting& s : settings.sets) {
    if (inst->SetControlPlain(s.index, s.plain) != hostlib::kNoErr)
      return "cannot set '" + s.name + "'";
  }
  if (o.bypass && inst->SetBypass(true) != hostlib::kNoErr) return "cannot set the bypass";
  return {};
}

// The state is taken even without --save-state, because the report needs the history in it. A
// module that gives none is then no failure; it is one only when a file was asked for.
StepError SaveState(const HostOptions& o, HostInstance* inst, RunReport* report,
                    std::vector<std::uint8_t>* stateToSave) {
  // The size call builds the state already, so the save's memory is measured from here.
  const long before = kvtool::ResidentKb();
  if (o.memory) kvtool::ResetPeak();
  long chunkSize = 0;
  hostlib::OSType chunkId = 0;
  if (inst->Process()->ChunkIdAt(1, &chunkId) != hostlib::kNoErr ||
      inst->Process()->ChunkSize(chunkId, &chunkSize) != hostlib::kNoErr)
    chunkSize = -1;
  std::vector<std::uint8_t> chunk;
  const long saved = inst->SaveState(&chunk);
  MemoryLine(o.memory, "save: " + Kb(before) + " resident before, " +
                           Kb(kvtool::PeakResidentKb()) +
                           " at most while the module wrote its state of " +
                           std::to_string(chunk.size()) + " bytes, " + Kb(kvtool::ResidentKb()) +
                           " after (the host's copy of the state included)");
  if (!o.saveState.empty()) {
    if (saved != hostlib::kNoErr)
      return "the module gave no state chunk (code " + std::to_string(saved) + ")";
    // For a file, the size reported is that of the bytes really received, in place of the module's
    // earlier answer, which may be -1.
    chunkSize = static_cast<long>(chunk.size());
  }
  report->chunkSize = chunkSize;
  // The host's header comes before the module's data and is skipped. The length test also keeps
  // the unsigned subtraction from wrapping round to a huge size.
  if (saved == hostlib::kNoErr &&
      chunk.size() >= static_cast<std::size_t>(hostlib::kChunkHeaderSize)) {
    report->meter = ReadMeterReport(chunk.data() + hostlib::kChunkHeaderSize,
                                    chunk.size() - hostlib::kChunkHeaderSize,
                                    report->restored.records);
  }
  // Moved last, since the size and the meter report above still read the chunk.
  if (!o.saveState.empty()) *stateToSave = std::move(chunk);
  return {};
}

}  // namespace kvhost
