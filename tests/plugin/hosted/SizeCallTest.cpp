// The host's size call fixes the state its write hands over: whatever the user, the audio or the
// host does between the two calls, the chunk written into the size the host was told is, from
// the plug-in's header on, the state saved at the size call's moment, and it restores whole.
// (The meter's own tests take the same acts to the end of the lists' capacity.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/hostdriver/HostDriver.h"
#include "platform/hostlib/HostFacing.h"
#include "platform/wsys/EditorSession.h"
#include "tests/plugin/support/HostedMeter.h"

namespace {

using namespace hostedmeter;


// The meter in a host, its editor open in the graph view, playing a tone.
struct HostedMeter {
  explicit HostedMeter(kvhost::HostModule& module, std::initializer_list<const char*> sets) {
    inst = StereoInstance(module, 512, sets);
    if (!inst) return;
    int w = 0, h = 0;
    if (!inst->EditorSize(&w, &h)) return;
    session = std::make_unique<wsys::EditorSession>(w, h);
    if (!OpenEditorIn(*inst, *session)) session.reset();
  }
  ~HostedMeter() {
    if (inst && session) inst->CloseEditor();
  }
  bool Ready() const { return inst && session; }

  void Play(double seconds) {
    const long blocks = std::lround(seconds * 48000.0 / 512.0);
    for (long b = 0; b < blocks; ++b) {
      for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 512; ++i)
          in.data[c][i] = 0.2f * static_cast<float>(std::sin(0.0654 * static_cast<double>(t + i)));
      t += 512;
      inst->Render(in.ptrs.data(), out.ptrs.data(), 512);
    }
    session->Ticks(1);
  }
  // A click on a button of the graph view's tool row, and the editor's tick after it.
  void Click(int x, int y) {
    wsys::EditorSession::Action click;
    bool blank = false;
    std::string why;
    ASSERT_TRUE(wsys::EditorSession::ParseAction(
        "click " + std::to_string(x) + " " + std::to_string(y), &click, &blank, &why))
        << why;
    EXPECT_EQ(session->Run(click), "");
    session->Ticks(1);
  }
  void SetMarker() { Click(472, 66); }
  void ClearMarkers() { Click(516, 66); }
  void StoreMemory() { Click(628, 66); }

  std::vector<std::uint8_t> Save() const {
    std::vector<std::uint8_t> chunk;
    EXPECT_EQ(inst->SaveState(&chunk), hostlib::kNoErr);
    return chunk;
  }
  // The host's two calls: the size, and the write into a chunk of that size.
  long SizeCall() const {
    long size = 0;
    EXPECT_EQ(inst->Process()->ChunkSize(Id(), &size), hostlib::kNoErr);
    return size;
  }
  std::vector<std::uint8_t> Write(long size) const {
    std::vector<std::uint8_t> chunk(static_cast<std::size_t>(size), 0);
    hostlib::SetChunkSizeField(chunk.data(), static_cast<std::int32_t>(size));
    hostlib::SetChunkIdField(chunk.data(), Id());
    EXPECT_EQ(inst->Process()->GetChunk(Id(), reinterpret_cast<hostlib::SFicPlugInChunk*>(chunk.data())),
              hostlib::kNoErr);
    return chunk;
  }
  hostlib::OSType Id() const {
    hostlib::OSType id = 0;
    EXPECT_EQ(inst->Process()->ChunkIdAt(1, &id), hostlib::kNoErr);
    return id;
  }

  std::unique_ptr<kvhost::HostInstance> inst;
  std::unique_ptr<wsys::EditorSession> session;
  Planar in{2, 512}, out{2, 512};
  long t = 0;
};

// The state's bytes from the plug-in's header on.
std::vector<std::uint8_t> StateOf(const std::vector<std::uint8_t>& chunk) {
  return {chunk.begin() + hostlib::kChunkHeaderSize, chunk.end()};
}

struct Act {
  const char* what;
  // What happens between the size call and the write.
  std::function<void(HostedMeter& m, kvhost::HostModule& module)> act;
};

