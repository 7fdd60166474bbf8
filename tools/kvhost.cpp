// kvhost: a command-line host for plug-in modules. It loads a module, places one instance for
// the audio's channel count, renders the audio (a file read with libsndfile, or a built-in
// test signal) through it in host blocks, and reports what the host saw: latency, control
// values and the state chunk size, and, for the meter, the measurement history read from the
// state it saves; with --json as one JSON object. With --editor it opens the
// plug-in's editor in a window of the window-system stand-in, ticks it with the rendered audio,
// replays a script of injected events into it and photographs it.
#include <sndfile.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/hostdriver/HostDriver.h"
#include "platform/hostlib/FourCC.h"
#include "platform/wsys/EditorSession.h"
#include "tools/host/ControlSettings.h"
#include "tools/host/HostOptions.h"
#include "tools/host/HostScript.h"
#include "tools/host/MeterReport.h"
#include "tools/host/PresetChoice.h"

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

struct Audio {
  int channels = 0;
  double rate = 0.0;
  int format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  std::vector<std::vector<float>> data;  // planar
  long Frames() const { return data.empty() ? 0 : static_cast<long>(data[0].size()); }
};

bool ReadAudio(const std::string& path, Audio* audio, std::string* error) {
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f) {
    *error = "cannot read " + path + ": " + sf_strerror(nullptr);
    return false;
  }
  if (info.channels < 1 || info.channels > kMaxChannels || info.samplerate <= 0) {
    sf_close(f);
    *error = path + " has " + std::to_string(info.channels) + " channels; 1 to 8 are supported";
    return false;
  }
  audio->channels = info.channels;
  audio->rate = info.samplerate;
  audio->format = info.format;
  audio->data.assign(static_cast<std::size_t>(info.channels), {});
  std::vector<float> buf(static_cast<std::size_t>(4096) * static_cast<std::size_t>(info.channels));
  for (;;) {
    const sf_count_t n = sf_readf_float(f, buf.data(), 4096);
    if (n <= 0) break;
    for (sf_count_t i = 0; i < n; ++i)
      for (int c = 0; c < info.channels; ++c)
        audio->data[static_cast<std::size_t>(c)].push_back(
            buf[static_cast<std::size_t>(i) * static_cast<std::size_t>(info.channels) + static_cast<std::size_t>(c)]);
  }
  sf_close(f);
  return true;
}

// 1 kHz sine at -20 dBFS on every channel.
Audio TestSignal(const Options& o) {
  Audio a;
  a.channels = o.channels;
  a.rate = o.rate;
  const long frames = std::max(1L, std::lround(o.seconds * o.rate));
  a.data.assign(static_cast<std::size_t>(o.channels), std::vector<float>(static_cast<std::size_t>(frames)));
  // A 1 kHz sine of -23 dBFS in every channel: in stereo it reads -23 LUFS.
  const double amp = std::pow(10.0, -23.0 / 20.0);
  const double w = 2.0 * M_PI * 1000.0 / o.rate;
  for (long f = 0; f < frames; ++f) {
    const float s = static_cast<float>(amp * std::sin(w * static_cast<double>(f)));
    for (auto& ch : a.data) ch[static_cast<std::size_t>(f)] = s;
  }
  return a;
}

bool WriteAudio(const std::string& path, const Audio& a, std::string* error) {
  SF_INFO info{};
  info.channels = a.channels;
  info.samplerate = static_cast<int>(std::lround(a.rate));
  info.format = a.format;
  if (!sf_format_check(&info)) info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!f) {
    *error = "cannot write " + path + ": " + sf_strerror(nullptr);
    return false;
  }
  const long frames = a.Frames();
  std::vector<float> inter(static_cast<std::size_t>(frames) * static_cast<std::size_t>(a.channels));
  for (long i = 0; i < frames; ++i)
    for (int c = 0; c < a.channels; ++c)
      inter[static_cast<std::size_t>(i) * static_cast<std::size_t>(a.channels) + static_cast<std::size_t>(c)] =
          a.data[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)];
  const sf_count_t written = sf_writef_float(f, inter.data(), frames);
  sf_close(f);
  if (written != frames) {
    *error = "cannot write all of " + path;
    return false;
  }
  return true;
}

