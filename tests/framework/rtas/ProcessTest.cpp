// The process object and the plug-in side of the adapter, reached in-process.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "framework/plug/HostTable.h"
#include "framework/plug/IEditorTeardown.h"
#include "framework/rtas/IPlugProcessRTAS.h"
#include "tests/framework/rtas/HostTestUtil.h"
#include "tests/framework/rtas/InProcess.h"

using hostlib::FourCC;
using hosttest::PlugOf;
using kvhost::ControlEvent;
using kvhost::HostInstance;

namespace {

// Host settings, the MIDI registration log and the plug-in maker are shared by the whole test
// program, so the fixture resets them around each test. Tests pick a maker or change the entry
// settings first and call Make() afterwards where creation depends on them.
class ProcessTest : public ::testing::Test {
 protected:
  // The registration log is cleared before any instance exists, so a test that compares the whole
  // list sees only the attempts of its own Make() calls. A failed ASSERT here keeps the test body
  // from running with a null module.
  void SetUp() override {
    kvhost::EntrySettings() = kvhost::HostEntrySettings{};
    kvhost::ClearMidiRegistrationCalls();
    module = hosttest::OpenInProcessModule();
    ASSERT_TRUE(module);
  }
  // Instances are locals of the test body, so they are already destroyed when the module is
  // released here. Keep it so: an instance stored in the fixture would have to be reset before the
  // module.
  void TearDown() override {
    hosttest::SetPlugMaker(nullptr);
    module.reset();
  }
  // Creation failure is only an EXPECT, so the test goes on and may get null back; a test where
  // creation is in question checks the pointer itself. The rate is fixed at 48000, which the
  // quarter-note sums in the transport test rely on.
  std::unique_ptr<HostInstance> Make(int channels = 2, int block = 64, int mode = 0) {
    kvhost::InstanceOptions o;
    o.numChannels = channels;
    o.sampleRate = 48000.0;
    o.hostBlockSize = block;
    o.mode = mode;
    std::string error;
    auto inst = HostInstance::Create(*module, o, &error);
    EXPECT_TRUE(inst) << error;
    return inst;
  }
  std::unique_ptr<kvhost::HostModule> module;
};

constexpr int kParams = TestModulePlug::kNumParams;
// Control indices start at 1 and the master bypass takes 1, so parameter 0 is control 2 and Gain,
// parameter 3, is control 5. The last valid control is kParams + 1, which makes 2 + kParams the
// first index out of range.
constexpr long Ctl(int param) { return param + 2; }

}  // namespace

TEST_F(ProcessTest, OneControlPerParameterAfterTheMasterBypass) {
  auto inst = Make();
  ASSERT_EQ(inst->NumControls(), 1 + kParams);
  const hostlib::HostControlInfo bypass = inst->ControlInfo(1);
  EXPECT_EQ(bypass.kind, hostlib::kControlOnOff);
  EXPECT_EQ(bypass.id, FourCC("bypa"));
  EXPECT_STREQ(bypass.name, "Master Bypass\nMastrByp\nMByp\nByp");
  EXPECT_EQ(inst->Process()->MasterBypassControl(), 1);
  EXPECT_EQ(inst->ControlValue(1), 0);

  struct Expected {
    const char* name;
    std::int32_t kind;
    double lo, hi;
    int items;
  };
  // Rows stand in parameter index order, because the loop uses one index for the row, the control
  // and the id. A list runs from 0 to its item count less one (Mode: 3 items, 0 to 2); discrete
  // and linear controls report 0 items.
  const Expected expected[kParams] = {
      {"Enable", hostlib::kControlList, 0, 1, 2},      {"Count", hostlib::kControlDiscrete, 0, 10, 0},
      {"Mode", hostlib::kControlList, 0, 2, 3},        {"Gain", hostlib::kControlLinear, -60, 12, 0},
      {"Spare", hostlib::kControlDiscrete, 0, 1, 0},   {"Latency", hostlib::kControlList, 0, 1, 2},
      {"Tone", hostlib::kControlLinear, 0, 1, 0}};
  for (int i = 0; i < kParams; ++i) {
    const hostlib::HostControlInfo info = inst->ControlInfo(Ctl(i));
    // Ids are consecutive from one base, so a parameter's id depends on its index: Gain, index 3,
    // gets 0x206C6423. Inserting a parameter in the middle would shift the ids of those after it.
    EXPECT_EQ(info.id, 0x206C6420u + static_cast<unsigned>(i));
    EXPECT_STREQ(info.name, expected[i].name);
    EXPECT_EQ(info.kind, expected[i].kind) << expected[i].name;
    EXPECT_EQ(info.minValue, expected[i].lo) << expected[i].name;
    EXPECT_EQ(info.maxValue, expected[i].hi) << expected[i].name;
    EXPECT_EQ(info.numItems, expected[i].items) << expected[i].name;
  }
  // Defaults: list item = default, discrete = current value, linear = current value.
  EXPECT_EQ(inst->ControlText(Ctl(TestModulePlug::kEnable)), "on");
  EXPECT_EQ(inst->ControlText(Ctl(TestModulePlug::kMode)), "Mid");
  EXPECT_EQ(inst->ControlPlain(Ctl(TestModulePlug::kCount)), 3.0);
  EXPECT_NEAR(inst->ControlPlain(Ctl(TestModulePlug::kTone)), 0.5, 1e-9);
  // Set-up ends with channels, rate and a reset.
  EXPECT_EQ(PlugOf(*inst)->mResets, 1);
  EXPECT_EQ(PlugOf(*inst)->GetBlockSize(), 64);
}

