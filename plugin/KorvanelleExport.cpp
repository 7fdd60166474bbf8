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
#include "meter/MeasurementExport.h"

namespace {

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
  RedrawControlsOf(kExport_CSVSeparator);
}

void Korvanelle::OnExportCommand(int id) {
  const bool csv = id == kCmdExportCsv || id == kCmdPrepareCsvExport;
  FileSelection* selector = ExportSelector(csv ? kCsvExportSelector : kLogExportSelector);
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

void Korvanelle::ReportWrittenFiles(FileSink sink, void* context) {
  if (!sink) return;
  WaitForExports();
  for (const kvexport::WrittenFile& f : TakeAutoExportedFiles()) {
    const char* what = f.kind == kvexport::FileKind::kLog ? "automatic export's log"
                                                           : "automatic export's CSV table";
    sink(context, what, f.path.c_str());
  }
}