TEST(SizeCallTest, TheWriteHandsOverTheStateOfTheSizeCallWhateverHappensBetween) {
  const SettingsRoot root;
  ASSERT_TRUE(root.path[0]);
  std::string error;
  auto module = kvhost::HostModule::Open(KV_METER_MODULE, &error);
  ASSERT_TRUE(module) << error;

  // Another project's state, for the restore between the calls.
  std::vector<std::uint8_t> other;
  {
    HostedMeter m(*module, {"Reference Offset=-9", "DisplayMode=1"});
    ASSERT_TRUE(m.Ready());
    m.Play(2.0);
    other = m.Save();
  }

  const Act acts[] = {
      {"a reset (the pre-gain changed) and playback",
       [](HostedMeter& m, kvhost::HostModule&) {
         ASSERT_EQ(m.inst->SetControlFromText(m.inst->FindControl("PreGain"), "3"), hostlib::kNoErr);
         m.Play(1.0);
       }},
      {"\"Mem\"",
       [](HostedMeter& m, kvhost::HostModule&) {
         m.StoreMemory();
         m.Play(0.5);
       }},
      {"a synchronised start and playback",
       [](HostedMeter& m, kvhost::HostModule&) {
         m.inst->StopTransport();
         m.Play(0.1);
         m.inst->PlayTransport();
         m.Play(2.0);
       }},
      {"a marker set and the markers cleared",
       [](HostedMeter& m, kvhost::HostModule&) {
         m.SetMarker();
         m.ClearMarkers();
         m.Play(0.5);
       }},
      {"a restore of another state",
       [&other](HostedMeter& m, kvhost::HostModule&) {
         EXPECT_EQ(m.inst->LoadState(other), hostlib::kNoErr);
         m.Play(0.5);
       }},
  };
  for (const Act& row : acts) {
    SCOPED_TRACE(row.what);
    HostedMeter m(*module, {"Sync=1", "DisplayMode=1", "Graph Timescale=10 s"});
    ASSERT_TRUE(m.Ready());
    m.inst->PlayTransport();
    m.Play(3.0);
    m.StoreMemory();
    m.Play(1.0);
    // A marked record among the kept ones, for the markers' row to clear.
    m.SetMarker();
    const std::vector<std::uint8_t> atSize = m.Save();
    const long size = m.SizeCall();
    ASSERT_EQ(static_cast<std::size_t>(size), atSize.size());
    row.act(m, *module);
    const std::vector<std::uint8_t> written = m.Write(size);
    EXPECT_EQ(hostlib::ChunkSizeField(written.data()), size);
    EXPECT_TRUE(StateOf(written) == StateOf(atSize));
    // The meter went on: its state now is another one.
    EXPECT_FALSE(StateOf(m.Save()) == StateOf(atSize));
    HostedMeter again(*module, {});
    ASSERT_TRUE(again.Ready());
    EXPECT_EQ(again.inst->LoadState(written), hostlib::kNoErr);
    EXPECT_TRUE(StateOf(again.Save()) == StateOf(atSize));
  }
}

// Only the latest size call counts: a write after two hands over the second one's state, in
// the size the host was told last.
TEST(SizeCallTest, ASecondSizeCallReplacesTheFirst) {
  const SettingsRoot root;
  ASSERT_TRUE(root.path[0]);
  std::string error;
  auto module = kvhost::HostModule::Open(KV_METER_MODULE, &error);
  ASSERT_TRUE(module) << error;
  HostedMeter m(*module, {"DisplayMode=1"});
  ASSERT_TRUE(m.Ready());
  m.Play(2.0);
  const long first = m.SizeCall();
  m.Play(2.0);
  const std::vector<std::uint8_t> atSecond = m.Save();
  const long second = m.SizeCall();
  ASSERT_GT(second, first);
  m.Play(1.0);
  const std::vector<std::uint8_t> written = m.Write(second);
  EXPECT_TRUE(StateOf(written) == StateOf(atSecond));
}

}  // namespace