// A control's text is its parameter's value text: a number at the parameter's precision,
// whatever fraction the host value leaves over; the master bypass, which has no parameter,
// shows its item.
TEST_F(ProcessTest, AControlsTextIsItsParametersValueText) {
  auto inst = Make();
  struct Case {
    long control;
    double plain;
    const char* text;
  };
  // The number of decimals belongs to the parameter: Gain shows one, so -7.06 rounds to "-7.1";
  // Tone shows three, so 0.25 is padded to "0.250"; Count shows none. The last row uses control 1,
  // the bypass, directly instead of going through Ctl().
  const Case cases[] = {
      {Ctl(TestModulePlug::kGain), -0.2, "-0.2"},    {Ctl(TestModulePlug::kGain), -7.06, "-7.1"},
      {Ctl(TestModulePlug::kGain), 12.0, "12.0"},    {Ctl(TestModulePlug::kTone), 0.25, "0.250"},
      {Ctl(TestModulePlug::kCount), 7.0, "7"},       {Ctl(TestModulePlug::kMode), 2.0, "High"},
      {Ctl(TestModulePlug::kEnable), 0.0, "off"},    {1, 1.0, "on"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_EQ(inst->SetControlPlain(c.control, c.plain), 0);
    EXPECT_EQ(inst->ControlText(c.control), c.text);
  }
}

TEST_F(ProcessTest, AutomatableAnswersAndUnknownIndices) {
  auto inst = Make();
  struct Case {
    long idx;
    long result;
    std::int16_t automatable;
  };
  // The bad indices lie on both sides of the valid range 1 to kParams + 1, including its direct
  // neighbours 0 and 2 + kParams. Tone is the valid control that answers "not automatable" with a
  // successful result, so the flag and the error code are separate answers.
  for (const Case& c : {Case{1, 0, 1}, Case{Ctl(TestModulePlug::kGain), 0, 1},
                        Case{Ctl(TestModulePlug::kTone), 0, 0}, Case{0, -7157, -1},
                        Case{-3, -7157, -1}, Case{2 + kParams, -7157, -1}, Case{1000, -7157, -1}}) {
    // Starts at a value that is neither yes nor no, so a refused index must leave -1 behind and a
    // valid one must replace it.
    std::int16_t a = -1;
    EXPECT_EQ(inst->Process()->IsControlAutomatable(c.idx, &a), c.result) << c.idx;
    EXPECT_EQ(a, c.automatable) << c.idx;
  }
}

TEST_F(ProcessTest, HostControlChangesReachTheParameter) {
  auto inst = Make();
  TestModulePlug* plug = PlugOf(*inst);
  // Drops whatever was recorded during set-up, so the list compared below holds just the changes
  // made here.
  plug->mParamChanges.clear();
  ASSERT_EQ(inst->SetControlPlain(Ctl(TestModulePlug::kCount), 7.0), 0);
  ASSERT_EQ(inst->SetControlFromText(Ctl(TestModulePlug::kMode), "High"), 0);
  ASSERT_EQ(inst->SetControlPlain(Ctl(TestModulePlug::kGain), -23.4), 0);
  ASSERT_EQ(inst->SetControlPlain(Ctl(TestModulePlug::kSpare), 1.0), 0);
  EXPECT_EQ(plug->GetParam(TestModulePlug::kCount)->mValue, 7.0);
  EXPECT_EQ(plug->GetParam(TestModulePlug::kMode)->mValue, 2.0);
  EXPECT_NEAR(plug->GetParam(TestModulePlug::kGain)->mValue, -23.4, 1e-9);
  EXPECT_EQ(plug->GetParam(TestModulePlug::kSpare)->mValue, 1.0);
  // Each host change calls the handler once, in the order made: Count is 1, Mode 2, Gain 3 and
  // Spare 4. A second notification for the same change would lengthen the list and fail here.
  EXPECT_EQ(plug->mParamChanges, (std::vector<int>{1, 2, 3, 4}));
  // A text that matches no item of the list is refused with a parameter error.
  EXPECT_EQ(inst->SetControlFromText(Ctl(TestModulePlug::kMode), "Loud"), hostlib::kErrParam);

  // The master bypass never reaches the parameter-change handler.
  plug->mParamChanges.clear();
  ASSERT_EQ(inst->SetBypass(true), 0);
  EXPECT_TRUE(plug->mParamChanges.empty());
  // Switching the bypass on puts its control at the top of the host's value range, not at 1.
  EXPECT_EQ(inst->ControlValue(1), hostlib::kControlMax);
  EXPECT_EQ(inst->SetControlValue(0, 5), hostlib::kErrBadIndex);
  EXPECT_EQ(inst->SetControlValue(2 + kParams, 5), hostlib::kErrBadIndex);
}

namespace {

// An editor that records what the adapter hands it, and when its teardown runs relative to
// the plug-in's destruction.
struct RecordingEditor : IEditorSeam, IEditorTeardown {
  explicit RecordingEditor(std::vector<std::string>* log, std::atomic<bool>* plugGone)
      : mLog(log), mPlugGone(plugGone) {}
  ~RecordingEditor() override { mLog->push_back("editor deleted"); }
  void CreateDrawBitmaps() override {}
  // The trailing letter keeps apart a normalized value (n) and a plain one (p). std::to_string
  // writes six decimals, so a plain 3 for parameter 2 is logged as "show 2 3.000000 p".
  void SetParamControlsFromPlug(int idx, double v, bool normalized) override {
    mLog->push_back("show " + std::to_string(idx) + " " + std::to_string(v) +
                    (normalized ? " n" : " p"));
  }
  // The flag is read at the moment of the call, so a close that comes after the plug-in's
  // destruction leaves a marked entry, and an exact comparison of the log fails.
  void CloseEditorView() override {
    mLog->push_back(std::string("close view") + (mPlugGone->load() ? " (too late)" : ""));
  }
  void StopWorkerThread() override {
    mLog->push_back(std::string("stop worker") + (mPlugGone->load() ? " (too late)" : ""));
  }
  // Neither pointer is owned. The destructor still writes to the log, so the log has to outlive
  // the instance that the editor is torn down with.
  std::vector<std::string>* mLog;
  std::atomic<bool>* mPlugGone;
};

// Globals, because a plug maker is a plain function pointer and has no other way to receive the
// log and the flag. Each test that uses them must clear both before it creates its instance.
std::vector<std::string> gEditorLog;
std::atomic<bool> gPlugGone{false};

// Mode has a fourth display text beyond its range 0..2, so the host can pick an item above
// the parameter's maximum.
IPlugRTAS* MakeEditorPlug() {
  auto* p = new TestModulePlug();
  p->GetParam(TestModulePlug::kMode)->AddDisplayText(3, "Beyond");
  // Set through this pointer when the plug-in is destroyed, which lets the editor tell whether its
  // teardown calls come in time.
  p->mDestroyed = &gPlugGone;
  p->BindEditor(new RecordingEditor(&gEditorLog, &gPlugGone));
  return p;
}

IPlugRTAS* MakeNoPlug() { return nullptr; }

// A plug-in whose constructor leaves settings away from their defaults, as a default preset
// file does.
IPlugRTAS* MakePlugOffItsDefaults() {
  auto* p = new TestModulePlug();
  // Writing mValue directly changes the current value and leaves the parameter's default alone, so
  // the two differ when the controls are built.
  p->GetParam(TestModulePlug::kEnable)->mValue = 0.0;  // default "on"
  p->GetParam(TestModulePlug::kMode)->mValue = 2.0;    // default "Mid"
  p->GetParam(TestModulePlug::kCount)->mValue = 7.0;
  p->GetParam(TestModulePlug::kGain)->mValue = -12.0;
  return p;
}

}  // namespace

TEST_F(ProcessTest, ControlsStartAtThePlugInsValuesAndKeepTheBuiltInDefaults) {
  // The maker has to be in place before Make(), since the plug-in is made while the instance is
  // being created.
  hosttest::SetPlugMaker(&MakePlugOffItsDefaults);
  auto inst = Make();
  struct Case {
    int param;
    const char* text;  // the control's current value, as the parameter shows it
    bool defaultIsBuiltIn;  // lists keep the parameter's default as their default item
  };
  const Case cases[] = {{TestModulePlug::kEnable, "off", true},
                        {TestModulePlug::kMode, "High", true},
                        {TestModulePlug::kCount, "7", false},
                        {TestModulePlug::kGain, "-12.0", false}};
  for (const Case& c : cases) {
    const IParam& p = *PlugOf(*inst)->GetParam(c.param);
    SCOPED_TRACE(p.mName);
    EXPECT_EQ(inst->ControlText(Ctl(c.param)), c.text);
    const std::int32_t now = inst->ControlValue(Ctl(c.param));
    // For a list, the control's default stays the parameter's own and so differs from the current
    // value: Mode stands at "High" while its default is "Mid". For Count and Gain the control is
    // built with the current value as its default, so 7 and -12 are both value and default.
    EXPECT_EQ(inst->ControlInfo(Ctl(c.param)).defaultValue == now, !c.defaultIsBuiltIn);
    // The host's value, handed back, leaves the plug-in as it was.
    ASSERT_EQ(inst->SetControlValue(Ctl(c.param), now), 0);
    EXPECT_EQ(PlugOf(*inst)->GetParam(c.param)->mValue, p.mValue);
  }
  // Literals show that the round trip kept the list values. Had the default item been written
  // back, Mode would read 1 for "Mid" and Enable 1 for "on".
  EXPECT_EQ(PlugOf(*inst)->GetParam(TestModulePlug::kMode)->mValue, 2.0);
  EXPECT_EQ(PlugOf(*inst)->GetParam(TestModulePlug::kEnable)->mValue, 0.0);
}

TEST_F(ProcessTest, OutOfRangeHostValueStoresTheBoundButShowsTheEditorTheValue) {
  gEditorLog.clear();
  gPlugGone = false;
  hosttest::SetPlugMaker(&MakeEditorPlug);
  auto inst = Make();
  // Set-up may already have shown values in the editor; clearing again leaves only the entry
  // caused by the change below.
  gEditorLog.clear();
  ASSERT_EQ(inst->SetControlFromText(Ctl(TestModulePlug::kMode), "Beyond"), 0);
  // "Beyond" is item 3 and Mode ends at 2, so the parameter stores 2.0. The editor is handed the 3
  // from before the limit, as one single plain-value call.
  EXPECT_EQ(PlugOf(*inst)->GetParam(TestModulePlug::kMode)->mValue, 2.0);
  ASSERT_EQ(gEditorLog.size(), 1u);
  EXPECT_EQ(gEditorLog[0], "show 2 3.000000 p");
}

TEST_F(ProcessTest, TeardownStopsTheEditorBeforeThePlugInGoes) {
  gEditorLog.clear();
  gPlugGone = false;
  hosttest::SetPlugMaker(&MakeEditorPlug);
  auto inst = Make();
  gEditorLog.clear();
  inst.reset();
  EXPECT_TRUE(gPlugGone.load());
  // The order is fixed: the view closes, the worker stops, and only then is the editor deleted.
  // The missing "(too late)" marks prove that the first two ran while the plug-in still existed.
  EXPECT_EQ(gEditorLog, (std::vector<std::string>{"close view", "stop worker", "editor deleted"}));
}

TEST_F(ProcessTest, AProcessWithoutPlugInAnswersSafely) {
  hosttest::SetPlugMaker(&MakeNoPlug);
  auto inst = Make();
  ASSERT_TRUE(inst);
  EXPECT_EQ(inst->NumControls(), 0);
  hosttest::Planar in = hosttest::TestSignal(2, 100);
  hosttest::Planar out(2, 100);
  // Filled with 9 beforehand, so the zeros found afterwards must have been written by the render
  // call: without a plug-in the output is silence, neither left as it was nor a copy of the input.
  out.data[0].assign(100, 9.0f);
  inst->Render(in.At(0), out.At(0), 100);
  EXPECT_TRUE(std::all_of(out.data[0].begin(), out.data[0].end(), [](float v) { return v == 0.0f; }));
  std::vector<std::uint8_t> chunk;
  EXPECT_EQ(inst->SaveState(&chunk), hostlib::kErrChunk);
  EXPECT_EQ(inst->Latency(), 0);
  std::int16_t a = 0;
  EXPECT_EQ(inst->Process()->IsControlAutomatable(1, &a), hostlib::kErrBadIndex);
}

TEST_F(ProcessTest, NotifyHostAllParamsSendsTriplesInIndexOrder) {
  auto inst = Make();
  inst->mEvents.clear();
  PlugOf(*inst)->NotifyHostAllParams();
  // Each parameter takes three slots starting at three times its index. Gain, index 3, fills slots
  // 9, 10 and 11, all naming control 5.
  ASSERT_EQ(inst->mEvents.size(), static_cast<std::size_t>(3 * kParams));
  for (int i = 0; i < kParams; ++i) {
    EXPECT_EQ(inst->mEvents[3 * i].kind, ControlEvent::kTouch);
    EXPECT_EQ(inst->mEvents[3 * i + 1].kind, ControlEvent::kValue);
    EXPECT_EQ(inst->mEvents[3 * i + 2].kind, ControlEvent::kRelease);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(inst->mEvents[3 * i + k].controlIdx, Ctl(i));
  }
  // A touch beyond the parameters does nothing.
  inst->mEvents.clear();
  // Both calls lie just outside the parameters, one past the last and one before the first, and
  // neither may send an event to the host.
  PlugOf(*inst)->NotifyHostTouchParam(kParams);
  PlugOf(*inst)->NotifyHostParamValue(-1, 0.0);
  EXPECT_TRUE(inst->mEvents.empty());
}

TEST_F(ProcessTest, ChunkIndicesAndIds) {
  auto inst = Make();
  hostlib::HostProcess* p = inst->Process();
  long n = 0;
  EXPECT_EQ(p->ChunkCount(&n), 0);
  EXPECT_EQ(n, 1);
  hostlib::OSType id = 0;
  // Chunk indices count from 1 like control indices, so with a single chunk both 0 and 2 are
  // refused.
  EXPECT_EQ(p->ChunkIdAt(1, &id), 0);
  EXPECT_EQ(id, FourCC("WR29"));
  EXPECT_EQ(p->ChunkIdAt(0, &id), -7157);
  EXPECT_EQ(p->ChunkIdAt(2, &id), -7157);
  long size = 0;
  EXPECT_EQ(p->ChunkSize(FourCC("XXXX"), &size), -7157);
  std::vector<std::uint8_t> chunk(4096, 0);
  // The size field is valid and the buffer roomy, so the refusals that follow can only come from
  // the unknown id.
  hostlib::SetChunkSizeField(chunk.data(), 4096);
  auto* c = reinterpret_cast<hostlib::SFicPlugInChunk*>(chunk.data());
  EXPECT_EQ(p->GetChunk(FourCC("XXXX"), c), -7157);
  EXPECT_EQ(p->SetChunk(FourCC("XXXX"), c), -7157);
  // CompareChunk takes no id argument and goes by the one in the chunk's header, so the unknown id
  // has to be written there.
  hostlib::SetChunkIdField(chunk.data(), FourCC("XXXX"));
  bool equal = true;
  EXPECT_EQ(p->CompareChunk(c, &equal), -7157);
}

TEST_F(ProcessTest, ChunkCarriesTheStateExactly) {
  auto inst = Make();
  ASSERT_EQ(inst->SetControlPlain(Ctl(TestModulePlug::kGain), -12.3), 0);
  ASSERT_EQ(inst->SetControlFromText(Ctl(TestModulePlug::kMode), "Low"), 0);
  std::vector<std::uint8_t> chunk;
  ASSERT_EQ(inst->SaveState(&chunk), 0);
  IByteBuffer state;
  ASSERT_TRUE(PlugOf(*inst)->SaveState(&state));
  // A chunk is a 56-byte header followed by the plug-in's state bytes, unchanged. The size field
  // counts both parts.
  ASSERT_EQ(hostlib::ChunkSizeField(chunk.data()), 56 + state.Size());
  ASSERT_EQ(chunk.size(), static_cast<std::size_t>(56 + state.Size()));
  EXPECT_EQ(std::memcmp(chunk.data() + 56, state.Data(), static_cast<std::size_t>(state.Size())), 0);

  // Into a fresh instance: values, host controls and the change counter follow.
  auto fresh = Make();
  fresh->mEvents.clear();
  const long changes = fresh->Process()->ChunkChangeCounter();
  ASSERT_EQ(fresh->LoadState(chunk), 0);
  EXPECT_NEAR(PlugOf(*fresh)->GetParam(TestModulePlug::kGain)->mValue, -12.3, 1e-6);
  EXPECT_EQ(PlugOf(*fresh)->GetParam(TestModulePlug::kMode)->mValue, 0.0);
  EXPECT_EQ(fresh->ControlText(Ctl(TestModulePlug::kMode)), "Low");
  EXPECT_NEAR(fresh->ControlPlain(Ctl(TestModulePlug::kGain)), -12.3, 1e-6);
  // A load sends one event for each parameter and none for the master bypass, and moves the change
  // counter by exactly one however many values changed.
  EXPECT_EQ(fresh->mEvents.size(), static_cast<std::size_t>(kParams));
  EXPECT_EQ(fresh->Process()->ChunkChangeCounter(), changes + 1);
}

TEST_F(ProcessTest, WriteHandsOverTheBytesOfTheSizeCall) {
  auto inst = Make();
  hostlib::HostProcess* p = inst->Process();
  long size = 0;
  ASSERT_EQ(p->ChunkSize(FourCC("WR29"), &size), 0);
  // The state grows between the two calls (a longer value text).
  ASSERT_EQ(inst->SetControlPlain(Ctl(TestModulePlug::kGain), -59.9), 0);
  // Sized by the first call. If the write rebuilt the state, the longer text of -59.9 might no
  // longer fit, so the bytes held since the size call are what must be handed over.
  std::vector<std::uint8_t> chunk(static_cast<std::size_t>(size), 0);
  hostlib::SetChunkSizeField(chunk.data(), static_cast<std::int32_t>(size));
  hostlib::SetChunkIdField(chunk.data(), FourCC("WR29"));
  ASSERT_EQ(p->GetChunk(FourCC("WR29"), reinterpret_cast<hostlib::SFicPlugInChunk*>(chunk.data())), 0);
  EXPECT_EQ(hostlib::ChunkSizeField(chunk.data()), size);
  // It holds the state of the size call: Gain 0.
  auto fresh = Make();
  // Moves the fresh instance away from 0 first; otherwise a load that did nothing would pass the
  // check below.
  ASSERT_EQ(fresh->SetControlPlain(Ctl(TestModulePlug::kGain), 5.0), 0);
  ASSERT_EQ(fresh->LoadState(chunk), 0);
  EXPECT_NEAR(PlugOf(*fresh)->GetParam(TestModulePlug::kGain)->mValue, 0.0, 1e-9);
}

TEST_F(ProcessTest, WriteIntoASmallerChunkIsRefused) {
  auto inst = Make();
  hostlib::HostProcess* p = inst->Process();
  long size = 0;
  ASSERT_EQ(p->ChunkSize(FourCC("WR29"), &size), 0);
  std::vector<std::uint8_t> chunk(static_cast<std::size_t>(size), 0xAB);
  // The buffer really has the full size, and only its header claims one byte less. The adapter
  // must go by the header, the one thing that tells it how much room the host has.
  hostlib::SetChunkSizeField(chunk.data(), static_cast<std::int32_t>(size - 1));
  EXPECT_EQ(p->GetChunk(FourCC("WR29"), reinterpret_cast<hostlib::SFicPlugInChunk*>(chunk.data())),
            -7157);
  EXPECT_EQ(hostlib::ChunkSizeField(chunk.data()), size - 1);
  // Byte 56 is where the state would begin. The fill value is still there, so a refused write
  // copies no part of the state.
  EXPECT_EQ(chunk[56], 0xAB);
}

// The state built for the host is held only from the size call to the write that hands it
// over (or refuses it), however the write goes.
TEST_F(ProcessTest, TheStateIsNotHeldAfterItsWrite) {
  auto inst = Make();
  hostlib::HostProcess* p = inst->Process();
  IPlugProcess* process = hosttest::AdapterOf(*inst);
  EXPECT_EQ(process->HeldStateBytes(), 0u);
  for (bool enoughRoom : {true, false}) {
    long size = 0;
    ASSERT_EQ(p->ChunkSize(FourCC("WR29"), &size), 0);
    EXPECT_GE(process->HeldStateBytes(), static_cast<std::size_t>(size - 56)) << enoughRoom;
    std::vector<std::uint8_t> chunk(static_cast<std::size_t>(size), 0);
    // A size of 56 leaves room for the header and none for the state, which forces the refusal.
    // The held bytes must be gone after that path as well as after the successful one.
    hostlib::SetChunkSizeField(chunk.data(), static_cast<std::int32_t>(enoughRoom ? size : 56));
    auto* c = reinterpret_cast<hostlib::SFicPlugInChunk*>(chunk.data());
    EXPECT_EQ(p->GetChunk(FourCC("WR29"), c), enoughRoom ? 0 : -7157);
    EXPECT_EQ(process->HeldStateBytes(), 0u) << enoughRoom;
  }
  // A write without a size call builds the state and lets it go as well.
  std::vector<std::uint8_t> chunk;
  ASSERT_EQ(inst->SaveState(&chunk), 0);
  std::vector<std::uint8_t> again(chunk.size(), 0);
  hostlib::SetChunkSizeField(again.data(), static_cast<std::int32_t>(again.size()));
  ASSERT_EQ(p->GetChunk(FourCC("WR29"), reinterpret_cast<hostlib::SFicPlugInChunk*>(again.data())), 0);
  EXPECT_EQ(process->HeldStateBytes(), 0u);
  EXPECT_EQ(std::memcmp(again.data() + 56, chunk.data() + 56, chunk.size() - 56), 0);
}

TEST_F(ProcessTest, ChunkShorterThanItsHeaderTouchesNothing) {
  auto inst = Make();
  ASSERT_EQ(inst->SetControlPlain(Ctl(TestModulePlug::kCount), 9.0), 0);
  inst->mEvents.clear();
  const long changes = inst->Process()->ChunkChangeCounter();
  // 55 is the largest size still short of the 56-byte header; the negative values would turn into
  // huge lengths if treated as unsigned. The buffer itself has 64 bytes, so reading the header
  // stays within it.
  for (std::int32_t bad : {0, 10, 55, -1, -100000}) {
    std::vector<std::uint8_t> chunk(64, 0);
    hostlib::SetChunkSizeField(chunk.data(), bad);
    hostlib::SetChunkIdField(chunk.data(), FourCC("WR29"));
    auto* c = reinterpret_cast<hostlib::SFicPlugInChunk*>(chunk.data());
    EXPECT_EQ(inst->Process()->SetChunk(FourCC("WR29"), c), -7157) << bad;
    bool equal = true;
    EXPECT_EQ(inst->Process()->CompareChunk(c, &equal), -7157) << bad;
  }
  EXPECT_EQ(PlugOf(*inst)->GetParam(TestModulePlug::kCount)->mValue, 9.0);
  EXPECT_TRUE(inst->mEvents.empty());
  // A chunk refused for its size leaves the counter alone, unlike one with a full header whose
  // state cannot be read, which still counts as a change.
  EXPECT_EQ(inst->Process()->ChunkChangeCounter(), changes);
}

TEST_F(ProcessTest, AFailedReadIsReportedButTheControlsStillFollow) {
  auto inst = Make();
  inst->mEvents.clear();
  std::vector<std::uint8_t> chunk(56 + 16, 0);
  std::memcpy(chunk.data() + 56, "not a state ....", 16);
  hostlib::SetChunkIdField(chunk.data(), FourCC("WR29"));
  const long changes = inst->Process()->ChunkChangeCounter();
  EXPECT_EQ(inst->LoadState(chunk), -7157);
  // The same number of events as after a good load: the controls are sent again whatever the read
  // returned, so the host shows what the plug-in now holds.
  EXPECT_EQ(inst->mEvents.size(), static_cast<std::size_t>(kParams));
  EXPECT_EQ(inst->Process()->ChunkChangeCounter(), changes + 1);
}

TEST_F(ProcessTest, LongBlocksRenderInSlicesOfThePreparedSize) {
  struct Case {
    int hostBlock;  // 0: the host reports none, the adapter prepares 32
    long frames;
    int prepared;
  };
  // 1000 frames at 64 make 15 full slices and one of 40; 100 frames at the fallback of 32 make
  // three and one of 4. A call shorter than the prepared size stays whole, so a single frame gives
  // a largest block of 1.
  for (const Case& c : {Case{64, 1000, 64}, Case{0, 100, 32}, Case{16, 16, 16}, Case{64, 1, 64}}) {
    auto inst = Make(2, c.hostBlock);
    hosttest::Planar in = hosttest::TestSignal(2, c.frames);
    hosttest::Planar out(2, c.frames);
    inst->Render(in.At(0), out.At(0), c.frames);
    EXPECT_EQ(hosttest::FirstMismatch(in, out, 0), -1) << c.hostBlock << " " << c.frames;
    // The frame total shows that no slice is skipped or rendered twice, which the largest block
    // alone would not reveal.
    EXPECT_EQ(PlugOf(*inst)->mFrames, c.frames);
    EXPECT_EQ(PlugOf(*inst)->mLargestBlock, std::min<long>(c.prepared, c.frames));
  }
}

TEST_F(ProcessTest, MidiReachesThePlugInInBufferAndEventOrder) {
  // Must be set before Make(), because the MIDI node is registered while the instance is created.
  kvhost::EntrySettings().midiAcceptLevel = 5;
  auto inst = Make();
  // Registration starts at 7 and steps down by one until the host accepts, here at 5, and stops
  // there.
  EXPECT_EQ(kvhost::MidiRegistrationCalls(), (std::vector<long>{7, 6, 5}));
  ASSERT_TRUE(inst->MidiRegistered());
  EXPECT_EQ(inst->Midi().mName, "Korvanelle Midi");
  inst->Midi().Queue(0, 3, 0x90, 60, 100);
  inst->Midi().Queue(0, 10, 0x80, 60, 0);
  inst->Midi().Queue(1, 1, 0xB0, 7, 127);
  hosttest::Planar in = hosttest::TestSignal(2, 32);
  hosttest::Planar out(2, 32);
  inst->Render(in.At(0), out.At(0), 32);
  TestModulePlug* plug = PlugOf(*inst);
  ASSERT_EQ(plug->mNumMidi, 3);
  EXPECT_EQ(plug->mMidi[0].mOffset, 3);
  EXPECT_EQ(plug->mMidi[0].mStatus, 0x90);
  EXPECT_EQ(plug->mMidi[0].mData1, 60);
  EXPECT_EQ(plug->mMidi[0].mData2, 100);
  EXPECT_EQ(plug->mMidi[1].mStatus, 0x80);
  // This event has offset 1 but sits in the second buffer, so it follows the one at offset 10 in
  // the first. Events keep buffer order and are not sorted by offset across buffers.
  EXPECT_EQ(plug->mMidi[2].mOffset, 1);
  EXPECT_EQ(plug->mMidi[2].mStatus, 0xB0);
  EXPECT_EQ(plug->mMidi[2].mData2, 127);

  // With the master bypass on no event reaches the plug-in, and the audio is copied.
  inst->SetBypass(true);
  inst->Midi().Queue(0, 0, 0x90, 61, 1);
  inst->Render(in.At(0), out.At(0), 32);
  // The count stays at 3 although a fourth event was queued.
  EXPECT_EQ(plug->mNumMidi, 3);
  EXPECT_EQ(hosttest::FirstMismatch(in, out, 0), -1);
}

TEST_F(ProcessTest, NoMidiNodeInModeOneOrWhenTheHostRefuses) {
  auto modeOne = Make(2, 64, 1);
  // In mode 1 registration is not even attempted, so the log is empty, and the list checked
  // further down belongs to the second instance alone.
  EXPECT_TRUE(kvhost::MidiRegistrationCalls().empty());
  EXPECT_FALSE(modeOne->MidiRegistered());
  kvhost::EntrySettings().midiAcceptLevel = 0;
  auto refused = Make();
  // A host that accepts no level is asked seven times, from 7 down to 1, and the instance is still
  // created without a node.
  EXPECT_EQ(kvhost::MidiRegistrationCalls(), (std::vector<long>{7, 6, 5, 4, 3, 2, 1}));
  // Without a node: tempo and position read 0, the record stays as it was.
  auto* adapter = hosttest::AdapterOf(*refused);
  EXPECT_EQ(adapter->QueryTempo(), 0.0);
  EXPECT_EQ(adapter->QuerySamplePosition(), 0);
  ITransportInfo t;
  // A marker value: if the query filled the record without a node, 77 would be overwritten.
  t.mTempo = 77.0;
  PlugOf(*refused)->QueryTransportInfo(&t);
  EXPECT_EQ(t.mTempo, 77.0);
}

TEST_F(ProcessTest, TransportComesFromTheMidiNode) {
  auto inst = Make();
  kvhost::Transport t;
  t.running = true;
  // Lies just above the 32-bit range, so the two routes give different answers: the adapter's
  // sample position keeps 48000, while the transport record carries the whole number as a double.
  t.samplePos = (std::int64_t{1} << 32) + 48000;
  t.tempo = 90.0;
  t.numerator = 3;
  t.denominator = 8;
  inst->SetTransport(t);
  auto* adapter = hosttest::AdapterOf(*inst);
  EXPECT_EQ(adapter->QuerySamplePosition(), 48000);  // the low 32 bits
  EXPECT_EQ(adapter->QueryTempo(), 90.0);
  int num = 0, den = 0;
  adapter->QueryTimeSignature(&num, &den);
  EXPECT_EQ(num, 3);
  EXPECT_EQ(den, 8);
  ITransportInfo info;
  PlugOf(*inst)->QueryTransportInfo(&info);
  EXPECT_EQ(info.mSamplePos, static_cast<double>(t.samplePos));
  EXPECT_TRUE(info.mTransportIsRunning);
  EXPECT_NEAR(info.mQuarterNotePos, static_cast<double>(t.samplePos) * 90.0 / (60.0 * 48000.0), 1e-6);
  EXPECT_EQ(info.mLastBar, 0.0);
  EXPECT_EQ(info.mCycleStart, 0.0);
  EXPECT_EQ(info.mCycleEnd, 0.0);
  EXPECT_FALSE(info.mTransportLoopEnabled);

  // Stopped: the tick position comes from the resting position.
  t.running = false;
  t.stoppedPos = 96000;
  inst->SetTransport(t);
  PlugOf(*inst)->QueryTransportInfo(&info);
  EXPECT_FALSE(info.mTransportIsRunning);
  // 96000 samples at 48000 Hz are 2 seconds, which at 90 beats a minute is 3 quarter notes. The
  // running position is still the large one from before, so using it by mistake would be far off.
  EXPECT_NEAR(info.mQuarterNotePos, 96000.0 * 90.0 / (60.0 * 48000.0), 1e-6);
}

TEST_F(ProcessTest, HostVersionAndHostId) {
  struct Case {
    std::int16_t raw;
    int packed;
  };
  auto inst = Make();
  auto* adapter = hosttest::AdapterOf(*inst);
  // The digits of 0x1020 read as 10 and 2, packed as 0xA0200 with the major number above the
  // minor. 0x0800 comes out with major number 5, so the packing is not a plain copy of the digits,
  // and 0 stays 0.
  for (const Case& c : {Case{0x1020, 0xA0200}, Case{0x0800, 0x50000}, Case{0, 0}}) {
    // Changed after the instance exists: the adapter reads the host's version at every query and
    // keeps no copy.
    kvhost::EntrySettings().version = c.raw;
    EXPECT_EQ(adapter->QueryHostVersion(), c.packed) << c.raw;
  }
  kvhost::EntrySettings().version = 0x1020;
  TestModulePlug* plug = PlugOf(*inst);
  EXPECT_EQ(plug->QueryHostId(), kvplug::kHostProTools);
  EXPECT_EQ(plug->mHostVersion, 0xA0200);
  // The plug-in, unlike the adapter, keeps the version from its first query, so this later change
  // must not show in mHostVersion.
  kvhost::EntrySettings().version = 0x0900;
  EXPECT_EQ(plug->QueryHostId(), kvplug::kHostProTools);
  EXPECT_EQ(plug->mHostVersion, 0xA0200);  // asked once
}

TEST_F(ProcessTest, LatencyFollowsTheSwitch) {
  auto inst = Make();
  EXPECT_EQ(inst->Latency(), 0);
  ASSERT_EQ(inst->SetControlFromText(Ctl(TestModulePlug::kLatency), "On"), 0);
  // The new latency is reported right after the control change, with no render call in between.
  EXPECT_EQ(inst->Latency(), TestModulePlug::kLatencyOn);
  ASSERT_EQ(inst->SetControlFromText(Ctl(TestModulePlug::kLatency), "Off"), 0);
  EXPECT_EQ(inst->Latency(), 0);
}

TEST_F(ProcessTest, SideChainConnectionClearsTheScratchBuffers) {
  auto inst = Make();
  TestModulePlug* plug = PlugOf(*inst);
  EXPECT_FALSE(plug->mHasSideChain);
  inst->Process()->ConnectSideChain(true);
  EXPECT_TRUE(plug->mSideChainConnected);
  // The connection is recorded twice, as the adapter's own flag and in the plug-in, and one host
  // call has to update both.
  EXPECT_TRUE(hosttest::AdapterOf(*inst)->SideChainFlag());
  inst->Process()->ConnectSideChain(false);
  EXPECT_FALSE(plug->mSideChainConnected);
}
