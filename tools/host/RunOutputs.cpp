/*
 * Checks where a run's outputs will go and, at its end, writes them. CheckOutputs and
 * CheckAutoExportFolder look at the options and the script for targets that cannot be written, and
 * CheckSaveAnswer does the same for a single panel answer. WriteOutputs then works in two passes,
 * first finishing the files and then committing them. The checks answer with an empty result when
 * nothing stands in the way.
 */
#include "tools/host/RunOutputs.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "framework/plug/PlugText.h"
#include "platform/hostdriver/HostDriver.h"
#include "platform/wsys/Paths.h"

namespace kvhost {

namespace {

// Whether a control of that name is on before the audio or a script line sets it on.
bool MayBeOn(const HostInstance& inst, const HostScript& script, const char* name) {
  const long index = inst.FindControl(name);
  // An index of 0 means that the module has no such control, which counts as off.
  if (index == 0) return false;
  if (inst.ControlPlain(index) != 0.0) return true;
  for (const ScriptLine& line : script.lines) {
    // One line that sets the control on is enough, even if a later line sets it off again.
    if (line.kind == ScriptLine::kSet && line.setting.index == index && line.setting.plain != 0.0)
      return true;
  }
  return false;
}

}  // namespace

StepError CheckOutputs(const HostOptions& o, const HostScript& script) {
  // Clashes between the run's own files are looked for first, before a target is tried on disk.
  const std::string same = SameFileConflict(CollectRunFiles(o, script));
  if (!same.empty()) return same;
  const std::pair<const std::string*, const char*> outputs[] = {
      {&o.output, "output file"}, {&o.saveState, "state file"}, {&o.jsonFile, "JSON file"},
      {&o.editorPng, "snapshot"},  {&o.csvFile, "CSV file"},    {&o.logFile, "log file"}};
  std::string error;
  for (const auto& [path, what] : outputs) {
    if (!path->empty() && !kvtool::CheckOutputTarget(*path, what, &error)) return error;
  }
  for (const ScriptLine& line : script.lines) {
    struct stat st {};
    // A target that passes goes on to the next line; one that fails drops out of the branches to
    // the return below. A panel answer is tried only when stat finds nothing at its path, so one
    // that names an existing file is passed over here.
    if (line.kind == ScriptLine::kSaveState) {
      if (kvtool::CheckOutputTarget(line.path, "state file", &error)) continue;
    } else if (IsPanelAnswer(line) && stat(line.action.text.c_str(), &st) != 0) {
      if (kvtool::CheckOutputTarget(line.action.text, "panel answer", &error)) continue;
    } else {
      continue;
    }
    // The path comes from the script: its bytes are shown escaped.
    return "script " + o.script + " line " + std::to_string(line.lineNo) + ": " +
           kvplug::ShownText(error, error.size());
  }
  return {};
}

std::string CheckSaveAnswer(const std::vector<RunFile>& files, const std::string& path) {
  const std::string same = SaveAnswerConflict(files, path);
  if (!same.empty()) return same;
  std::string error;
  if (!kvtool::CheckOutputTarget(path, "the save panel's answer", &error))
    return kvplug::ShownText(error, error.size());
  return "";
}

StepError CheckAutoExportFolder(const HostInstance& inst, const HostScript& script,
                                const std::string& product) {
  // Both controls must be able to be on. Otherwise it returns before MakeFolders, and no folder is
  // made for an export that cannot happen.
  if (!MayBeOn(inst, script, "AutoExportLogCSV") || !MayBeOn(inst, script, "Sync")) return {};
  const std::string folder = wsys::AppSupportFolder() + "/" + product;
  const std::string says = "the automatic export (AutoExportLogCSV) cannot write into " + folder + "/: ";
  if (!wsys::MakeFolders(folder)) {
    // Kept at once, because the stat below may overwrite errno before strerror reads it.
    const int failed = errno;
    struct stat st {};
    if (stat(folder.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) return says + "it is no folder";
    return says + std::strerror(failed);
  }
  // A new file made in it as the real write makes one, and removed again.
  std::string error;
  if (kvtool::CheckOutputTarget(folder + "/" + product + "-Log", "", &error)) return {};
  // Only the reason after the last colon is kept, as the sentence already names the folder: "a: b:
  // Permission denied" gives "Permission denied".
  return says + error.substr(error.rfind(": ") + 2);
}

// The CSV and log files were created and filled earlier, by the plug-in's exports, so they are
// only finished and committed here, while the state, JSON and snapshot are written whole from the
// products.
StepError WriteOutputs(const HostOptions& o, RunProducts& products, HostAudioSink& sink) {
  std::string error;
  kvtool::OutputFile stateOut, jsonOut, snapshotOut;
  const auto bytes = [](const std::string& text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
  };
  if (!o.output.empty() && !sink.Finish(&error)) return error;
  if (!o.saveState.empty() &&
      !kvtool::WriteWhole(&stateOut, o.saveState, "state file", products.state, &error))
    return error;
  if (!o.jsonFile.empty() &&
      !kvtool::WriteWhole(&jsonOut, o.jsonFile, "JSON file", bytes(products.json), &error))
    return error;
  if (!o.editorPng.empty() &&
      !kvtool::WriteWhole(&snapshotOut, o.editorPng, "snapshot", bytes(products.snapshot), &error))
    return error;
  if ((!o.csvFile.empty() && !products.csv.Finish(&error)) ||
      (!o.logFile.empty() && !products.log.Finish(&error)))
    return error;
  // No commit starts until every output asked for has been finished, so an error in writing one of
  // them returns above with the old files still in place.
  if ((!o.output.empty() && !sink.Commit(&error)) ||
      (!o.saveState.empty() && !stateOut.Commit(&error)) ||
      (!o.jsonFile.empty() && !jsonOut.Commit(&error)) ||
      (!o.editorPng.empty() && !snapshotOut.Commit(&error)) ||
      (!o.csvFile.empty() && !products.csv.Commit(&error)) ||
      (!o.logFile.empty() && !products.log.Commit(&error)))
    return error;
  return {};
}

}  // namespace kvhost
