// The measurement exports of the plug-in object: the dialog exports, the automatic export of
// both files at a synchronised start, and the export commands of the file selectors. The
// files are written by the export worker from a snapshot taken under the plug-in mutex.
#include <algorithm>
#include <ctime>
#include <mutex>

#include "controls/pickers/FileSelection.h"
#include "framework/graphics/IControl.h"
#include "framework/graphics/IGraphics.h"
#include "plugin/Korvanelle.h"
#include "plugin/MeasurementExport.h"

namespace {

// The settings of the exports as last applied by the parameter-change handler.
kvexport::ExportSettings ExportSettingsOf(const Korvanelle& k) {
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
void FillSnapshot(const Korvanelle& k, kvexport::ExportJob* job) {
  std::copy(std::begin(k.mAlerts), std::end(k.mAlerts), std::begin(job->alerts));
  job->settings = ExportSettingsOf(k);
}

// The folder part of a path, with its final "/"; empty for a bare name.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

void Korvanelle::OnDecimalFormat(int index) {
  StoreParam(index);
  IParam* separator = GetParam(kExport_CSVSeparator);
  if (!separator) return;
  const char* text = mSettingValues[kExport_DecimalFormat] != 0.0
                         ? kvexport::kCommaSeparatorWithDecimalCommaText
                         : kvexport::kCommaSeparatorText;
  for (IParam::DisplayText& t : separator->mDisplayTexts) {
    if (t.mValue == 0) t.mText = text;
  }
  if (IGraphics* editor = Editor()) {
    for (int i = 0; i < editor->NControls(); ++i) {
      IControl* c = editor->GetControl(i);
      if (c && c->mParamIdx == kExport_CSVSeparator) RequestRedraw(i);
    }
  }
}

void Korvanelle::WriteLogFile(const std::string& path) { QueueDialogExport(kvexport::FileKind::kLog, path); }

void Korvanelle::WriteCsvFile(const std::string& path) { QueueDialogExport(kvexport::FileKind::kCsv, path); }

void Korvanelle::QueueDialogExport(kvexport::FileKind kind, const std::string& path) {
  if (path.empty() || !mExportWorker) return;
  const char* what = kind == kvexport::FileKind::kLog ? "log" : "CSV";
  std::lock_guard<std::recursive_mutex> lock(mPlugLock);
  kvexport::ExportJob* job = mExportWorker->Claim();
  if (!job) {
    mExportWorker->AddFailure(std::string("The export of the ") + what + " file failed: " + path +
                              ": earlier exports are still being written");
    return;
  }
  // The measurement goes on: the worker copies the history in short steps and writes the copy.
  job->CopyFrom(mHistory, mPlugLock);
  FillSnapshot(*this, job);
  job->automatic = false;
  job->kind = kind;
  job->path = path;
  mExportWorker->Submit(job);
}

void Korvanelle::RunAutoExport() {
  std::lock_guard<std::recursive_mutex> lock(mPlugLock);
  if (mAutoExportPending && mExportWorker) QueueAutoExport();
  mAutoExportPending = false;
}

void Korvanelle::QueueAutoExport() {
  // On the audio thread: nothing here allocates or waits. A request that cannot be queued is
  // counted and reported by the editor refresh.
  kvexport::ExportJob* job = mExportWorker->Claim();
  if (!job) {
    mAutoExportsRefused[kRefusedSlotsBusy].fetch_add(1, std::memory_order_relaxed);
    return;
  }
  const std::string& folder = !mAutoExportFolder.empty() ? mAutoExportFolder : mProductFolder;
  if (folder.size() > job->folder.capacity()) {
    mExportWorker->Release(job);
    mAutoExportsRefused[kRefusedFolderTooLong].fetch_add(1, std::memory_order_relaxed);
    return;
  }
  job->folder.assign(folder);
  // At a synchronised start the finished run's history is swapped out whole and the meter goes
  // on with the slot's empty list; while a reader keeps the list (the graph drawing) and at any
  // other time, the job keeps the run's records in place and the worker copies them.
  if (!(mAtSynchronisedStart && mHistory.Swap(job->history))) job->CopyFrom(mHistory, mPlugLock);
  FillSnapshot(*this, job);
  job->automatic = true;
  // The log and the CSV each take their own reading of the clock.
  job->logTime = std::time(nullptr);
  job->csvTime = std::time(nullptr);
  mExportWorker->Submit(job);
}

void Korvanelle::WaitForExports() {
  if (mExportWorker) mExportWorker->WaitIdle();
}

std::vector<std::string> Korvanelle::TakeExportFailures() {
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

FileSelection* Korvanelle::ExportSelector(int slot) const {
  if (slot < 0 || slot >= ControlIndices::kNumExportSelectors) return nullptr;
  return dynamic_cast<FileSelection*>(EditorControl(mControlIdx.mExportSelectorIdx[slot]));
}

void Korvanelle::OnExportCommand(int id) {
  const bool csv = id == kCmdExportCsv || id == kCmdPrepareCsvExport;
  FileSelection* selector = ExportSelector(csv ? ControlIndices::kCsvExportSelector
                                               : ControlIndices::kLogExportSelector);
  if (id == kCmdPrepareCsvExport || id == kCmdPrepareLogExport) {
    // The save dialog proposes a time-stamped name, without folder or extension.
    if (selector) {
      selector->mFileName = std::string(csv ? "Korvanelle-LMData" : "Korvanelle-Log") + "-" +
                            kvexport::CurrentTimeStamp();
    }
    return;
  }
  const std::string path = selector ? selector->mFileName : std::string();
  if (csv) {
    mCsvExportPath = path;
    WriteCsvFile(path);
  } else {
    mLogExportPath = path;
    // The automatic export follows the folder of the last confirmed log dialog.
    if (!path.empty()) {
      const std::string folder = !selector->mDirectory.empty() ? selector->mDirectory : FolderOf(path);
      if (!folder.empty()) mAutoExportFolder = folder;
    }
    WriteLogFile(path);
  }
}
