// The validator battery, run against a plug-in module loaded as a shared library: every
// channel configuration at every sample rate with awkward block sizes, render before set-up
// and after a rate change, state round trips, bypass with latency compensation, and module
// loading failures.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "tests/framework/rtas/HostTestUtil.h"

using kvhost::HostInstance;

namespace {

constexpr double kRates[] = {32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0};
// The block length instances are prepared for. The tests render longer blocks as well, such as
// 131, 192 and 200 frames.
constexpr int kPrepared = 64;

// Creates an instance ready to render. A failure is recorded with the host's error text and the
// empty pointer is still returned, because the ASSERT macros only work in functions that return
// void.
std::unique_ptr<HostInstance> Place(kvhost::HostModule& m, int channels, double rate,
                                    int block = kPrepared) {
  kvhost::InstanceOptions o;
  o.numChannels = channels;
  o.sampleRate = rate;
  o.hostBlockSize = block;
  std::string error;
  auto inst = HostInstance::Create(m, o, &error);
  EXPECT_TRUE(inst) << error;
  return inst;
}

// Block lengths: one frame, odd, prime, longer than prepared, and random ones.
std::vector<long> AwkwardBlocks(unsigned seed) {
  // 2 * 64 + 3 gives 131, just over two prepared blocks. The fixed lengths come first and add up
  // to 219 frames, fewer than the signals used with this list, so they are rendered whatever the
  // seed.
  std::vector<long> blocks = {1, 7, 13, 2 * kPrepared + 3, kPrepared, 3};
  std::mt19937 rng(seed);
  // Both ends are included, so lengths run from 1 to 192 and 0 cannot occur. The same seed gives
  // the same list again, which keeps a failure repeatable.
  std::uniform_int_distribution<long> len(1, 3 * kPrepared);
  for (int i = 0; i < 20; ++i) blocks.push_back(len(rng));
  return blocks;
}

class ConfigRateTest : public ::testing::TestWithParam<std::tuple<int, double>> {};

}  // namespace

TEST_P(ConfigRateTest, PassesAudioThroughInAnyBlockSizes) {
  const auto [channels, rate] = GetParam();
  auto module = hosttest::OpenTestModule();
  ASSERT_TRUE(module);
  auto inst = Place(*module, channels, rate);
  ASSERT_TRUE(inst);
  ASSERT_EQ(inst->Type()->InputStem(), kvhost::StemForChannels(channels));
  const long frames = 1500;
  hosttest::Planar in = hosttest::TestSignal(channels, frames);
  hosttest::Planar out(channels, frames);
  // The seed differs by configuration, so each gets its own block sequence: 2 channels at 48000 Hz
  // seed it with 50000.
  hosttest::RenderInBlocks(*inst, in, out, AwkwardBlocks(static_cast<unsigned>(channels * 1000 + rate)));
  // The latency setting is left at its default, so the output must equal the input exactly from
  // the first frame on.
  EXPECT_EQ(hosttest::FirstMismatch(in, out, 0), -1);
}

// Range leaves out its upper end, so this runs 1 to 8 channels at seven rates, 56 tests in all.
INSTANTIATE_TEST_SUITE_P(AllConfigurations, ConfigRateTest,
                         ::testing::Combine(::testing::Range(1, 9), ::testing::ValuesIn(kRates)));

TEST(BatteryTest, NoEffectTypeForNineChannels) {
  auto module = hosttest::OpenTestModule();
  ASSERT_TRUE(module);
  kvhost::InstanceOptions o;
  o.numChannels = 9;
  std::string error;
  EXPECT_FALSE(HostInstance::Create(*module, o, &error));
  EXPECT_NE(error.find("9 channels"), std::string::npos);
}

