#include "tools/host/HostRun.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "history/HistoryRecord.h"
#include "platform/hostdriver/HostDriver.h"
#include "platform/hostlib/FourCC.h"
#include "tools/common/JsonText.h"
#include "tools/common/OutputFile.h"
#include "tools/common/ProcessMemory.h"
#include "tools/host/EditorWindows.h"
#include "tools/host/HostAudio.h"
#include "tools/host/HostLines.h"
#include "tools/host/HostRender.h"
#include "tools/host/HostReport.h"
#include "tools/host/InstanceSetup.h"
#include "tools/host/MeterWarnings.h"
#include "tools/host/OutputFormat.h"
#include "tools/host/PluginExports.h"
#include "tools/host/RunFiles.h"
#include "tools/host/RunOutputs.h"
#include "tools/host/RunSettings.h"

namespace kvhost {

namespace {

constexpr int kMaxChannels = 8;

// Everything a run holds, in the order it is made: the instance is declared after the module
// it comes from and the editor windows it opens in, so that it goes before them.
struct Run {
  explicit Run(const HostOptions& o) : options(o) {}
  const HostOptions& options;
  RunSettings settings;  // the script's lines among them
  HostAudioSource in;
  OutputFormat outputFormat;
  std::unique_ptr<HostModule> module;
  // The files the run reads and writes, and the answers kvhost gave save panels itself: the
  // check of a save panel's answer reads them while the editor is open.
  std::vector<RunFile> files;
  std::vector<std::string> hostAnswers;
  EditorWindows windows;
  std::unique_ptr<HostInstance> inst;
  RunReport report;
  HostAudioSink sink;
  RunProducts products;
  // A step that ends the run before its end sets these: it printed what was asked.
  bool finished = false;
  int status = 0;
};

using RunStep = StepError (*)(Run& run);

StepError LoadScript(Run& r) {
  std::string error;
  if (!r.options.script.empty() && !LoadHostScript(r.options.script, &r.settings.script, &error))
    return error;
  return {};
}

StepError OpenInput(Run& r) {
  const HostOptions& o = r.options;
  std::string error;
  if (o.input.empty()) {
    r.in.OpenTestSignal(o.channels, o.rate, o.seconds);
    return {};
  }
  if (!r.in.OpenFile(o.input, kMaxChannels, &error)) return error;
  if (o.secondsGiven) r.in.LimitTo(o.seconds);
  return {};
}

// The output's format follows its name: a name of no known format is refused before the
// module is loaded.
StepError ChooseFormat(Run& r) {
  const HostOptions& o = r.options;
  std::string error;
  if (!o.output.empty() &&
      (!kvtool::CheckOutputTarget(o.output, "output file", &error) ||
       !ChooseOutputFormat(o.output, r.in.FileFormat(), r.in.Channels(), r.in.Rate(),
                           &r.outputFormat, &error)))
    return error;
  return {};
}

StepError LoadModule(Run& r) {
  std::string error;
  r.module = HostModule::Open(r.options.module, &error);
  return r.module ? StepError() : error;
}

StepError PlaceInstance(Run& r) {
  InstanceOptions io;
  io.numChannels = r.in.Channels();
  io.sampleRate = r.in.Rate();
  io.hostBlockSize = r.options.block;
  r.windows.dispatchesSeen = DispatchCount();
  std::string error;
  r.inst = HostInstance::Create(*r.module, io, &error);
  return r.inst ? StepError() : error;
}

// --list-presets: the plug-in's presets, one "index name" line each (a JSON array with
// --json), after --load-state, which names the working preset as the state restored it.
StepError ListPresets(Run& r) {
  if (!r.options.listPresets) return {};
  if (StepError failed = LoadSavedState(r.options, r.inst.get(), &r.report.restored);
      !failed.empty())
    return failed;
  r.finished = true;
  const std::vector<HostInstance::Preset> presets = r.inst->Presets();
  if (r.options.json) {
    std::string j = "[";
    for (const auto& p : presets) {
      if (j.size() > 1) j += ",";
      j += "{\"index\":";
      j += std::to_string(p.index);
      j += ",\"name\":";
      j += kvtool::JsonString(p.name);
      j += "}";
    }
    std::printf("%s]\n", j.c_str());
  } else if (presets.empty()) {
    std::printf("the module has no presets\n");
  } else {
    for (const auto& p : presets) std::printf("%3ld  %s\n", p.index, p.name.c_str());
  }
  return {};
}

StepError ListParams(Run& r) {
  if (!r.options.listParams) return {};
  r.finished = true;
  std::fputs(ListControls(DescribeControls(*r.inst)).c_str(), stdout);
  return {};
}

StepError Resolve(Run& r) { return ResolveSettings(r.options, *r.inst, r.in, &r.settings); }

StepError CheckTimes(Run& r) { return CheckScriptTimes(r.options, r.settings.script, r.in); }

StepError Prepare(Run& r) {
  return PrepareInstance(r.options, r.settings, r.inst.get(), &r.report.restored);
}

StepError WarnOfMeterSettings(Run& r) {
  for (const std::string& w : MeterWarnings(CollectControls(*r.inst), r.in.Channels(), r.in.Rate()))
    Warn(w);
  return {};
}

StepError Check(Run& r) {
  if (StepError failed = CheckOutputs(r.options, r.settings.script); !failed.empty()) return failed;
  if (StepError failed = CheckAutoExportFolder(*r.inst, r.settings.script,
                                               r.module->Group()->ProductName());
      !failed.empty())
    return failed;
  // A save panel's answer is an output of the run, also one the script did not foresee.
  r.files = CollectRunFiles(r.options, r.settings.script);
  r.windows.dialogs.CheckSaveAnswers([&r](const std::string& path) {
    for (const std::string& own : r.hostAnswers) {
      if (path == own) return std::string();
    }
    return CheckSaveAnswer(r.files, path);
  });
  return {};
}

// --editor, or a script with editor lines: the editor opened in a window before the run.
StepError Open(Run& r) {
  if (!r.options.editor && !r.settings.script.HasEditorLines()) return {};
  return OpenEditor(r.inst.get(), &r.windows);
}

StepError OpenOutput(Run& r) {
  std::string error;
  if (!r.options.output.empty() &&
      !r.sink.Open(r.options.output, r.in, r.outputFormat, &error))
    return error;
  return {};
}

StepError Render(Run& r) {
  return RenderAudio(r.options, r.settings.script, r.in, r.inst.get(), &r.windows, r.sink,
                     &r.report);
}

StepError WarnOfClipping(Run& r) {
  if (r.sink.ClippedSamples() > 0)
    Warn("--out " + r.options.output + ": " + std::to_string(r.sink.ClippedSamples()) +
         " samples past full scale were clipped to it (" + r.outputFormat.encoding + ")");
  return {};
}

// The files the module wrote on its own during the run (the meter's automatic exports).
StepError TellWritten(Run& r) {
  TellWrittenFiles(r.inst.get());
  return {};
}

// The measurement where the audio ends, as the readouts show it, which can be newer than the
// history's newest record.
StepError ReadTheEnd(Run& r) {
  const std::vector<std::uint8_t> now = r.inst->MeasurementNow();
  if (now.size() != HistoryImage::kSize) return {};
  DecodeHistoryRecord(now.data(), &r.report.atEnd);
  r.report.atEndKnown = true;
  return {};
}

StepError Look(Run& r) {
  return LookAtEditor(r.options.editorPng, r.inst.get(), &r.windows, &r.report,
                      &r.products.snapshot);
}

StepError Export(Run& r) {
  return RunPluginExports(r.options, r.inst.get(), &r.windows, &r.products, &r.hostAnswers);
}

StepError CloseLate(Run& r) {
  CloseLateEditor(r.inst.get(), &r.windows);
  return {};
}

StepError MemoryAfterAudio(Run& r) {
  MemoryLine(r.options.memory, "after the audio: " + Kb(kvtool::ResidentKb()) + " resident" +
                                   (r.windows.session ? ", the editor open" : ", the editor closed"));
  return {};
}

StepError Save(Run& r) { return SaveState(r.options, r.inst.get(), &r.report, &r.products.state); }

// The report's description of the module, the instance and the audio, and its JSON.
StepError DescribeRun(Run& r) {
  RunReport& report = r.report;
  const hostlib::HostGroup* g = r.module->Group();
  report.module = r.options.module;
  report.maker = g->MakerName();
  report.product = g->ProductName();
  report.effectTypes = r.module->NumEffectTypes();
  report.typeCode = hostlib::FourCCToText(r.inst->Type()->TypeCode()).text;
  report.input = r.in.Path();
  report.channels = r.in.Channels();
  report.rate = r.in.Rate();
  report.block = r.options.block;
  report.bypass = r.options.bypass;
  report.latency = r.inst->Latency();
  report.editorTicks = r.windows.session ? r.windows.session->TicksRun() : -1;
  report.controls = CollectControls(*r.inst);
  r.products.json = ReportJson(report);
  return {};
}

// The files replace the old ones only now that the whole run has worked.
StepError PutOutputsInPlace(Run& r) { return WriteOutputs(r.options, r.products, r.sink); }

StepError PrintReport(Run& r) {
  if (r.options.json) {
    std::printf("%s\n", r.products.json.c_str());
  } else {
    std::fputs(ReportText(r.report, r.options.listControls).c_str(), stdout);
  }
  // The measurement stands, but what the run asked the plug-in to write or load did not
  // happen: the alerts above say what.
  if (r.windows.dialogs.SawFailure())
    return "an export or a load the run asked for failed (see the lines above)";
  return {};
}

// The run's steps in their order.
const RunStep kSteps[] = {
    LoadScript,           // --script read
    OpenInput,            // the file or the built-in signal
    ChooseFormat,         // --out's format, before the module
    LoadModule,
    PlaceInstance,
    ListPresets,          // --list-presets ends the run here
    ListParams,           // --list-params too
    Resolve,              // --fit-channels, --set and the script's set lines
    CheckTimes,
    Prepare,              // --load-state, --preset, the settings, --bypass
    WarnOfMeterSettings,
    Check,                // the outputs and the automatic export's folder
    Open,                 // the editor, for --editor or the script
    OpenOutput,           // --out
    Render,
    WarnOfClipping,
    TellWritten,          // the automatic exports
    ReadTheEnd,           // the figures where the audio ends
    Look,                 // the readouts and --editor-png
    Export,               // --csv and --log
    CloseLate,
    MemoryAfterAudio,
    Save,                 // the state, and the history the report reads from it
    DescribeRun,
    PutOutputsInPlace,
    PrintReport,
};

}  // namespace

int RunHost(const HostOptions& options) {
  Run run(options);
  for (const RunStep step : kSteps) {
    if (StepError failed = step(run); !failed.empty()) return Fail(failed);
    if (run.finished) return run.status;
  }
  return 0;
}

}  // namespace kvhost
