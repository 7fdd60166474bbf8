// The meter's exports: the log summary and the CSV table queued for the export worker with a
// copy of the alerts and the settings, the automatic export of a finished measurement, and the
// failures the editor reports.
#include <algorithm>
#include <ctime>
#include <mutex>
#include <utility>

#include "meter/MeasurementExport.h"
#include "meter/Meter.h"

kvexport::ExportSettings Meter::ExportSettingsNow() const {
  kvexport::ExportSettings s;
  s.gateMode = SettingInt(kGate_mode);
  s.unitMode = SettingInt(kUnitMode);
  s.truePeakMode = SettingInt(kTruePeak_mode);
  s.refOffset = Setting(kRefOffset);
  s.loudnessTarget = Setting(kLoudness_Target);
  s.peakLimit = Setting(kPeak_Limit);
  s.decimalFormat = SettingInt(kExport_DecimalFormat);
  s.csvSeparator = SettingInt(kExport_CSVSeparator);
  for (int i = 0; i < kvexport::kNumCsvColumns; ++i) {
    s.columns[static_cast<std::size_t>(i)] = Setting(kCSVExport_IL + i) != 0.0;
  }
  return s;
}

void Meter::WriteLogFile(const std::string& path) { QueueDialogExport(kvexport::FileKind::kLog, path); }

void Meter::WriteCsvFile(const std::string& path) { QueueDialogExport(kvexport::FileKind::kCsv, path); }

void Meter::QueueDialogExport(kvexport::FileKind kind, const std::string& path) {
  if (path.empty() || !mExportWorker) return;
  const char* what = kind == kvexport::FileKind::kLog ? "log" : "CSV";
  std::lock_guard<std::recursive_mutex> lock(mHost.Mutex());
  kvexport::ExportJob* job = mExportWorker->Claim();
  if (!job) {
    mExportWorker->AddFailure(std::string("The export of the ") + what + " file failed: " + path +
                              ": earlier exports are still being written");
    return;
  }
  // The measurement goes on: the worker copies the history in short steps and writes the copy.
  job->CopyFrom(mMeasurement.history, mHost.Mutex());
  std::copy(std::begin(mMeasurement.alerts), std::end(mMeasurement.alerts), std::begin(job->alerts));
  job->settings = ExportSettingsNow();
  job->automatic = false;
  job->kind = kind;
  job->path = path;
  mExportWorker->Submit(job);
}

void Meter::RunAutoExport() {
  std::lock_guard<std::recursive_mutex> lock(mHost.Mutex());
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
  const std::string& folder = !mAutoExportFolder.empty() ? mAutoExportFolder : mFallbackExportFolder;
  if (folder.size() > job->folder.capacity()) {
    mExportWorker->Release(job);
    mAutoExportsRefused[kRefusedFolderTooLong].fetch_add(1, std::memory_order_relaxed);
    return;
  }
  job->folder.assign(folder);
  // At a synchronised start the finished run's history is swapped out whole and the meter goes
  // on with the slot's empty list; while a reader keeps the list (the graph drawing) and at any
  // other time, the job keeps the run's records in place and the worker copies them.
  HistoryList& history = mMeasurement.history;
  if (!(mAtSynchronisedStart && history.Swap(job->history))) job->CopyFrom(history, mHost.Mutex());
  std::copy(std::begin(mMeasurement.alerts), std::end(mMeasurement.alerts), std::begin(job->alerts));
  job->settings = ExportSettingsNow();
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

void Meter::SetAutoExportFolder(const std::string& folder) {
  if (folder.empty()) return;
  std::lock_guard<std::recursive_mutex> lock(mHost.Mutex());
  mAutoExportFolder = folder;
}

void Meter::SetExportWriter(kvexport::ExportWorker::Writer writer) {
  if (mExportWorker) mExportWorker->SetWriter(std::move(writer));
}
