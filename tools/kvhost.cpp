// kvhost: a command-line host for plug-in modules. It loads a module, places one instance for
// the audio's channel count, streams the audio (a file read with libsndfile, or a built-in
// test signal) through it in host blocks while a timed script plays the user's part, and
// reports what the host saw: for the meter a plain summary of the measurement first, then
// latency, control values, the state chunk and the measurement history read from the state it
// saves; with --json as one JSON object. With --editor (or a script with editor lines) it opens
// the plug-in's editor in a window of the window-system stand-in, ticks it with the rendered
// audio and photographs it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/plug/PlugText.h"
#include "platform/hostdriver/HostDriver.h"
#include "platform/hostlib/FourCC.h"
#include "platform/imaging/Png.h"
#include "platform/wsys/EditorSession.h"
#include "tools/common/ChannelLayout.h"
#include "tools/common/JsonText.h"
#include "tools/common/OutputFile.h"
#include "tools/common/Progress.h"
#include "tools/common/ProcessMemory.h"
#include "tools/common/TemporaryFiles.h"
#include "tools/host/BounceAlignment.h"
#include "tools/host/ControlSettings.h"
#include "tools/host/DialogWatch.h"
#include "tools/host/HostAudio.h"
#include "tools/host/HostOptions.h"
#include "tools/host/HostReport.h"
#include "tools/host/HostScript.h"
#include "tools/host/MeterReport.h"
#include "tools/host/OutputFormat.h"
#include "tools/host/PresetChoice.h"
#include "tools/host/RunFiles.h"
#include "tools/host/StateFiles.h"
#include "tools/host/MeterWarnings.h"

#ifndef KVHOST_DEFAULT_MODULE
#define KVHOST_DEFAULT_MODULE ""
#endif