bool ReadFile(const std::string& path, std::vector<std::uint8_t>* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  if (!out) return false;
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

std::string JsonString(const std::string& s) {
  std::string r = "\"";
  for (const unsigned char c : s) {
    if (c == '"' || c == '\\') {
      r += '\\';
      r += static_cast<char>(c);
    } else if (c == '\n') {
      r += "\\n";
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      r += buf;
    } else {
      r += static_cast<char>(c);
    }
  }
  return r + "\"";
}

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

std::string Number(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.10g", v);
  return buf;
}

// The editor windows of a run: the one opened with --editor, or the one opened after the run
// when the editor was closed during it. The windows outlive the instance, which closes the
// editor in them first.
struct EditorWindows {
  std::unique_ptr<wsys::EditorSession> session;
  std::unique_ptr<wsys::EditorSession> peek;
  long dispatchesSeen = 0;
  // The window the snapshot and the readouts come from; null without an editor.
  wsys::EditorSession* Shown() const { return session ? session.get() : peek.get(); }
};

// What a run found, for the JSON and the text report.
struct RunReport {
  long frames = 0;
  double outputPeak = 0.0;
  long latency = 0;
  long chunkSize = -1;
  std::string typeCode;
  std::vector<kvhost::HostInstance::Readout> readouts;
  kvhost::MeterReport meter;
};

// Each step returns an empty text, or what failed.
using StepError = std::string;

// What the user asked to set, resolved against the module's controls before anything runs:
// the --set values and the script's "set" lines.
struct Settings {
  std::vector<kvhost::ControlSetting> sets;
  kvhost::HostScript script;
};

StepError ResolveSettings(const Options& o, const kvhost::HostInstance& inst, Settings* settings) {
  const std::vector<kvhost::ControlDescription> controls = kvhost::DescribeControls(inst);
  for (const auto& [name, value] : o.sets) {
    kvhost::ControlSetting setting;
    std::string error, warning;
    if (!kvhost::ResolveSetting(controls, name, value, &setting, &error, &warning)) return error;
    if (!warning.empty()) Warn(warning);
    settings->sets.push_back(setting);
  }
  std::string error;
  std::vector<std::string> warnings;
  if (!kvhost::ResolveScriptSettings(controls, &settings->script, &error, &warnings))
    return "script " + o.script + " " + error;
  for (const std::string& w : warnings) Warn("script " + o.script + " " + w);
  return {};
}

// A script line due after the end of the audio would never run: refused before the run.
StepError CheckScriptTimes(const Options& o, const kvhost::HostScript& script, long frames,
                           double rate) {
  for (const kvhost::ScriptLine& line : script.lines) {
    if (std::llround(line.at * rate) <= frames) continue;
    char why[160];
    std::snprintf(why, sizeof why, "line %d runs at %g s, after the end of the audio (%g s)",
                  line.lineNo, line.at, static_cast<double>(frames) / rate);
    return "script " + o.script + " " + why;
  }
  return {};
}

// A saved state, then the chosen preset, then the --set values, then the bypass.
StepError PrepareInstance(const Options& o, const Settings& settings, kvhost::HostInstance* inst) {
  if (!o.loadState.empty()) {
    std::vector<std::uint8_t> chunk;
    if (!ReadFile(o.loadState, &chunk)) return "cannot read state file " + o.loadState;
    const long r = inst->LoadState(chunk);
    if (r != hostlib::kNoErr)
      return "the module refused the state in " + o.loadState + " (code " + std::to_string(r) +
             ")";
    if (chunk.size() > static_cast<std::size_t>(hostlib::kChunkHeaderSize)) {
      const std::string note = kvhost::HistoryRestoreNote(
          chunk.data() + hostlib::kChunkHeaderSize, chunk.size() - hostlib::kChunkHeaderSize);
      if (!note.empty()) std::fprintf(stderr, "kvhost: %s: %s\n", o.loadState.c_str(), note.c_str());
    }
  }
  if (!o.preset.empty()) {
    long index = 0;
    std::string error;
    if (!kvhost::FindPreset(inst->Presets(), o.preset, &index, &error)) return error;
    const long r = inst->ChoosePreset(index);
    if (r != hostlib::kNoErr)
      return "the module did not apply preset " + std::to_string(index) + " (code " +
             std::to_string(r) + ")";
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
StepError RunScriptLines(long rendered, kvhost::ScriptRunner* runner, kvhost::HostInstance* inst,
                         EditorWindows* windows) {
  wsys::EditorSession* session = windows->session.get();
  runner->RunDue(rendered, inst, session);
  if (session && !RenewEditorIfAsked(inst, session, &windows->dispatchesSeen))
    return "the module's editor did not open again after a resize";
  return {};
}

// The input rendered in host blocks, each cut where a script line is due; an open editor is
// ticked with the audio. The transport plays from the start unless the script stops it.
StepError Render(const Options& o, const Settings& settings, Audio& in,
                 kvhost::HostInstance* inst, EditorWindows* windows, Audio* out) {
  *out = in;
  const long frames = in.Frames();
  std::vector<float*> ip(static_cast<std::size_t>(in.channels));
  std::vector<float*> op(static_cast<std::size_t>(in.channels));
  wsys::EditorSession* session = windows->session.get();
  kvhost::ScriptRunner runner(settings.script, in.rate);
  inst->PlayTransport();
  StepError failed = RunScriptLines(0, &runner, inst, windows);
  for (long done = 0; failed.empty() && done < frames;) {
    long n = std::min<long>(o.block, frames - done);
    const long long due = runner.NextFrame();
    if (due > done) n = std::min<long>(n, static_cast<long>(due - done));
    for (int c = 0; c < in.channels; ++c) {
      ip[static_cast<std::size_t>(c)] = in.data[static_cast<std::size_t>(c)].data() + done;
      op[static_cast<std::size_t>(c)] = out->data[static_cast<std::size_t>(c)].data() + done;
    }
    inst->Render(ip.data(), op.data(), n);
    if (session) {
      session->AdvanceAudio(n, in.rate);
      if (!RenewEditorIfAsked(inst, session, &windows->dispatchesSeen))
        return "the module's editor did not open again after a resize";
    }
    done += n;
    failed = RunScriptLines(done, &runner, inst, windows);
  }
  return failed;
}

double PeakOf(const Audio& a) {
  double peak = 0.0;
  for (const auto& ch : a.data)
    for (float v : ch) peak = std::max(peak, std::fabs(static_cast<double>(v)));
  return peak;
}

// With the editor closed during the run it is opened off-screen now for one timer tick, as
// when a user opens the window after playback: the readouts and the snapshot show it. Then
// --editor-png photographs the editor, and its readouts are read.
StepError LookAtEditor(const Options& o, kvhost::HostInstance* inst, EditorWindows* windows,
                       RunReport* report) {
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
    if (!shown->WriteSnapshot(o.editorPng)) return "cannot write " + o.editorPng;
  }
  report->readouts = inst->EditorReadouts();
  if (windows->peek) inst->CloseEditor();
  return {};
}

// The state as a host saves it (written with --save-state); the meter's holds its measurement
// history, which the report reads back.
StepError SaveState(const Options& o, kvhost::HostInstance* inst, RunReport* report) {
  long chunkSize = 0;
  hostlib::OSType chunkId = 0;
  if (inst->Process()->ChunkIdAt(1, &chunkId) != hostlib::kNoErr ||
      inst->Process()->ChunkSize(chunkId, &chunkSize) != hostlib::kNoErr)
    chunkSize = -1;
  std::vector<std::uint8_t> chunk;
  const long saved = inst->SaveState(&chunk);
  if (!o.saveState.empty()) {
    if (saved != hostlib::kNoErr)
      return "the module gave no state chunk (code " + std::to_string(saved) + ")";
    if (!WriteFile(o.saveState, chunk)) return "cannot write state file " + o.saveState;
    chunkSize = static_cast<long>(chunk.size());
  }
  report->chunkSize = chunkSize;
  if (saved == hostlib::kNoErr &&
      chunk.size() >= static_cast<std::size_t>(hostlib::kChunkHeaderSize)) {
    report->meter = kvhost::ReadMeterReport(chunk.data() + hostlib::kChunkHeaderSize,
                                            chunk.size() - hostlib::kChunkHeaderSize);
  }
  return {};
}

std::string ReportJson(const Options& o, const Audio& in, const kvhost::HostModule& module,
                       kvhost::HostInstance* inst, const EditorWindows& windows,
                       const RunReport& r) {
  const hostlib::HostGroup* g = module.Group();
  std::string j = "{";
  j += "\"module\":" + JsonString(o.module);
  j += ",\"maker\":" + JsonString(g->MakerName());
  j += ",\"product\":" + JsonString(g->ProductName());
  j += ",\"effectTypes\":" + std::to_string(module.NumEffectTypes());
  j += ",\"effectType\":" + JsonString(r.typeCode);
  j += ",\"channels\":" + std::to_string(in.channels);
  j += ",\"sampleRate\":" + Number(in.rate);
  j += ",\"block\":" + std::to_string(o.block);
  j += ",\"frames\":" + std::to_string(r.frames);
  j += ",\"bypass\":" + std::string(o.bypass ? "true" : "false");
  j += ",\"latency\":" + std::to_string(r.latency);
  j += ",\"chunkSize\":" + std::to_string(r.chunkSize);
  j += ",\"outputPeak\":" + Number(r.outputPeak);
  if (windows.session) j += ",\"editorTicks\":" + std::to_string(windows.session->TicksRun());
  if (r.meter.valid) {
    j += ",\"records\":" + std::to_string(r.meter.history.size());
    j += ",\"storedRecords\":" + std::to_string(r.meter.stored.size());
    j += ",\"last\":" + (r.meter.history.empty() ? std::string("null")
                                                 : kvhost::HistoryRecordJson(r.meter.history.back()));
  }
  if (!r.readouts.empty()) {
    j += ",\"readouts\":{";
    for (std::size_t i = 0; i < r.readouts.size(); ++i) {
      const auto& ro = r.readouts[i];
      if (i) j += ",";
      j += JsonString(ro.name) + ":{\"caption\":" + JsonString(ro.caption) +
           ",\"text\":" + JsonString(ro.text) + ",\"unit\":" + JsonString(ro.unit) +
           ",\"shown\":" + (ro.shown ? "true" : "false") + "}";
    }
    j += "}";
  }
  {
    // The measurement outputs as the host sees them: parameters named "OUT:...".
    std::string outs;
    for (long c = 1; c <= inst->NumControls(); ++c) {
      const std::string name = inst->ControlName(c);
      if (name.rfind("OUT:", 0) != 0) continue;
      outs += (outs.empty() ? "" : ",") + JsonString(name) + ":" + Number(inst->ControlPlain(c));
    }
    if (!outs.empty()) j += ",\"out\":{" + outs + "}";
  }
  j += ",\"controls\":[";
  for (long c = 1; c <= inst->NumControls(); ++c) {
    if (c > 1) j += ",";
    j += "{\"index\":" + std::to_string(c);
    j += ",\"id\":" + JsonString(hostlib::FourCCToText(inst->ControlInfo(c).id).text);
    j += ",\"name\":" + JsonString(inst->ControlName(c));
    j += ",\"value\":" + std::to_string(inst->ControlValue(c));
    j += ",\"text\":" + JsonString(inst->ControlText(c)) + "}";
  }
  j += "]}";
  return j;
}

void PrintReport(const Options& o, const Audio& in, const kvhost::HostModule& module,
                 kvhost::HostInstance* inst, const EditorWindows& windows, const RunReport& r) {
  const hostlib::HostGroup* g = module.Group();
  std::printf("module      %s (%s, %s, %ld effect types)\n", o.module.c_str(), g->MakerName(),
              g->ProductName(), module.NumEffectTypes());
  std::printf("effect type %s for %d channels at %g Hz, host block %d\n", r.typeCode.c_str(),
              in.channels, in.rate, o.block);
  std::printf("rendered    %ld frames%s, output peak %.6f\n", r.frames,
              o.bypass ? " (bypassed)" : "", r.outputPeak);
  std::printf("latency     %ld samples\n", r.latency);
  std::printf("chunk size  %ld bytes\n", r.chunkSize);
  if (windows.session) std::printf("editor      open, %d ticks\n", windows.session->TicksRun());
  if (!r.readouts.empty()) {
    std::printf("readouts\n");
    for (const auto& ro : r.readouts) {
      if (!ro.shown) continue;
      std::printf("  %-13s %-16s %10s %s\n", ro.name.c_str(), ro.caption.c_str(), ro.text.c_str(),
                  ro.unit.c_str());
    }
  }
  if (o.listControls) {
    std::printf("controls\n");
    for (long c = 1; c <= inst->NumControls(); ++c)
      std::printf("  %3ld %-24s %s\n", c, inst->ControlName(c).c_str(), inst->ControlText(c).c_str());
  } else {
    std::printf("controls    %ld (--controls lists them)\n", inst->NumControls());
  }
  if (r.meter.valid) {
    std::printf("history     %zu records (stored copy %zu)\n", r.meter.history.size(),
                r.meter.stored.size());
    if (!r.meter.history.empty())
      std::printf("last record\n%s", kvhost::HistoryRecordText(r.meter.history.back()).c_str());
  }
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
      j += JsonString(p.name);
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

// One run: the instance set up, the audio rendered (and written), the editor looked at, the
// state saved, and the report printed.
int Run(const Options& o, kvhost::HostScript script, Audio& in, kvhost::HostModule& module) {
  kvhost::InstanceOptions io;
  io.numChannels = in.channels;
  io.sampleRate = in.rate;
  io.hostBlockSize = o.block;
  // Declared before the instance, so that the windows outlive it.
  EditorWindows windows;
  windows.dispatchesSeen = kvhost::DispatchCount();
  std::string error;
  auto inst = kvhost::HostInstance::Create(module, io, &error);
  if (!inst) return Fail(error);
  if (o.listPresets) return ListPresets(o, inst.get());

  Settings settings;
  settings.script = std::move(script);
  StepError failed = ResolveSettings(o, *inst, &settings);
  if (failed.empty()) failed = CheckScriptTimes(o, settings.script, in.Frames(), in.rate);
  if (failed.empty()) failed = PrepareInstance(o, settings, inst.get());
  if (failed.empty()) failed = OpenEditor(o, settings, inst.get(), &windows);
  Audio out;
  if (failed.empty()) failed = Render(o, settings, in, inst.get(), &windows, &out);
  if (!failed.empty()) return Fail(failed);
  RunReport report;
  report.frames = in.Frames();
  report.outputPeak = PeakOf(out);
  if (!o.output.empty() && !WriteAudio(o.output, out, &error)) return Fail(error);
  failed = LookAtEditor(o, inst.get(), &windows, &report);
  if (failed.empty()) failed = SaveState(o, inst.get(), &report);
  if (!failed.empty()) return Fail(failed);

  report.latency = inst->Latency();
  report.typeCode = hostlib::FourCCToText(inst->Type()->TypeCode()).text;
  const std::string json = ReportJson(o, in, module, inst.get(), windows, report);
  if (o.json) std::printf("%s\n", json.c_str());
  if (!o.jsonFile.empty() &&
      !WriteFile(o.jsonFile, std::vector<std::uint8_t>(json.begin(), json.end())))
    return Fail("cannot write " + o.jsonFile);
  if (!o.json) PrintReport(o, in, module, inst.get(), windows, report);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  o.module = KVHOST_DEFAULT_MODULE;
  std::string error;
  if (!kvhost::ParseHostOptions(argc, argv, &o, &error)) {
    std::fprintf(stderr, "kvhost: %s (see --help)\n", error.c_str());
    return 2;
  }
  if (o.help) {
    std::fputs(kvhost::HostUsage(), stdout);
    return 0;
  }
  kvhost::HostScript script;
  if (!o.script.empty() && !kvhost::LoadHostScript(o.script, &script, &error)) return Fail(error);
  Audio in;
  if (!o.input.empty()) {
    if (!ReadAudio(o.input, &in, &error)) return Fail(error);
  } else {
    in = TestSignal(o);
  }
  auto module = kvhost::HostModule::Open(o.module, &error);
  if (!module) return Fail(error);
  return Run(o, std::move(script), in, *module);
}
