// The meter's exports: the log summary and the CSV table queued for the export worker with a
// copy of the alerts and the settings, the automatic export of a finished measurement, and the
// failures the editor reports.
#include <algorithm>
#include <ctime>
#include <mutex>

#include "framework/plug/IPlugBase.h"
#include "meter/MeasurementExport.h"
#include "meter/Meter.h"

namespace {

// The settings of the exports as last applied by the parameter-change handler.
kvexport::ExportSettings ExportSettingsOf(const Meter& k) {
  kvexport::ExportSettings s;
  s.gateMode = k.mGateMode;
  s.unitMode = k.mUnitMode;
  s.truePeakMode = k.mTruePeakMode;
  s.refOffset = k.mSettingValues[kRefOffset];
  s.loudnessTarget = k.mSettingValues[kLoudness_Target];
  s.peakLimit = k.mPeakLimit;
  s.decimalFormat = static_cast<int>(k.mSettingValues[kExport_DecimalFormat]);
  s.csvSeparator = static_cast<int>(k.mSettingValues[kExport_CSVSeparator]);
  for (int i = 0; i < kvexport::kNumCsvColumns; ++i) {
    const auto param = static_cast<std::size_t>(kCSVExport_IL + i);
    s.columns[static_cast<std::size_t>(i)] = k.mSettingValues[param] != 0.0;
  }
  return s;
}

// The alerts and settings of the snapshot (the history is taken by the caller).
void FillSnapshot(const Meter& k, kvexport::ExportJob* job) {
  std::copy(std::begin(k.mAlerts), std::end(k.mAlerts), std::begin(job->alerts));
  job->settings = ExportSettingsOf(k);
}

}  // namespace

void Meter::WriteLogFile(const std::string& path) { QueueDialogExport(kvexport::FileKind::kLog, path); }

void Meter::WriteCsvFile(const std::string& path) { QueueDialogExport(kvexport::FileKind::kCsv, path); }

void Meter::QueueDialogExport(kvexport::FileKind kind, const std::string& path) {
  if (path.empty() || !mExportWorker) return;
  const char* what = kind == kvexport::FileKind::kLog ? "log" : "CSV";
  std::lock_guard<std::recursive_mutex> lock(mPlug.mPlugLock);
  kvexport::ExportJob* job = mExportWorker->Claim();
  if (!job) {
    mExportWorker->AddFailure(std::string("The export of the ") + what + " file failed: " + path +
                              ": earlier exports are still being written");
    return;
  }
  // The measurement goes on: the worker copies the history in short steps and writes the copy.
  job->CopyFrom(mHistory, mPlug.mPlugLock);
  FillSnapshot(*this, job);
  job->automatic = false;
  job->kind = kind;
  job->path = path;
  mExportWorker->Submit(job);
}

void Meter::RunAutoExport() {
  std::lock_guard<std::recursive_mutex> lock(mPlug.mPlugLock);
  if (mAutoExportPending && mExportWorker) QueueAutoExport();
  mAutoExportPending = false;
}

void Meter::QueueAutoExport() {
  // On the audio thread: nothing here allocates or waits. A request that cannot be queued is
  // counted and reported by the editor refresh.
  kvexport::ExportJob* job = mExportWorker->Claim();
  if (!job) {
    mAutoExportsRefused[kRefusedSlotsBusy].fetch_add(1, std::memory_order_relaxed);
    return;
  }
  const std::string& folder = !mAutoExportFolder.empty() || !mFallbackExportFolder
                                  ? mAutoExportFolder
                                  : *mFallbackExportFolder;
  if (folder.size() > job->folder.capacity()) {
    mExportWorker->Release(job);
    mAutoExportsRefused[kRefusedFolderTooLong].fetch_add(1, std::memory_order_relaxed);
    return;
  }
  job->folder.assign(folder);
  // At a synchronised start the finished run's history is swapped out whole and the meter goes
  // on with the slot's empty list; while a reader keeps the list (the graph drawing) and at any
  // other time, the job keeps the run's records in place and the worker copies them.
  if (!(mAtSynchronisedStart && mHistory.Swap(job->history))) job->CopyFrom(mHistory, mPlug.mPlugLock);
  FillSnapshot(*this, job);
  job->automatic = true;
  // The log and the CSV each take their own reading of the clock.
  job->logTime = std::time(nullptr);
  job->csvTime = std::time(nullptr);
  mExportWorker->Submit(job);
}

void Meter::WaitForExports() {
  if (mExportWorker) mExportWorker->WaitIdle();
}

std::vector<kvexport::WrittenFile> Meter::TakeAutoExportedFiles() {
  return mExportWorker ? mExportWorker->TakeWritten() : std::vector<kvexport::WrittenFile>{};
}

std::vector<std::string> Meter::TakeExportFailures() {
  std::vector<std::string> failures;
  if (mExportWorker) failures = mExportWorker->TakeFailures();
  auto report = [&](int reason, const char* why) {
    const int refused = mAutoExportsRefused[reason].exchange(0, std::memory_order_relaxed);
    if (refused <= 0) return;
    failures.push_back("The automatic export of the finished measurement was skipped " +
                       std::to_string(refused) + (refused == 1 ? " time" : " times") + ": " + why);
  };
  report(kRefusedSlotsBusy, "earlier exports were still being written");
  report(kRefusedFolderTooLong, "the export folder's name is too long");
  return failures;
}
