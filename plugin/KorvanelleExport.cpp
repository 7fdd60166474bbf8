// The measurement exports of the plug-in object: the log summary, the CSV table and the
// automatic export of both at a synchronised start of measurement.
#include <filesystem>
#include <mutex>
#include <system_error>

#include "controls/pickers/FileSelection.h"
#include "framework/graphics/IControl.h"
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

}  // namespace

void Korvanelle::WriteLogFile(const std::string& path) {
  std::lock_guard<std::recursive_mutex> lock(mPlugLock);
  kvexport::WriteLogFile(path.c_str(), mHistory, mAlerts, ExportSettingsOf(*this));
}

void Korvanelle::WriteCsvFile(const std::string& path) {
  std::lock_guard<std::recursive_mutex> lock(mPlugLock);
  kvexport::WriteCsvFile(path.c_str(), mHistory, ExportSettingsOf(*this));
}

void Korvanelle::RunAutoExport() {
  std::lock_guard<std::recursive_mutex> lock(mPlugLock);
  if (mAutoExportPending) {
    // The folder of the automatic export is the log export path. Before any log dialog it is
    // the settings folder; after a log file was chosen it holds that file, whose folder is
    // used; a cleared path (a cancelled dialog) falls back to the settings folder, never to
    // the file-system root.
    std::string folder = mLogExportPath;
    std::error_code ec;
    if (!folder.empty() && folder.back() != '/' && std::filesystem::is_regular_file(folder, ec)) {
      const std::size_t slash = folder.rfind('/');
      folder = slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
    }
    if (folder.empty()) folder = mProductFolder;
    if (!folder.empty()) {
      // The log first, then the CSV; each takes its own reading of the clock.
      WriteLogFile(kvexport::ExportFilePath(folder, "Korvanelle-Log",
                                            kvexport::CurrentTimeStamp(), ".log"));
      WriteCsvFile(kvexport::ExportFilePath(folder, "Korvanelle-LMData",
                                            kvexport::CurrentTimeStamp(), ".csv"));
    }
  }
  mAutoExportPending = false;
}

FileSelection* Korvanelle::ExportSelector(int slot) const {
  if (slot < 0 || slot >= ControlIndices::kNumExportSelectors) return nullptr;
  return dynamic_cast<FileSelection*>(EditorControl(mControlIdx.mExportSelectorIdx[slot]));
}
