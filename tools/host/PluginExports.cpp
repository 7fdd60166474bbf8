/*
 * Drives the plug-in's exports through its editor as a user would. For an export asked for, the
 * new file is created first, its writable path is given to the dialogs as the answer, and only
 * then is the button pressed, so the save panel finds its answer waiting. The files are not put in
 * place here: they stay in the run's products until the other outputs are written.
 */
#include "tools/host/PluginExports.h"

#include <cstdio>

#include "platform/hostdriver/HostDriver.h"

namespace kvhost {

namespace {

struct PluginExport {
  const std::string HostOptions::*path;
  const char* option;
  const char* button;  // as the plug-in names it
  const char* what;
  kvtool::OutputFile RunProducts::*file;
};

const PluginExport kExports[] = {
    {&HostOptions::csvFile, "--csv", "CSV export", "CSV file", &RunProducts::csv},
    {&HostOptions::logFile, "--log", "Log export", "log file", &RunProducts::log},
};

}  // namespace

void TellWrittenFiles(HostInstance* inst) {
  inst->Process()->ListWrittenFiles(
      [](void*, const char* what, const char* path) {
        std::fprintf(stderr, "kvhost: the module wrote the %s: %s\n", what, path);
      },
      nullptr);
}

StepError RunPluginExports(const HostOptions& o, HostInstance* inst, EditorWindows* windows,
                           RunProducts* products, std::vector<std::string>* hostAnswers) {
  for (const PluginExport& e : kExports) {
    const std::string& path = o.*e.path;
    // Skipped before the editor is looked for, so a run without exports needs no editor.
    if (path.empty()) continue;
    const std::string named = std::string(e.option) + " " + path;
    wsys::EditorSession* shown = windows->Shown();
    if (!shown) return named + ": the module has no editor to export through";
    kvtool::OutputFile& file = products->*e.file;
    std::string error;
    if (!file.Create(path, e.what, &error)) return error;
    hostAnswers->push_back(file.WritablePath());
    windows->dialogs.AnswerPanel(file.WritablePath());
    // Both counts are taken before the press, so nothing from an earlier export is blamed on this
    // one: with 1 failure so far, only a count of 2 or more fails this export.
    const int failures = windows->dialogs.Failures();
    const std::size_t panels = windows->dialogs.PanelsShown();
    if (!inst->PressEditorButton(e.button))
      return named + ": the module's editor has no \"" + e.button + "\" button";
    windows->dialogs.Check();
    if (!windows->dialogs.PanelTookAnswerSince(panels))
      return named + ": the \"" + e.button + "\" button opened no save panel that took the file";
    // The export is written on the plug-in's own thread; a failure shows as an alert at the
    // editor's next tick.
    TellWrittenFiles(inst);
    shown->Ticks(1);
    windows->dialogs.Check();
    if (windows->dialogs.Failures() > failures)
      return named + ": the plug-in's export failed (the alert above says why)";
  }
  return {};
}

}  // namespace kvhost