namespace {

constexpr int kMaxChannels = 8;

using Options = kvhost::HostOptions;

int Fail(const std::string& message) {
  std::fprintf(stderr, "kvhost: %s\n", message.c_str());
  return 1;
}

void Warn(const std::string& message) {
  std::fprintf(stderr, "kvhost: warning: %s\n", message.c_str());
}

void PrintAlert(const std::string& line) { std::fprintf(stderr, "kvhost: alert: %s\n", line.c_str()); }

// One --memory line.
void MemoryLine(const Options& o, const std::string& text) {
  if (o.memory) std::fprintf(stderr, "kvhost: memory: %s\n", text.c_str());
}

std::string Kb(long kb) { return std::to_string(kb) + " kB"; }

// A plug-in that resized its editor closed its view and asked the host to renew the window:
// the window takes the editor's new size and the view opens in it again, as a host does.
bool RenewEditorIfAsked(kvhost::HostInstance* inst, wsys::EditorSession* session, long* seen) {
  if (!session || kvhost::DispatchCount() == *seen) return true;
  *seen = kvhost::DispatchCount();
  int w = 0, h = 0;
  if (!inst->EditorSize(&w, &h)) return false;
  inst->CloseEditor();
  wsys::Window* window = session->GetWindow();
  wsys::Rect bounds = window->ContentBounds();
  bounds.w = w;
  bounds.h = h;
  window->SetContentBounds(bounds);
  return inst->OpenEditor(window);
}

// The editor windows of a run: the one opened with --editor, or the one opened after the run
// when the editor was closed during it. The windows outlive the instance, which closes the
// editor in them first.
struct EditorWindows {
  std::unique_ptr<wsys::EditorSession> session;
  std::unique_ptr<wsys::EditorSession> peek;
  long dispatchesSeen = 0;
  // The alerts and dialogs the plug-in showed in them.
  kvhost::DialogWatch dialogs{PrintAlert, Warn};
  // The window the snapshot and the readouts come from; null without an editor.
  wsys::EditorSession* Shown() const { return session ? session.get() : peek.get(); }
};

// Each step returns an empty text, or what failed.
using StepError = std::string;

// What the user asked to set, resolved against the module's controls before anything runs:
// the channel layout of --fit-channels, the --set values and the script's "set" lines.
struct Settings {
  std::vector<kvhost::ControlSetting> sets;
  kvhost::HostScript script;
};

StepError Resolve(const std::vector<kvhost::ControlDescription>& controls, const std::string& name,
                  const std::string& value, std::vector<kvhost::ControlSetting>* sets) {
  kvhost::ControlSetting setting;
  std::string error, warning;
  if (!kvhost::ResolveSetting(controls, name, value, &setting, &error, &warning)) return error;
  if (!warning.empty()) Warn(warning);
  sets->push_back(setting);
  return {};
}

StepError FitChannels(const std::vector<kvhost::ControlDescription>& controls,
                      const kvhost::HostAudioSource& in, std::vector<kvhost::ControlSetting>* sets) {
  const int config = kvtool::ConfigForChannels(in.Channels());
  if (!kvhost::FindControlNamed(controls, "Channel Config"))
    return "--fit-channels: the module has no \"Channel Config\" parameter";
  StepError failed = Resolve(controls, "Channel Config", std::to_string(config), sets);
  const kvtool::RoutingChoice routing = kvtool::RoutingForFile(in.Channels(), in.ChannelMap());
  if (failed.empty() && routing.routing >= 0)
    failed = Resolve(controls, "Channel Routing", std::to_string(routing.routing), sets);
  return failed;
}

StepError ResolveSettings(const Options& o, const kvhost::HostInstance& inst,
                          const kvhost::HostAudioSource& in, Settings* settings) {
  const std::vector<kvhost::ControlDescription> controls = kvhost::DescribeControls(inst);
  StepError failed = o.fitChannels ? FitChannels(controls, in, &settings->sets) : StepError();
  for (const auto& [name, value] : o.sets) {
    if (failed.empty()) failed = Resolve(controls, name, value, &settings->sets);
  }
  if (!failed.empty()) return failed;
  std::string error;
  std::vector<std::string> warnings;
  if (!kvhost::ResolveScriptSettings(controls, &settings->script, &error, &warnings))
    return "script " + o.script + " " + error;
  for (const std::string& w : warnings) Warn("script " + o.script + " " + w);
  return {};
}

// A script line due after the end of the audio would never run: refused before the run.
StepError CheckScriptTimes(const Options& o, const kvhost::HostScript& script,
                           const kvhost::HostAudioSource& in) {
  if (!in.LengthKnown()) return {};
  for (const kvhost::ScriptLine& line : script.lines) {
    if (std::llround(line.at * in.Rate()) <= in.Frames()) continue;
    char why[160];
    std::snprintf(why, sizeof why, "line %d runs at %g s, after the end of the audio (%g s)",
                  line.lineNo, line.at, static_cast<double>(in.Frames()) / in.Rate());
    return "script " + o.script + " " + why;
  }
  return {};
}

// The files the run is to write: refused before the audio when one is the same file as a file
// the run reads or as another output, when a folder or a special file is in the way, or when
// no new file can be made beside it (each is written beside its place and renamed onto it at
// the end, a script's state when its line runs).
StepError CheckOutputs(const Options& o, const kvhost::HostScript& script) {
  const std::string same = kvhost::SameFileConflict(kvhost::CollectRunFiles(o, script));
  if (!same.empty()) return same;
  const std::pair<const std::string*, const char*> outputs[] = {
      {&o.output, "output file"}, {&o.saveState, "state file"}, {&o.jsonFile, "JSON file"},
      {&o.editorPng, "snapshot"}};
  std::string error;
  for (const auto& [path, what] : outputs) {
    if (!path->empty() && !kvtool::CheckOutputTarget(*path, what, &error)) return error;
  }
  for (const kvhost::ScriptLine& line : script.lines) {
    if (line.kind != kvhost::ScriptLine::kSaveState ||
        kvtool::CheckOutputTarget(line.path, "state file", &error))
      continue;
    // The path comes from the script: its bytes are shown escaped.
    return "script " + o.script + " line " + std::to_string(line.lineNo) + ": " +
           kvplug::ShownText(error, error.size());
  }
  return {};
}

// --load-state: the saved state restored, the running history it brought noted in *restored.
StepError LoadSavedState(const Options& o, kvhost::HostInstance* inst,
                         kvhost::RestoredHistory* restored) {
  if (!o.loadState.empty()) {
    const long before = kvtool::ResidentKb();
    long withFile = 0;
    long peak = 0;
    {
      std::vector<std::uint8_t> chunk;
      std::string error;
      if (!kvhost::ReadStateFile(o.loadState, &chunk, &error)) return error;
      const kvhost::RestoredRecords records = kvhost::StateRestoredRecords(chunk);
      // The reading of the records is freed by now and must not be counted.
      if (o.memory) kvtool::ReturnFreeMemory();
      withFile = kvtool::ResidentKb();
      if (o.memory) kvtool::ResetPeak();
      std::string note;
      const bool taken = kvhost::RestoreState(inst, o.loadState, std::move(chunk), &note, &error);
      peak = kvtool::PeakResidentKb();
      if (!taken) return error;
      if (!note.empty()) std::fprintf(stderr, "kvhost: %s: %s\n", o.loadState.c_str(), note.c_str());
      restored->file = o.loadState;
      restored->records = records;
    }
    MemoryLine(o, "restore: " + Kb(before) + " resident before the state file was read, " +
                      Kb(withFile) + " with it read, " + Kb(peak) + " at most while restoring, " +
                      Kb(kvtool::ResidentKb()) + " after");
  }
  return {};
}

// A saved state, then the chosen preset, then the --set values, then the bypass.
StepError PrepareInstance(const Options& o, const Settings& settings, kvhost::HostInstance* inst,
                          kvhost::RestoredHistory* restored) {
  if (StepError failed = LoadSavedState(o, inst, restored); !failed.empty()) return failed;
  if (!o.preset.empty()) {
    long index = 0;
    std::string error;
    if (!kvhost::FindPreset(inst->Presets(), o.preset, &index, &error)) return error;
    const long r = inst->ChoosePreset(index);
    if (r != hostlib::kNoErr) {
      const char* why = inst->Process()->LastRestoreFailure();
      return "the module did not apply preset " + std::to_string(index) + ": " +
             (why && *why ? std::string(why) : "code " + std::to_string(r));
    }
  }
  for (const kvhost::ControlSetting& s : settings.sets) {
    if (inst->SetControlPlain(s.index, s.plain) != hostlib::kNoErr)
      return "cannot set '" + s.name + "'";
  }
  if (o.bypass && inst->SetBypass(true) != hostlib::kNoErr) return "cannot set the bypass";
  return {};
}

// --editor, or a script with editor lines: the editor opened in a window before the run.
StepError OpenEditor(const Options& o, const Settings& settings, kvhost::HostInstance* inst,
                     EditorWindows* windows) {
  if (!o.editor && !settings.script.HasEditorLines()) return {};
  int w = 0, h = 0;
  if (!inst->EditorSize(&w, &h)) return "the module has no editor to open";
  windows->session = std::make_unique<wsys::EditorSession>(w, h);
  wsys::EditorSession* session = windows->session.get();
  if (!inst->OpenEditor(session->GetWindow())) return "the module's editor did not open";
  if (!RenewEditorIfAsked(inst, session, &windows->dispatchesSeen))
    return "the module's editor did not open again after a resize";
  return {};
}

// The script's lines due once `rendered` frames are out; the plug-in may have resized its
// editor on one of them.
StepError RunScriptLines(const Options& o, long long rendered, kvhost::ScriptRunner* runner,
                         kvhost::HostInstance* inst, EditorWindows* windows) {
  wsys::EditorSession* session = windows->session.get();
  std::string error;
  const auto note = [](const std::string& line) { std::fprintf(stderr, "kvhost: %s\n", line.c_str()); };
  if (!runner->RunDue(rendered, inst, session, &windows->dialogs, note, &error))
    return "script " + o.script + " " + error;
  if (session && !RenewEditorIfAsked(inst, session, &windows->dispatchesSeen))
    return "the module's editor did not open again after a resize";
  return {};
}

// Frames [from, n) of a rendered block: into the output peak, and into --out when it is
// written.
StepError KeepRendered(const Options& o, const std::vector<float*>& op, long from, long n,
                       kvhost::HostAudioSink& sink, double* peak) {
  if (from >= n) return {};
  std::vector<float*> kept(op.size());
  for (std::size_t c = 0; c < op.size(); ++c) {
    kept[c] = op[c] + from;
    for (long f = 0; f < n - from; ++f)
      *peak = std::max(*peak, std::fabs(static_cast<double>(kept[c][f])));
  }
  std::string error;
  if (!o.output.empty() && !sink.Write(kept, n - from, &error)) return error;
  return {};
}

// An open editor ticks with `frames` more of rendered audio, or once when `frames` is 0; the
// plug-in may have resized it meanwhile.
StepError TickEditor(long frames, double rate, kvhost::HostInstance* inst, EditorWindows* windows) {
  wsys::EditorSession* session = windows->session.get();
  if (!session) return {};
  if (frames > 0) {
    session->AdvanceAudio(frames, rate);
  } else {
    session->Ticks(1);
  }
  windows->dialogs.Check();
  if (!RenewEditorIfAsked(inst, session, &windows->dispatchesSeen))
    return "the module's editor did not open again after a resize";
  return {};
}

// After the input, a bounce feeds the plug-in's latency in frames of silence, which bring its
// last frames out into --out. The plug-in measures what it renders of them (the meter meters
// its limited signal, as late as the output, so it takes in the input's last frames); the
// report's lengths stay those of the input.
StepError RenderTail(const Options& o, double rate, kvhost::HostInstance* inst,
                     EditorWindows* windows, kvhost::BounceAlignment& bounce,
                     kvhost::HostAudioSink& sink, std::vector<float*>& op, double* peak) {
  kvhost::Planar silence(op.size(), std::vector<float>(static_cast<std::size_t>(o.block), 0.0f));
  std::vector<float*> ip(op.size());
  for (std::size_t c = 0; c < op.size(); ++c) ip[c] = silence[c].data();
  for (long left = bounce.Tail(); left > 0;) {
    const long n = std::min<long>(left, o.block);
    inst->Render(ip.data(), op.data(), n);
    inst->Process()->Idle();
    StepError failed = KeepRendered(o, op, bounce.Drop(n), n, sink, peak);
    if (failed.empty()) failed = TickEditor(n, rate, inst, windows);
    if (!failed.empty()) return failed;
    left -= n;
  }
  return {};
}

// The files the module wrote on its own during the run (the meter's automatic exports), each
// named in one line once it is written.
void TellWrittenFiles(kvhost::HostInstance* inst) {
  inst->Process()->ListWrittenFiles(
      [](void*, const char* what, const char* path) {
        std::fprintf(stderr, "kvhost: the module wrote the %s: %s\n", what, path);
      },
      nullptr);
}

// Streams the input through the instance in host blocks, each cut where a script line is due
// and each followed by the host's idle, and the output into --out, aligned as a host's bounce
// aligns it; an open editor is ticked with the audio, and once more after it. The transport
// plays from the start unless the script stops it.
StepError Render(const Options& o, const Settings& settings, kvhost::HostAudioSource& in,
                 kvhost::HostInstance* inst, EditorWindows* windows, kvhost::HostAudioSink& sink,
                 kvhost::RunReport* report) {
  const std::size_t channels = static_cast<std::size_t>(in.Channels());
  kvhost::Planar block;
  kvhost::Planar out(channels, std::vector<float>(static_cast<std::size_t>(o.block)));
  std::vector<float*> ip(channels), op(channels);
  for (std::size_t c = 0; c < channels; ++c) op[c] = out[c].data();
  kvhost::ScriptRunner runner(settings.script, in.Rate());
  kvtool::Progress progress("kvhost", in.Rate(), in.Frames());
  inst->PlayTransport();
  // A start of the measurement after the first frame means the readings cover the audio
  // from there on only; a start at frame 0 still covers all of it.
  const char* reason = "";
  long starts = inst->Process()->MeasurementRestarts(&reason);
  auto noteRestarts = [&](long long at) {
    const long now = inst->Process()->MeasurementRestarts(&reason);
    if (now == starts) return;
    if (at > 0) {
      report->restarts += now - starts;
      report->measuredFrom = at;
      report->restartReason = reason ? reason : "";
    }
    starts = now;
  };
  // The stretches the plug-in did not measure, told by what it measured of each block.
  const char* whyNot = "";
  long long measured = inst->Process()->MeasuredFrames(&whyNot);
  report->measuringKnown = measured >= 0;
  auto noteMeasured = [&](long long at, long n) {
    if (!report->measuringKnown) return;
    const long long now = inst->Process()->MeasuredFrames(&whyNot);
    const long long missed = n - (now - measured);
    measured = now;
    if (missed <= 0) return;
    const char* why = whyNot && *whyNot ? whyNot
                      : o.bypass        ? "the plug-in was bypassed"
                                        : "the plug-in did not measure";
    kvhost::NoteUnmeasured(report, at + n - missed, at + n, why);
  };
  kvhost::BounceAlignment bounce;
  StepError failed = RunScriptLines(o, 0, &runner, inst, windows);
  noteRestarts(0);
  long long done = 0;
  double peak = 0.0;
  while (failed.empty()) {
    long n = o.block;
    const long long due = runner.NextFrame();
    if (due > done) n = static_cast<long>(std::min<long long>(n, due - done));
    n = in.Read(&block, n);
    if (n < 0) return in.ReadError();
    if (n == 0) break;
    for (std::size_t c = 0; c < channels; ++c) ip[c] = block[c].data();
    inst->Render(ip.data(), op.data(), n);
    // The host's idle on its main thread between two blocks, as a playing host calls it.
    inst->Process()->Idle();
    // A start on the audio thread (the transport's) comes at the block's start.
    noteRestarts(done);
    noteMeasured(done, n);
    if (!o.output.empty()) bounce.NoteLatency(inst->Latency(), done);
    failed = KeepRendered(o, op, bounce.Drop(n), n, sink, &peak);
    if (failed.empty()) failed = TickEditor(n, in.Rate(), inst, windows);
    if (!failed.empty()) return failed;
    done += n;
    progress.Update(done);
    failed = RunScriptLines(o, done, &runner, inst, windows);
    noteRestarts(done);
  }
  progress.Clear();
  if (failed.empty()) failed = RenderTail(o, in.Rate(), inst, windows, bounce, sink, op, &peak);
  // The exports the module writes on its own thread end first (the files it wrote are named):
  // a host's frames come in real time, which gives them that time, while these follow the
  // audio, however fast it renders; a failed one's alert then shows in the frames below.
  if (failed.empty()) TellWrittenFiles(inst);
  // An open editor goes on ticking after the audio, as a host's does: a frame right after the
  // last block, and one with no audio since, at which the readouts show where the measurement
  // ended, as an editor opened after the audio shows it.
  for (int frame = 0; frame < 2 && failed.empty(); ++frame)
    failed = TickEditor(0, in.Rate(), inst, windows);
  if (!failed.empty()) return failed;
  for (const std::string& w : in.EndWarnings()) Warn(w);
  // --seconds beyond the file's end renders the file whole.
  if (in.Limit() > done) {
    char lengths[96];
    std::snprintf(lengths, sizeof lengths, "--seconds %g is longer than the %.1f s of ", o.seconds,
                  static_cast<double>(done) / in.Rate());
    Warn(lengths + in.Path() + ": all of it was rendered");
  }
  if (!o.output.empty()) {
    const std::string shifted = bounce.ChangeWarning(o.output, in.Rate());
    if (!shifted.empty()) Warn(shifted);
  }
  // A file shorter than its header said ends before some lines were due.
  for (const kvhost::ScriptLine* line : runner.NotRun()) {
    char why[160];
    std::snprintf(why, sizeof why, "script line %d (at %g s) did not run: the audio ended at %g s",
                  line->lineNo, line->at, static_cast<double>(done) / in.Rate());
    Warn(why);
  }
  // A script's restore stands in place of --load-state's.
  if (const kvhost::RestoredHistory* restored = runner.Restored()) report->restored = *restored;
  report->frames = done;
  if (in.StoppedAtLimit()) {
    report->limitSeconds = o.seconds;
    report->fileFrames = in.LengthKnown() ? in.FileFrames() : -1;
  }
  report->outputPeak = peak;
  return {};
}

// With the editor closed during the run it is opened off-screen now for one timer tick, as
// when a user opens the window after playback: the readouts and the snapshot show it. Then
// --editor-png photographs the editor into *snapshot (a PNG written with the other outputs),
// and its readouts are read.
StepError LookAtEditor(const Options& o, kvhost::HostInstance* inst, EditorWindows* windows,
                       kvhost::RunReport* report, std::string* snapshot) {
  int editorW = 0, editorH = 0;
  if (!windows->session && inst->EditorSize(&editorW, &editorH)) {
    windows->peek = std::make_unique<wsys::EditorSession>(editorW, editorH);
    if (!inst->OpenEditor(windows->peek->GetWindow()) ||
        !RenewEditorIfAsked(inst, windows->peek.get(), &windows->dispatchesSeen)) {
      inst->CloseEditor();
      windows->peek.reset();
    } else {
      windows->peek->Ticks(1);
    }
  }
  if (!o.editorPng.empty()) {
    wsys::EditorSession* shown = windows->Shown();
    if (!shown) return "the module has no editor to photograph";
    // Audio shorter than one tick still shows the editor drawn once.
    if (shown->TicksRun() == 0) shown->Ticks(1);
    if (!kvimg::EncodePng(shown->GetWindow()->Screen(), snapshot))
      return "cannot make snapshot " + o.editorPng + ": the editor's window is empty";
  }
  report->readouts = inst->EditorReadouts();
  if (windows->peek) inst->CloseEditor();
  windows->dialogs.Finish();
  return {};
}

// The state as a host saves it (written with --save-state); the meter's holds its measurement
// history, which the report reads back.
StepError SaveState(const Options& o, kvhost::HostInstance* inst, kvhost::RunReport* report,
                    std::vector<std::uint8_t>* stateToSave) {
  // The size call builds the state already, so the save's memory is measured from here.
  const long before = kvtool::ResidentKb();
  if (o.memory) kvtool::ResetPeak();
  long chunkSize = 0;
  hostlib::OSType chunkId = 0;
  if (inst->Process()->ChunkIdAt(1, &chunkId) != hostlib::kNoErr ||
      inst->Process()->ChunkSize(chunkId, &chunkSize) != hostlib::kNoErr)
    chunkSize = -1;
  std::vector<std::uint8_t> chunk;
  const long saved = inst->SaveState(&chunk);
  MemoryLine(o, "save: " + Kb(before) + " resident before, " + Kb(kvtool::PeakResidentKb()) +
                    " at most while the module wrote its state of " +
                    std::to_string(chunk.size()) + " bytes, " + Kb(kvtool::ResidentKb()) +
                    " after (the host's copy of the state included)");
  if (!o.saveState.empty()) {
    if (saved != hostlib::kNoErr)
      return "the module gave no state chunk (code " + std::to_string(saved) + ")";
    chunkSize = static_cast<long>(chunk.size());
  }
  report->chunkSize = chunkSize;
  if (saved == hostlib::kNoErr &&
      chunk.size() >= static_cast<std::size_t>(hostlib::kChunkHeaderSize)) {
    report->meter = kvhost::ReadMeterReport(chunk.data() + hostlib::kChunkHeaderSize,
                                            chunk.size() - hostlib::kChunkHeaderSize,
                                            report->restored.records);
  }
  if (!o.saveState.empty()) *stateToSave = std::move(chunk);
  return {};
}

// The report's description of the module, the instance and the audio.
void DescribeRun(const Options& o, const kvhost::HostModule& module,
                 const kvhost::HostInstance& inst, const kvhost::HostAudioSource& in,
                 const EditorWindows& windows, kvhost::RunReport* r) {
  const hostlib::HostGroup* g = module.Group();
  r->module = o.module;
  r->maker = g->MakerName();
  r->product = g->ProductName();
  r->effectTypes = module.NumEffectTypes();
  r->typeCode = hostlib::FourCCToText(inst.Type()->TypeCode()).text;
  r->input = in.Path();
  r->channels = in.Channels();
  r->rate = in.Rate();
  r->block = o.block;
  r->bypass = o.bypass;
  r->latency = inst.Latency();
  r->editorTicks = windows.session ? windows.session->TicksRun() : -1;
  r->controls = kvhost::CollectControls(inst);
}

// --list-presets: the plug-in's presets, one "index name" line each (a JSON array with --json).
int ListPresets(const Options& o, kvhost::HostInstance* inst) {
  const std::vector<kvhost::HostInstance::Preset> presets = inst->Presets();
  if (o.json) {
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
  return 0;
}

// One run: the settings resolved, the instance set up, the audio rendered (and written), the
// editor looked at, the state saved, and the report printed.
int Run(const Options& o, kvhost::HostScript script, kvhost::HostAudioSource& in,
        const kvhost::OutputFormat& outputFormat, kvhost::HostModule& module) {
  kvhost::InstanceOptions io;
  io.numChannels = in.Channels();
  io.sampleRate = in.Rate();
  io.hostBlockSize = o.block;
  // Declared before the instance, so that the windows outlive it.
  EditorWindows windows;
  windows.dispatchesSeen = kvhost::DispatchCount();
  std::string error;
  auto inst = kvhost::HostInstance::Create(module, io, &error);
  if (!inst) return Fail(error);
  // The list after --load-state names the working preset as the state restored it.
  if (o.listPresets) {
    kvhost::RestoredHistory restored;
    if (StepError failed = LoadSavedState(o, inst.get(), &restored); !failed.empty())
      return Fail(failed);
    return ListPresets(o, inst.get());
  }
  if (o.listParams) {
    std::fputs(kvhost::ListControls(kvhost::DescribeControls(*inst)).c_str(), stdout);
    return 0;
  }

  Settings settings;
  settings.script = std::move(script);
  StepError failed = ResolveSettings(o, *inst, in, &settings);
  if (failed.empty()) failed = CheckScriptTimes(o, settings.script, in);
  kvhost::RunReport report;
  if (failed.empty()) failed = PrepareInstance(o, settings, inst.get(), &report.restored);
  if (failed.empty()) {
    for (const std::string& w :
         kvhost::MeterWarnings(kvhost::CollectControls(*inst), in.Channels(), in.Rate()))
      Warn(w);
  }
  if (failed.empty()) failed = CheckOutputs(o, settings.script);
  if (failed.empty()) failed = OpenEditor(o, settings, inst.get(), &windows);
  kvhost::HostAudioSink sink;
  if (failed.empty() && !o.output.empty() &&
      !sink.Open(o.output, in.Channels(), in.Rate(), outputFormat, &error))
    failed = error;
  if (failed.empty()) failed = Render(o, settings, in, inst.get(), &windows, sink, &report);
  if (failed.empty() && sink.ClippedSamples() > 0)
    Warn("--out " + o.output + ": " + std::to_string(sink.ClippedSamples()) +
         " samples past full scale were clipped to it (" + outputFormat.encoding + ")");
  std::string snapshot;
  if (failed.empty()) failed = LookAtEditor(o, inst.get(), &windows, &report, &snapshot);
  if (failed.empty())
    MemoryLine(o, "after the audio: " + Kb(kvtool::ResidentKb()) + " resident" +
                      (windows.session ? ", the editor open" : ", the editor closed"));
  std::vector<std::uint8_t> state;
  if (failed.empty()) failed = SaveState(o, inst.get(), &report, &state);
  if (!failed.empty()) return Fail(failed);

  // The files replace the old ones only now that the whole run has worked, and only once
  // every one of them is written: a failing one leaves all the old ones.
  DescribeRun(o, module, *inst, in, windows, &report);
  const std::string json = kvhost::ReportJson(report);
  kvtool::OutputFile stateOut, jsonOut, snapshotOut;
  if (!o.output.empty() && !sink.Finish(&error)) return Fail(error);
  if (!o.saveState.empty() && !kvtool::WriteWhole(&stateOut, o.saveState, "state file", state, &error))
    return Fail(error);
  if (!o.jsonFile.empty() &&
      !kvtool::WriteWhole(&jsonOut, o.jsonFile, "JSON file",
                          std::vector<std::uint8_t>(json.begin(), json.end()), &error))
    return Fail(error);
  if (!o.editorPng.empty() &&
      !kvtool::WriteWhole(&snapshotOut, o.editorPng, "snapshot",
                          std::vector<std::uint8_t>(snapshot.begin(), snapshot.end()), &error))
    return Fail(error);
  if ((!o.output.empty() && !sink.Commit(&error)) ||
      (!o.saveState.empty() && !stateOut.Commit(&error)) ||
      (!o.jsonFile.empty() && !jsonOut.Commit(&error)) ||
      (!o.editorPng.empty() && !snapshotOut.Commit(&error)))
    return Fail(error);
  if (o.json) {
    std::printf("%s\n", json.c_str());
  } else {
    std::fputs(kvhost::ReportText(report, o.listControls).c_str(), stdout);
  }
  // The measurement stands, but what the run asked the plug-in to write or load did not
  // happen: the alerts above say what.
  if (windows.dialogs.SawFailure())
    return Fail("an export or a load the run asked for failed (see the alerts above)");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // A signal that ends the run removes the files it was writing.
  kvtool::RemoveTemporariesOnSignals();
  Options o;
  o.module = KVHOST_DEFAULT_MODULE;
  std::string error;
  if (!kvhost::ParseHostOptions(argc, argv, &o, &error)) {
    std::fprintf(stderr, "kvhost: %s (see --help)\n", error.c_str());
    return 2;
  }
  if (o.printInput) {
    if (!o.help && !o.listPresets && !o.listParams) std::printf("%s\n", o.input.c_str());
    return 0;
  }
  if (o.help) {
    std::fputs(kvhost::HostUsage(), stdout);
    return 0;
  }
  kvhost::HostScript script;
  if (!o.script.empty() && !kvhost::LoadHostScript(o.script, &script, &error)) return Fail(error);
  kvhost::HostAudioSource in;
  if (!o.input.empty()) {
    if (!in.OpenFile(o.input, kMaxChannels, &error)) return Fail(error);
    if (o.secondsGiven) in.LimitTo(o.seconds);
  } else {
    in.OpenTestSignal(o.channels, o.rate, o.seconds);
  }
  // The output's format follows its name: a name of no known format is refused before the
  // module is loaded.
  kvhost::OutputFormat outputFormat;
  if (!o.output.empty() &&
      (!kvtool::CheckOutputTarget(o.output, "output file", &error) ||
       !kvhost::ChooseOutputFormat(o.output, in.FileFormat(), in.Channels(), in.Rate(),
                                   &outputFormat, &error)))
    return Fail(error);
  auto module = kvhost::HostModule::Open(o.module, &error);
  if (!module) return Fail(error);
  return Run(o, std::move(script), in, outputFormat, *module);
}