TEST(BatteryTest, RendersBeforeSetUpAndAfterARateChange) {
  auto module = hosttest::OpenTestModule();
  ASSERT_TRUE(module);
  kvhost::InstanceOptions o;
  o.numChannels = 2;
  o.hostBlockSize = kPrepared;
  std::string error;
  auto inst = HostInstance::CreateUninitialized(*module, o, &error);
  ASSERT_TRUE(inst) << error;
  hosttest::Planar in = hosttest::TestSignal(2, 300);
  hosttest::Planar out(2, 300);
  // 64 + 200 + 36 is exactly the 300 frames, so each length is used once, and the middle block is
  // longer than the 64 frames announced.
  hosttest::RenderInBlocks(*inst, in, out, {kPrepared, 200, 36});
  EXPECT_EQ(hosttest::FirstMismatch(in, out, 0), -1);
  ASSERT_EQ(inst->Initialize(), 0);
  EXPECT_EQ(inst->NumControls(), 8);

  for (double rate : {96000.0, 44100.0}) {
    ASSERT_EQ(inst->SetSampleRate(rate), 0);
    // A new buffer starts at zero, so samples left from an earlier render cannot pass for this
    // one's.
    hosttest::Planar out2(2, 300);
    hosttest::RenderInBlocks(*inst, in, out2, {kPrepared * 3});
    EXPECT_EQ(hosttest::FirstMismatch(in, out2, 0), -1) << rate;
  }
  EXPECT_NE(inst->SetSampleRate(0.0), 0);
  // NaN needs its own case: it fails every ordered comparison, so a test such as rate <= 0 would
  // let it through.
  EXPECT_NE(inst->SetSampleRate(NAN), 0);
}

namespace {

// A random host value for every parameter control.
void Randomise(HostInstance& inst, std::mt19937& rng) {
  std::uniform_int_distribution<std::int32_t> value(0, hostlib::kControlMax);
  for (long c = 2; c <= inst.NumControls(); ++c) ASSERT_EQ(inst.SetControlValue(c, value(rng)), 0);
}

// Entry i holds control i + 2, which is why the failure messages add 2.
std::vector<double> Plains(const HostInstance& inst) {
  std::vector<double> v;
  for (long c = 2; c <= inst.NumControls(); ++c) v.push_back(inst.ControlPlain(c));
  return v;
}

}  // namespace

TEST(BatteryTest, StateRestoresEveryValueInTheSameAndInAFreshInstance) {
  auto module = hosttest::OpenTestModule();
  ASSERT_TRUE(module);
  // One generator, passed by reference, runs through all rounds, so every call to Randomise draws
  // new values while the test as a whole stays repeatable.
  std::mt19937 rng(1234);
  for (int round = 0; round < 5; ++round) {
    auto inst = Place(*module, 2, 48000.0);
    Randomise(*inst, rng);
    const std::vector<double> saved = Plains(*inst);
    std::vector<std::uint8_t> chunk;
    ASSERT_EQ(inst->SaveState(&chunk), 0);
    // Moves the values away from the saved ones, so that a match after loading has to come from
    // the chunk.
    Randomise(*inst, rng);
    ASSERT_EQ(inst->LoadState(chunk), 0);
    const std::vector<double> same = Plains(*inst);
    // Takes another channel count and rate than the saving instance had, to show that the state
    // depends on neither.
    auto fresh = Place(*module, 4, 96000.0);
    ASSERT_EQ(fresh->LoadState(chunk), 0);
    const std::vector<double> other = Plains(*fresh);
    ASSERT_EQ(same.size(), saved.size());
    for (std::size_t i = 0; i < saved.size(); ++i) {
      // The parameter text keeps six decimals.
      EXPECT_NEAR(same[i], saved[i], 1e-6) << "control " << i + 2;
      EXPECT_NEAR(other[i], saved[i], 1e-6) << "control " << i + 2;
    }
  }
}

