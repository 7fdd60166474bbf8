/*
 * Gathers the paths of a run into one list and finds outputs that would land on a file the run
 * reads or on another output. SameFileConflict compares the list with itself, and
 * SaveAnswerConflict compares one more path with it. Both match files by their place, not by the
 * text of the path, and then leave it to Clash to say whether the two may share it.
 */
#include "tools/host/RunFiles.h"

#include "framework/plug/PlugText.h"
#include "tools/common/FilePlace.h"

namespace kvhost {

namespace {

RunFile Named(const std::string& role, const std::string& path, bool output) {
  return RunFile{role, path, path, output, RunFile::kOwn};
}

std::string ScriptLineRole(const HostOptions& o, const ScriptLine& line, const char* verb) {
  return "script " + o.script + " line " + std::to_string(line.lineNo) + " " + verb;
}

// The line that refuses `output` beside `other` when both are one file, or "" when they may
// share it (outputs of one group, a file the run reads twice).
std::string Clash(const RunFile& output, const RunFile& other) {
  const std::string both = output.role + " " + output.shown + " names the same file as " +
                           other.role + " " + other.shown;
  if (!other.output) return both + " (an output never replaces a file the run reads)";
  // kOwn never matches itself, so --csv and --log on one file clash. Two save-state lines may
  // share a file, but a save-state line and a panel answer may not, being of different groups.
  if (output.group != RunFile::kOwn && output.group == other.group) return "";
  return both + " (each output needs a file of its own)";
}

}  // namespace

std::vector<RunFile> CollectRunFiles(const HostOptions& o, const HostScript& script) {
  std::vector<RunFile> inputs, outputs;
  if (!o.input.empty()) inputs.push_back(Named("the audio file", o.input, false));
  inputs.push_back(Named("the module", o.module, false));
  if (!o.loadState.empty()) inputs.push_back(Named("--load-state", o.loadState, false));
  if (!o.script.empty()) inputs.push_back(Named("--script", o.script, false));
  const std::pair<const std::string*, const char*> options[] = {
      {&o.output, "--out"},         {&o.saveState, "--save-state"}, {&o.jsonFile, "--json-file"},
      {&o.editorPng, "--editor-png"}, {&o.csvFile, "--csv"},        {&o.logFile, "--log"}};
  for (const auto& [path, role] : options) {
    if (!path->empty()) outputs.push_back(Named(role, *path, true));
  }
  // The script's lines in their order: a load-state reads the user's file unless a save-state
  // line before it wrote that file in this run.
  std::vector<kvtool::FilePlace> saved;
  for (const ScriptLine& line : script.lines) {
    if (IsPanelAnswer(line)) {
      const std::string& path = line.action.text;
      outputs.push_back(RunFile{ScriptLineRole(o, line, "panel"), path,
                                kvplug::ShownText(path, path.size()), true, RunFile::kPanelAnswers});
      continue;
    }
    if (line.kind != ScriptLine::kSaveState && line.kind != ScriptLine::kLoadState) continue;
    const kvtool::FilePlace place = kvtool::PlaceOf(line.path);
    const bool save = line.kind == ScriptLine::kSaveState;
    // Order decides here: a save-state of a file followed by a load-state of it adds only the
    // output, while a load-state that comes first is listed as an input, and the later save-state
    // then clashes with it.
    if (!save) {
      bool ownOutput = false;
      for (const kvtool::FilePlace& s : saved) ownOutput = ownOutput || kvtool::SamePlace(s, place);
      if (ownOutput) continue;
    }
    RunFile file{ScriptLineRole(o, line, save ? "save-state" : "load-state"), line.path,
                 kvplug::ShownText(line.path, line.path.size()), save,
                 save ? RunFile::kScriptSaves : RunFile::kOwn};
    if (save) {
      saved.push_back(place);
      outputs.push_back(std::move(file));
    } else {
      inputs.push_back(std::move(file));
    }
  }
  // With the inputs in front, an output that clashes with both an input and an earlier output is
  // reported against the input.
  inputs.insert(inputs.end(), outputs.begin(), outputs.end());
  return inputs;
}

std::string SameFileConflict(const std::vector<RunFile>& files) {
  // Worked out once for each file, at the same index as in files, since the loops below compare
  // the places pair by pair.
  std::vector<kvtool::FilePlace> places;
  for (const RunFile& f : files) places.push_back(kvtool::PlaceOf(f.path));
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!files[i].output) continue;
    // With outputs at 4 and 6 on one place, the pair is passed over at i = 4 and examined at i =
    // 6. An input is compared whatever its index.
    for (std::size_t j = 0; j < files.size(); ++j) {
      // Two outputs are named once, by the later of them.
      if (j == i || (files[j].output && j > i) || !kvtool::SamePlace(places[i], places[j]))
        continue;
      const std::string clash = Clash(files[i], files[j]);
      if (!clash.empty()) return clash;
    }
  }
  return "";
}

// The answer joins the panel answers' group, so it may name a file that the script's own answers
// already list. A permitted match does not end the search, because a later entry of the same place
// may still clash.
std::string SaveAnswerConflict(const std::vector<RunFile>& files, const std::string& path) {
  const RunFile answer{"the save panel's answer", path, kvplug::ShownText(path, path.size()), true,
                       RunFile::kPanelAnswers};
  const kvtool::FilePlace place = kvtool::PlaceOf(path);
  for (const RunFile& f : files) {
    if (!kvtool::SamePlace(place, kvtool::PlaceOf(f.path))) continue;
    const std::string clash = Clash(answer, f);
    if (!clash.empty()) return clash;
  }
  return "";
}

}  // namespace kvhost
