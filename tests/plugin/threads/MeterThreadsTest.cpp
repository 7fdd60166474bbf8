// The meter module as a host runs it: the audio thread renders while the host, on its main
// thread, changes controls, saves and restores the state chunk and ticks the open editor (whose
// own worker thread runs beside them). Run under ThreadSanitizer by scripts/tsan-host.sh: every
// member the audio thread shares with the others must be guarded.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "platform/hostdriver/HostDriver.h"
#include "platform/wsys/EditorSession.h"

// Under the leak checker: thread-local blocks are not scanned as roots. The module, loaded
// with dlopen, keeps a thread-local drawing buffer, and the checker's own record of such a
// block in a loaded module is unreliable (it read a wild range and crashed at exit). Objects
// reachable only from thread-local storage are gone by then: exit runs their destructors
// before the leak check.
extern "C" const char* __lsan_default_options() { return "use_tls=0"; }

namespace {

struct Planar {
  Planar(int channels, long frames)
      : data(static_cast<std::size_t>(channels), std::vector<float>(static_cast<std::size_t>(frames))) {
    for (auto& ch : data) ptrs.push_back(ch.data());
  }
  std::vector<std::vector<float>> data;
  std::vector<float*> ptrs;
};

// A stereo 48 kHz instance of the meter with the host's block size and the controls set from
// "Name=text" pairs; null (and a failure noted) when any step fails.
std::unique_ptr<kvhost::HostInstance> StereoInstance(kvhost::HostModule& module, int blockSize,
                                                     std::initializer_list<const char*> sets) {
  std::string error;
  kvhost::InstanceOptions o;
  o.numChannels = 2;
  o.sampleRate = 48000.0;
  o.hostBlockSize = blockSize;
  auto inst = kvhost::HostInstance::Create(module, o, &error);
  if (!inst) {
    ADD_FAILURE() << error;
    return nullptr;
  }
  for (const char* set : sets) {
    const std::string s = set;
    const std::size_t eq = s.find('=');
    if (inst->SetControlFromText(inst->FindControl(s.substr(0, eq)), s.substr(eq + 1)) !=
        hostlib::kNoErr) {
      ADD_FAILURE() << set;
      return nullptr;
    }
  }
  return inst;
}

TEST(MeterThreadsTest, ControlsChunksAndEditorTicksWhileRendering) {
  char root[] = "/tmp/kv-meter-threads-XXXXXX";
  ASSERT_NE(mkdtemp(root), nullptr);
  setenv("XDG_DATA_HOME", root, 1);
  {
    std::string error;
    auto module = kvhost::HostModule::Open(KV_METER_MODULE, &error);
    ASSERT_TRUE(module) << error;
    // Measuring (no transport sync), the limiter on, automation outputs written; the graph
    // shown at its shortest span, so that every tick draws its curves anew on its workers.
    std::unique_ptr<kvhost::HostInstance> inst;
    ASSERT_NO_FATAL_FAILURE(inst = StereoInstance(*module, 512,
                                                  {"Enable Limiter=On", "WriteAutomationData=1",
                                                   "Gating mode=Dial", "DisplayMode=1",
                                                   "Graph Timescale=10 s"}));
    ASSERT_TRUE(inst);
    int w = 0, h = 0;
    ASSERT_TRUE(inst->EditorSize(&w, &h));
    wsys::EditorSession session(w, h);
    ASSERT_TRUE(inst->OpenEditor(session.GetWindow()));

    // The controls automation may move: settings, not the "OUT:" values or the editor's size.
    std::vector<long> controls;
    for (const char* name : {"Reference Offset", "IL Target Level", "Max Peak Target Level",
                             "PreGain", "SL Max Level", "Loudness Range Mode", "Peak Mode",
                             "LM Unit Mode", "Graph Scroll", "TP Max Mode", "Gating mode"}) {
      const long c = inst->FindControl(name);
      ASSERT_GT(c, 0) << name;
      controls.push_back(c);
    }

    std::atomic<bool> stop{false};
    std::atomic<long> blocks{0};
    std::atomic<bool> finite{true};
    std::thread audio([&] {
      Planar in(2, 512), out(2, 512);
      long t = 0;
      while (!stop.load()) {
        for (int c = 0; c < 2; ++c)
          for (int i = 0; i < 512; ++i)
            in.data[c][i] = 0.1f * static_cast<float>(std::sin(0.0654 * static_cast<double>(t + i)));
        t += 512;
        inst->Render(in.ptrs.data(), out.ptrs.data(), 512);
        for (float v : out.data[0]) finite = finite && std::isfinite(v);
        blocks.fetch_add(1);
      }
    });
    // The host's main thread: control changes as automation plays, chunk saves, a restore
    // now and then, editor ticks.
    std::mt19937 rng(7);
    std::uniform_int_distribution<std::size_t> which(0, controls.size() - 1);
    std::uniform_int_distribution<std::int32_t> value(0, hostlib::kControlMax);
    long changes = 0;
    int saves = 0, restores = 0;
    std::vector<std::uint8_t> chunk;
    for (int round = 0; round < 40 || blocks.load() < 200; ++round) {
      for (int i = 0; i < 8; ++i, ++changes)
        inst->SetControlValue(controls[which(rng)], value(rng));
      ASSERT_EQ(inst->SaveState(&chunk), hostlib::kNoErr);
      ++saves;
      if (round % 8 == 7) {
        EXPECT_EQ(inst->LoadState(chunk), hostlib::kNoErr);
        ++restores;
      }
      session.Ticks(2);
      if (round > 4000) break;
    }
    stop = true;
    audio.join();
    inst->CloseEditor();
    EXPECT_TRUE(finite.load());
    EXPECT_GE(blocks.load(), 200);
    EXPECT_GE(changes, 320);
    EXPECT_GE(saves, 40);
    EXPECT_GE(restores, 5);
    EXPECT_GT(session.TicksRun(), 0);
  }
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
}

// The graph view at its shortest span painted by the editor's ticks while the audio thread
// passes synchronised starts with automatic export (the host's transport stopped and started
// between blocks) and the user exports the CSV from the tool bar, the host restoring a saved
// state while the export's copy runs: the finished runs and the tool-bar files are written,
// every restore is taken, and no thread but the editor's touches its controls.
TEST(MeterThreadsTest, SynchronisedStartsAndExportsWithTheGraphOpen) {
  char root[] = "/tmp/kv-meter-sync-XXXXXX";
  ASSERT_NE(mkdtemp(root), nullptr);
  setenv("XDG_DATA_HOME", root, 1);
  const std::string toolbarCsv = std::string(root) + "/toolbar.csv";
  int starts = 0;
  {
    std::string error;
    auto module = kvhost::HostModule::Open(KV_METER_MODULE, &error);
    ASSERT_TRUE(module) << error;
    std::unique_ptr<kvhost::HostInstance> inst;
    ASSERT_NO_FATAL_FAILURE(inst = StereoInstance(*module, 480,
                                                  {"Sync=1", "AutoExportLogCSV=On",
                                                   "DisplayMode=1", "Graph Timescale=10 s"}));
    ASSERT_TRUE(inst);
    int w = 0, h = 0;
    ASSERT_TRUE(inst->EditorSize(&w, &h));
    wsys::EditorSession session(w, h);
    const long dispatches = kvhost::DispatchCount();
    ASSERT_TRUE(inst->OpenEditor(session.GetWindow()));
    session.Ticks(1);
    // An editor that changed its size on opening asks the host for a new window, as a host
    // gives it.
    if (kvhost::DispatchCount() != dispatches) {
      ASSERT_TRUE(inst->EditorSize(&w, &h));
      inst->CloseEditor();
      wsys::Rect bounds = session.GetWindow()->ContentBounds();
      bounds.w = w;
      bounds.h = h;
      session.GetWindow()->SetContentBounds(bounds);
      ASSERT_TRUE(inst->OpenEditor(session.GetWindow()));
    }
    inst->PlayTransport();

    std::atomic<bool> stop{false};
    std::atomic<int> startsDone{0};
    std::thread audio([&] {
      Planar in(2, 480), out(2, 480);
      long t = 0;
      while (!stop.load()) {
        for (int c = 0; c < 2; ++c)
          for (int i = 0; i < 480; ++i)
            in.data[c][i] = 0.2f * static_cast<float>(std::sin(0.0654 * static_cast<double>(t + i)));
        t += 480;
        // A run of 0.4 s, then a stop of one block and a new start.
        const long block = t / 480;
        if (block % 41 == 40) inst->StopTransport();
        if (block % 41 == 0 && !inst->TransportState().running) {
          inst->PlayTransport();
          startsDone.fetch_add(1);
        }
        inst->Render(in.ptrs.data(), out.ptrs.data(), 480);
        // A block every 2 ms, five times real time: the export worker keeps up.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    });
    wsys::EditorSession::Action panel, click;
    bool blank = false;
    ASSERT_TRUE(wsys::EditorSession::ParseAction("panel " + toolbarCsv, &panel, &blank, &error));
    ASSERT_TRUE(wsys::EditorSession::ParseAction("click 496 22", &click, &blank, &error));
    // The editor's thread: its ticks paint the graph; a tool-bar export now and then, and the
    // host's restore of a state saved earlier right after it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    std::vector<std::uint8_t> state;
    int restores = 0;
    for (int round = 0; startsDone.load() < 41 && std::chrono::steady_clock::now() < deadline;
         ++round) {
      session.Ticks(1);
      if (round == 10) {
        EXPECT_EQ(inst->SaveState(&state), hostlib::kNoErr);
      }
      if (round % 50 == 25) {
        session.Run(panel);
        session.Run(click);
        EXPECT_EQ(inst->LoadState(state), hostlib::kNoErr);
        ++restores;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_GE(restores, 1);
    stop = true;
    audio.join();
    starts = startsDone.load();
    session.Ticks(2);

    inst->CloseEditor();
  }
  EXPECT_GE(starts, 40);
  int logs = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root))
    logs += e.path().filename().string().rfind("Korvanelle-Log-", 0) == 0 ? 1 : 0;
  EXPECT_GE(logs, 1);
  EXPECT_TRUE(std::filesystem::exists(toolbarCsv));
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
}

}  // namespace
