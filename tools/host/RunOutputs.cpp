#include "tools/host/RunOutputs.h"

#include <utility>

#include "framework/plug/PlugText.h"
#include "tools/common/OutputFile.h"
#include "tools/host/RunFiles.h"

namespace kvhost {

StepError CheckOutputs(const HostOptions& o, const HostScript& script) {
  const std::string same = SameFileConflict(CollectRunFiles(o, script));
  if (!same.empty()) return same;
  const std::pair<const std::string*, const char*> outputs[] = {
      {&o.output, "output file"}, {&o.saveState, "state file"}, {&o.jsonFile, "JSON file"},
      {&o.editorPng, "snapshot"}};
  std::string error;
  for (const auto& [path, what] : outputs) {
    if (!path->empty() && !kvtool::CheckOutputTarget(*path, what, &error)) return error;
  }
  for (const ScriptLine& line : script.lines) {
    if (line.kind != ScriptLine::kSaveState ||
        kvtool::CheckOutputTarget(line.path, "state file", &error))
      continue;
    // The path comes from the script: its bytes are shown escaped.
    return "script " + o.script + " line " + std::to_string(line.lineNo) + ": " +
           kvplug::ShownText(error, error.size());
  }
  return {};
}

StepError WriteOutputs(const HostOptions& o, const RunProducts& products, HostAudioSink& sink) {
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
  if ((!o.output.empty() && !sink.Commit(&error)) ||
      (!o.saveState.empty() && !stateOut.Commit(&error)) ||
      (!o.jsonFile.empty() && !jsonOut.Commit(&error)) ||
      (!o.editorPng.empty() && !snapshotOut.Commit(&error)))
    return error;
  return {};
}

}  // namespace kvhost
