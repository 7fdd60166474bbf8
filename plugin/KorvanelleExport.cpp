// The plug-in object's part of the exports: the export commands of the file selectors, the
// tool bar's export buttons as a host presses them, and the files of the automatic exports as
// the host hears of them. The meter queues the exports; its worker writes them.
#include <cstring>
#include <string>

#include "plugin/Korvanelle.h"
#include "meter/MeasurementExport.h"

namespace {

// The folder part of a path, with its final "/"; empty for a bare name.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

void Korvanelle::OnExportCommand(int id) {
  const bool csv = id == kCmdExportCsv || id == kCmdPrepareCsvExport;
  const int selector = csv ? EditorController::kCsvExportSelector
                           : EditorController::kLogExportSelector;
  if (id == kCmdPrepareCsvExport || id == kCmdPrepareLogExport) {
    // The save dialog proposes a time-stamped name, without folder or extension.
    mController.ProposeFileName(selector, std::string(csv ? "Korvanelle-LMData" : "Korvanelle-Log") +
                                              "-" + kvexport::CurrentTimeStamp());
    return;
  }
  const EditorController::ChosenFile chosen = mController.ChosenFileOf(selector);
  if (csv) {
    mMeter.WriteCsvFile(chosen.path);
  } else {
    // The automatic export follows the folder of the last confirmed log dialog.
    if (!chosen.path.empty()) {
      mMeter.SetAutoExportFolder(!chosen.folder.empty() ? chosen.folder : FolderOf(chosen.path));
    }
    mMeter.WriteLogFile(chosen.path);
  }
}

bool Korvanelle::PressEditorButton(const char* name) {
  // The buttons a host may press, by the names it knows them by.
  const struct {
    const char* name;
    int selector;
  } kButtons[] = {{"CSV export", EditorController::kCsvExportSelector},
                  {"Log export", EditorController::kLogExportSelector}};
  for (const auto& b : kButtons) {
    if (std::strcmp(name, b.name) == 0) return mController.RunFileSelector(b.selector);
  }
  return false;
}

void Korvanelle::ReportWrittenFiles(FileSink sink, void* context) {
  if (!sink) return;
  mMeter.WaitForExports();
  for (const kvexport::WrittenFile& f : mMeter.TakeAutoExportedFiles()) {
    const char* what = f.kind == kvexport::FileKind::kLog ? "automatic export's log"
                                                           : "automatic export's CSV table";
    sink(context, what, f.path.c_str());
  }
}