TEST(BatteryTest, BypassMidStreamKeepsTheLatencyCompensatedSignal) {
  // The bypassed path delays by the reported latency, so both paths line up: the output is
  // the input delayed by the latency throughout, except for the first `latency` frames after
  // a switch back from bypass, while the plug-in's own delay (which the bypassed blocks did
  // not pass through) refills.
  auto module = hosttest::OpenTestModule();
  ASSERT_TRUE(module);
  for (int channels : {1, 2, 6, 8}) {
    auto inst = Place(*module, channels, 48000.0);
    const long latencyCtl = inst->FindControl("Latency");
    ASSERT_GT(latencyCtl, 0);
    ASSERT_EQ(inst->SetControlFromText(latencyCtl, "On"), 0);
    // Read after the control is switched on, since the latency is 0 while it is off.
    const long latency = inst->Latency();
    ASSERT_EQ(latency, 64);
    const long frames = 4000;
    hosttest::Planar in = hosttest::TestSignal(channels, frames);
    hosttest::Planar out(channels, frames);
    std::vector<bool> settling(static_cast<std::size_t>(frames), false);
    const std::vector<long> blocks = AwkwardBlocks(static_cast<unsigned>(channels));
    std::size_t b = 0;
    bool bypass = false;
    long bypassedFrames = 0;
    for (long done = 0; done < frames; ++b) {
      const long n = std::min(blocks[b % blocks.size()], frames - done);
      // Switches at blocks 0, 3, 6 and so on, into bypass first. Blocks 0 to 2 hold 1 + 7 + 13
      // frames, so block 3 switches back at frame 21 and frames 21 to 84 are marked as settling.
      if (b % 3 == 0) {
        bypass = !bypass;
        inst->SetBypass(bypass);
        if (!bypass)
          for (long f = done; f < std::min(frames, done + latency); ++f)
            settling[static_cast<std::size_t>(f)] = true;
      }
      if (bypass) bypassedFrames += n;
      // At re-aims the one pointer array of its buffer, so the result holds only until the next At
      // on that buffer.
      inst->Render(in.At(done), out.At(done), n);
      done += n;
    }
    // Guards against a block sequence that hardly bypasses, with which the comparison would pass
    // without testing much.
    ASSERT_GT(bypassedFrames, frames / 4);
    long mismatches = 0;
    for (int c = 0; c < channels; ++c)
      for (long f = 0; f < frames; ++f) {
        if (settling[static_cast<std::size_t>(f)]) continue;
        const float expected = f < latency ? 0.0f : in.data[static_cast<std::size_t>(c)][static_cast<std::size_t>(f - latency)];
        // Counted rather than checked per sample, so a broken path gives one failure line per
        // channel count instead of thousands.
        if (out.data[static_cast<std::size_t>(c)][static_cast<std::size_t>(f)] != expected) ++mismatches;
      }
    EXPECT_EQ(mismatches, 0) << channels;
  }
}

TEST(BatteryTest, ModuleLoadFailuresAreReported) {
  std::string error;
  EXPECT_FALSE(kvhost::HostModule::Open("/nonexistent/module.so", &error));
  EXPECT_NE(error.find("cannot load module"), std::string::npos);
  // A shared library without the module entry points.
  EXPECT_FALSE(kvhost::HostModule::Open("libm.so.6", &error));
  EXPECT_NE(error.find("NewMachOPlugIn"), std::string::npos) << error;
}

TEST(BatteryTest, TwoInstancesOfOneModuleAreIndependent) {
  auto module = hosttest::OpenTestModule();
  ASSERT_TRUE(module);
  auto a = Place(*module, 2, 48000.0);
  auto b = Place(*module, 2, 48000.0);
  ASSERT_EQ(a->SetControlFromText(a->FindControl("Latency"), "On"), 0);
  EXPECT_EQ(a->Latency(), 64);
  // b keeps its default, which shows that the setting belongs to the instance and not to the
  // module both share.
  EXPECT_EQ(b->Latency(), 0);
  hosttest::Planar in = hosttest::TestSignal(2, 500);
  hosttest::Planar outA(2, 500), outB(2, 500);
  hosttest::RenderInBlocks(*a, in, outA, {100});
  hosttest::RenderInBlocks(*b, in, outB, {100});
  EXPECT_EQ(hosttest::FirstMismatch(in, outA, 64), -1);
  EXPECT_EQ(hosttest::FirstMismatch(in, outB, 0), -1);
}
