// The meter module as a host runs it: the audio thread renders while the host, on its main
// thread, changes controls, saves and restores the state chunk and ticks the open editor (whose
// own worker thread runs beside them). Run under ThreadSanitizer by scripts/tsan-host.sh: every
// member the audio thread shares with the others must be guarded.
#include <gtest/gtest.h>

#include <algorithm>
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
#include "platform/hostlib/HostFacing.h"
#include "platform/wsys/EditorSession.h"
#include "tests/plugin/support/HostedMeter.h"


namespace {

using namespace hostedmeter;

// Renders blocks of a tone as fast as it can on a thread of its own until stopped.
class Playback {
 public:
  explicit Playback(kvhost::HostInstance* inst) : mInst(inst), mThread([this] { Run(); }) {}
  ~Playback() { Stop(); }
  void Stop() {
    mStop = true;
    if (mThread.joinable()) mThread.join();
  }
  // Waits until n more blocks were rendered (or a minute passed).
  void WaitForBlocks(long n) {
    const long until = mBlocks.load() + n;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (mBlocks.load() < until && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

 private:
  void Run() {
    Planar in(2, 512), out(2, 512);
    while (!mStop.load()) {
      for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 512; ++i)
          in.data[c][i] = 0.1f * static_cast<float>(std::sin(0.0654 * static_cast<double>(mT + i)));
      mT += 512;
      mInst->Render(in.ptrs.data(), out.ptrs.data(), 512);
      mBlocks.fetch_add(1);
      std::this_thread::yield();
    }
  }

  kvhost::HostInstance* mInst;
  std::atomic<bool> mStop{false};
  std::atomic<long> mBlocks{0};
  long mT = 0;
  std::thread mThread;
};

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
    ASSERT_TRUE(OpenEditorIn(*inst, session));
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

// The host saves the state while the audio plays: the chunk is the one a save at that moment
// with no audio gives (the records appended meanwhile are not in it, none of its bytes differ),
// and a restore while the audio plays takes the state's settings and both its lists.
TEST(MeterThreadsTest, StateSavedAndRestoredWhilePlaying) {
  const SettingsRoot root;
  ASSERT_TRUE(root.path[0]);
  {
    std::string error;
    auto module = kvhost::HostModule::Open(KV_METER_MODULE, &error);
    ASSERT_TRUE(module) << error;
    std::unique_ptr<kvhost::HostInstance> inst;
    ASSERT_NO_FATAL_FAILURE(inst = StereoInstance(*module, 512, {"Enable Limiter=On"}));
    ASSERT_TRUE(inst);
    // 30 s of audio, then the memory holds the same records as the history.
    Planar in(2, 512), out(2, 512);
    for (int b = 0; b < 30 * 48000 / 512; ++b) inst->Render(in.ptrs.data(), out.ptrs.data(), 512);
    std::vector<std::uint8_t> chunk;
    ASSERT_EQ(inst->SaveState(&chunk), hostlib::kNoErr);
    StateParts start = Split(chunk);
    ASSERT_GE(start.running, 290u);
    start.stored = start.running;
    start.storedImages = start.runningImages;
    ASSERT_EQ(inst->LoadState(Join(start, start.running)), hostlib::kNoErr);

    std::vector<std::uint8_t> whilePlaying, atRest;
    {
      Playback playback(inst.get());
      playback.WaitForBlocks(50);
      ASSERT_EQ(inst->SaveState(&whilePlaying), hostlib::kNoErr);
      // Records the save must not hold.
      playback.WaitForBlocks(50);
    }
    ASSERT_EQ(inst->SaveState(&atRest), hostlib::kNoErr);
    const StateParts played = Split(whilePlaying);
    const StateParts rest = Split(atRest);
    ASSERT_LT(played.running, rest.running);
    // The state behind the host's header (whose size field differs).
    const std::vector<std::uint8_t> expected = Join(rest, played.running);
    EXPECT_TRUE(std::equal(whilePlaying.begin() + hostlib::kChunkHeaderSize, whilePlaying.end(),
                           expected.begin() + hostlib::kChunkHeaderSize, expected.end()));

    // Another instance's settings with the first 100 records of the history, restored while
    // the audio plays.
    std::unique_ptr<kvhost::HostInstance> other;
    ASSERT_NO_FATAL_FAILURE(
        other = StereoInstance(*module, 512, {"Gating mode=Dial", "PreGain=-6", "Sync=1"}));
    ASSERT_TRUE(other);
    std::vector<std::uint8_t> otherChunk;
    ASSERT_EQ(other->SaveState(&otherChunk), hostlib::kNoErr);
    StateParts restored = rest;
    restored.head = Split(otherChunk).head;
    const std::vector<std::uint8_t> state = Join(restored, 100);
    {
      Playback playback(inst.get());
      playback.WaitForBlocks(20);
      ASSERT_EQ(inst->LoadState(state), hostlib::kNoErr);
      playback.WaitForBlocks(20);
    }
    std::vector<std::uint8_t> after;
    ASSERT_EQ(inst->SaveState(&after), hostlib::kNoErr);
    const StateParts now = Split(after);
    EXPECT_EQ(now.head, restored.head);
    ASSERT_GE(now.running, 100u);
    EXPECT_TRUE(std::equal(restored.runningImages.begin(),
                           restored.runningImages.begin() + 100 * kImage,
                           now.runningImages.begin()));
    EXPECT_EQ(now.stored, rest.stored);
    EXPECT_EQ(now.storedImages, rest.storedImages);
  }
}

// The host's size call fixes the state that its write hands over: records measured between the
// two calls are not in it, so the chunk the host allocated from the size always fits, and it
// holds the bytes a save at the size call's moment gives.
TEST(MeterThreadsTest, TheSizeCallFixesTheStateTheWriteHandsOver) {
  const SettingsRoot root;
  ASSERT_TRUE(root.path[0]);
  {
    std::string error;
    auto module = kvhost::HostModule::Open(KV_METER_MODULE, &error);
    ASSERT_TRUE(module) << error;
    std::unique_ptr<kvhost::HostInstance> inst;
    ASSERT_NO_FATAL_FAILURE(inst = StereoInstance(*module, 512, {}));
    ASSERT_TRUE(inst);
    Planar in(2, 512), out(2, 512);
    const auto render = [&](int seconds) {
      for (int b = 0; b < seconds * 48000 / 512; ++b) inst->Render(in.ptrs.data(), out.ptrs.data(), 512);
    };
    render(10);
    std::vector<std::uint8_t> atSize;
    ASSERT_EQ(inst->SaveState(&atSize), hostlib::kNoErr);
    hostlib::HostProcess* p = inst->Process();
    hostlib::OSType id = 0;
    ASSERT_EQ(p->ChunkIdAt(1, &id), hostlib::kNoErr);
    long size = 0;
    ASSERT_EQ(p->ChunkSize(id, &size), hostlib::kNoErr);
    ASSERT_EQ(static_cast<std::size_t>(size), atSize.size());
    render(10);
    std::vector<std::uint8_t> chunk(static_cast<std::size_t>(size), 0);
    hostlib::SetChunkSizeField(chunk.data(), static_cast<std::int32_t>(size));
    ASSERT_EQ(p->GetChunk(id, reinterpret_cast<hostlib::SFicPlugInChunk*>(chunk.data())),
              hostlib::kNoErr);
    EXPECT_EQ(hostlib::ChunkSizeField(chunk.data()), size);
    EXPECT_TRUE(std::equal(chunk.begin() + hostlib::kChunkHeaderSize, chunk.end(),
                           atSize.begin() + hostlib::kChunkHeaderSize));
    // The next save holds the records measured since.
    std::vector<std::uint8_t> later;
    ASSERT_EQ(inst->SaveState(&later), hostlib::kNoErr);
    EXPECT_GT(Split(later).running, Split(atSize).running + 90);
  }
}

}  // namespace
