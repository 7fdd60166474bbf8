// IPlugBase: construction, channel I/O, block path, bypass and latency, editor.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/support/FrameworkTestPlug.h"

namespace {

// Puts a plug-in object through what a host does with it: construction, channel set-up, binding
// buffers, running blocks and attaching an editor. Float inputs are copied into scratch buffers of
// doubles, a block is then either processed or bypassed, and the result goes out as float.
// AttachLikeHost sizes the scratch buffers and the delay line, so the block tests call it before
// they bind anything. A block needs both inputs and outputs bound before it runs.
constexpr const char* kMeterIO = "1-1 2-2 3-3 4-4 5-5 6-6 7-7 8-8";

TEST(PlugBase, Construction) {
  // The arguments are parameter count, channel text, preset count and latency in samples.
  TestPlug plug(5, kMeterIO, 3, 7);
  EXPECT_EQ(plug.NParams(), 5);
  ASSERT_EQ(plug.NPresets(), 3);
  EXPECT_STREQ(plug.PresetNameAt(0), "empty 0");
  EXPECT_STREQ(plug.PresetNameAt(2), "empty 2");
  // Preset slots exist from the start with placeholder names, but are marked as neither
  // initialized nor added.
  EXPECT_FALSE(plug.GetPreset(1)->mInitialized);
  EXPECT_FALSE(plug.GetPreset(1)->mAdded);
  EXPECT_EQ(plug.mEffectName, "TestEffect");
  EXPECT_EQ(plug.mHostLatency, 7);
  EXPECT_EQ(plug.mHostId, -1);
  EXPECT_EQ(plug.mAPI, 3);
  EXPECT_EQ(plug.mHostSampleRate, 44100.0);
  EXPECT_EQ(plug.mHostBlockSize, 0);
  EXPECT_EQ(plug.mCurrentPresetIdx, 0);
  EXPECT_FALSE(plug.mStateIsXML);
  EXPECT_EQ(plug.GetGUI(), nullptr);
}

struct IOCase {
  const char* text;
  std::vector<IOConfig> configs;
  int nIn, nOut;
};

TEST(PlugBase, ChannelIOText) {
  // A single blank separates pairs, and whatever cannot be read stays 0 instead of failing. In "2
  // -2" the second piece is read as nIn = -2; the totals are maxima, so the input count is still
  // 2.
  const IOCase table[] = {
      {kMeterIO, {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}}, 8, 8},
      {"2-2 1-4", {{2, 2}, {1, 4}}, 2, 4},            // maxima taken separately
      {"1-1 ", {{1, 1}, {0, 0}}, 1, 1},               // a trailing blank adds {0, 0}
      {"1-1  2-2", {{1, 1}, {2, 2}, {2, 2}}, 2, 2},   // two blanks read the next pair twice
      {"3", {{3, 0}}, 3, 0},                          // a lone number gives nIn only
      {"x-2", {{0, 0}}, 0, 0},                        // no match leaves zeros
      {"2 -2", {{2, 0}, {-2, 0}}, 2, 0},
      {"99999999999999-1", {{1024, 1}}, 1024, 1},     // no overflow: capped counts
  };
  for (const IOCase& c : table) {
    SCOPED_TRACE(c.text);
    TestPlug plug(0, c.text, 0);
    // Must stop the test on a mismatch, because the loop below indexes by the expected count.
    ASSERT_EQ(plug.mIOConfigs.size(), c.configs.size());
    for (std::size_t k = 0; k < c.configs.size(); ++k) {
      EXPECT_EQ(plug.mIOConfigs[k].nIn, c.configs[k].nIn);
      EXPECT_EQ(plug.mIOConfigs[k].nOut, c.configs[k].nOut);
    }
    EXPECT_EQ(plug.NInChannels(), c.nIn);
    EXPECT_EQ(plug.NOutChannels(), c.nOut);
  }
  // A null text means no pairs at all, where unreadable text still yields one.
  TestPlug none(0, nullptr, 0);
  EXPECT_TRUE(none.mIOConfigs.empty());
  EXPECT_EQ(none.NInChannels(), 0);
  EXPECT_EQ(none.NOutChannels(), 0);
}

TEST(PlugBase, Connections) {
  TestPlug plug(0, "4-4");
  EXPECT_FALSE(plug.IsInputConnected(0));
  plug.ConnectInputChannels(0, 100, true);  // cut at the channel count
  // The arguments are first channel and count, so this covers channels 2 and 3 and leaves 1
  // unconnected.
  plug.ConnectOutputChannels(2, 2, true);
  EXPECT_TRUE(plug.IsInputConnected(3));
  EXPECT_FALSE(plug.IsInputConnected(4));
  EXPECT_FALSE(plug.IsInputConnected(-1));
  EXPECT_FALSE(plug.IsOutputConnected(1));
  EXPECT_TRUE(plug.IsOutputConnected(2));
  EXPECT_TRUE(plug.IsOutputConnected(3));
  plug.ConnectInputChannels(1, 1, false);
  EXPECT_FALSE(plug.IsInputConnected(1));
}

// The plug-in as the host adapter sets it up: delay line, all channels connected, a block size.
void AttachLikeHost(TestPlug& plug, int blockSize, int latency) {
  plug.CreateLatencyDelayLine(plug.NInChannels(), plug.NOutChannels(), latency);
  plug.ConnectInputChannels(0, plug.NInChannels(), true);
  plug.ConnectOutputChannels(0, plug.NOutChannels(), true);
  // Gives the channels zeroed scratch buffers of this many samples, which is also the most a block
  // can carry.
  plug.ChangeBlockSize(blockSize);
}

TEST(PlugBase, DisconnectedInputTakesNoHostPointer) {
  TestPlug plug(0, "3-3");
  AttachLikeHost(plug, 4, 0);
  plug.ConnectInputChannels(1, 1, false);
  std::vector<float> a = {1, 2, 3, 4}, b = {5, 6, 7, 8};
  // Two pointers serve three channels, since the host passes none for a disconnected one. Taking
  // one per channel would read past the end of this array.
  float* in[] = {a.data(), b.data()};
  plug.BindInputBuffers(0, 3, in, 4);
  EXPECT_EQ(plug.mInputPtrs[0][3], 4.0);
  EXPECT_EQ(plug.mInputPtrs[2][0], 5.0);  // the second pointer feeds channel 2
  EXPECT_EQ(plug.mInputPtrs[1][0], 0.0);  // zeros after ChangeBlockSize
}

TEST(PlugBase, NormalBlockRunsProcessingAndConvertsToFloat) {
  TestPlug plug(0, "2-2");
  AttachLikeHost(plug, 8, 0);
  std::vector<float> l(8), r(8), ol(8, -9), orr(8, -9);
  for (int i = 0; i < 8; ++i) {
    l[i] = 0.125f * i;
    // Multiples of 0.125 are exact in binary but multiples of 0.1 are not, so this channel would
    // reveal any rounding on the way.
    r[i] = -0.1f * i;
  }
  float* in[] = {l.data(), r.data()};
  float* out[] = {ol.data(), orr.data()};
  plug.BindInputBuffers(0, 2, in, 8);
  plug.BindOutputBuffers(0, 2, out);
  plug.RunProcessBlockFloat(8);
  // float -> double -> float is bit-exact.
  EXPECT_EQ(std::memcmp(ol.data(), l.data(), 8 * sizeof(float)), 0);
  EXPECT_EQ(std::memcmp(orr.data(), r.data(), 8 * sizeof(float)), 0);
  EXPECT_EQ(plug.mOutputChannels[0].mDest, nullptr);  // null outside a block
}

TEST(PlugBase, BypassWithoutLatencyCopiesAndZeroes) {
  TestPlug plug(0, "4-6");
  AttachLikeHost(plug, 4, 0);
  std::vector<std::vector<float>> in(4, std::vector<float>(4)), out(6, std::vector<float>(4, 7.f));
  std::vector<float*> ip, op;
  for (int c = 0; c < 4; ++c) {
    // Every sample is different and nonzero, for example 24 for channel 2, frame 3, so a swapped
    // channel or frame would show.
    for (int f = 0; f < 4; ++f) in[c][f] = static_cast<float>(c * 10 + f + 1);
    ip.push_back(in[c].data());
  }
  for (auto& o : out) op.push_back(o.data());
  plug.BindInputBuffers(0, 4, ip.data(), 4);
  plug.BindOutputBuffers(0, 6, op.data());
  plug.mBypassed = true;
  plug.CopyInputsToOutputsFloat(4);
  for (int c = 0; c < 4; ++c) EXPECT_EQ(out[c], in[c]);
  // Outputs 4 and 5 have no matching input and must be silenced; the earlier fill of 7 proves that
  // they are written.
  for (int c = 4; c < 6; ++c) EXPECT_EQ(out[c], std::vector<float>(4, 0.f));
}

// Runs blocks of a ramp through the plug-in; the first `normal` blocks normally, the rest
// bypassed. Returns channel 0's output.
std::vector<float> RunRamp(TestPlug& plug, int blocks, int normal, int frames) {
  std::vector<float> all;
  int t = 0;
  for (int b = 0; b < blocks; ++b) {
    std::vector<float> in(frames), in2(frames), out(frames, -1.f), out2(frames, -1.f);
    for (int f = 0; f < frames; ++f) {
      // The counter runs on across blocks and starts at 1, so overall frame f carries f + 1, and 0
      // can only mean silence.
      in[f] = static_cast<float>(++t);
      // The negated second channel makes any mix-up between channels visible in channel 0.
      in2[f] = -in[f];
    }
    float* ip[] = {in.data(), in2.data()};
    float* op[] = {out.data(), out2.data()};
    plug.BindInputBuffers(0, 2, ip, frames);
    plug.BindOutputBuffers(0, 2, op);
    // The flag alone does not choose the path here: each branch sets it and also calls the
    // matching block method.
    if (b < normal) {
      plug.mBypassed = false;
      plug.RunProcessBlockFloat(frames);
    } else {
      plug.mBypassed = true;
      plug.CopyInputsToOutputsFloat(frames);
    }
    all.insert(all.end(), out.begin(), out.end());
  }
  return all;
}

TEST(PlugBase, BypassWithLatencyDelaysTheInput) {
  TestPlug plug(0, "2-2");
  AttachLikeHost(plug, 32, 0);
  // 64 frames are two blocks of 32, so the delay line has to carry samples from one block to the
  // next.
  plug.SetLatencySamples(64);
  const std::vector<float> out = RunRamp(plug, 6, 0, 32);
  for (int f = 0; f < 64; ++f) EXPECT_EQ(out[f], 0.f) << f;  // the first 64 frames are silent
  // Frame 64 shows input frame 0, whose value is 1 = 64 - 63.
  for (int f = 64; f < 192; ++f) EXPECT_EQ(out[f], static_cast<float>(f - 63)) << f;
}

TEST(PlugBase, LatencyDelayContinuesAcrossSwitchIntoBypass) {
  TestPlug plug(0, "2-2");
  AttachLikeHost(plug, 32, 0);
  plug.SetLatencySamples(64);
  // Three normal blocks (the normal path feeds the delay line), then three bypassed.
  const std::vector<float> out = RunRamp(plug, 6, 3, 32);
  // The normal path adds no delay of its own here, so its frames come out at once as f + 1.
  for (int f = 0; f < 96; ++f) EXPECT_EQ(out[f], static_cast<float>(f + 1)) << f;
  // After the switch the outputs continue the delayed signal: frame f shows input f - 64.
  for (int f = 96; f < 192; ++f) EXPECT_EQ(out[f], static_cast<float>(f - 63)) << f;
}

TEST(PlugBase, SetLatencyZeroesTheDelayLine) {
  TestPlug plug(0, "2-2");
  AttachLikeHost(plug, 16, 8);
  // Fills the delay line so that there is something to clear. The same length is then set again,
  // which shows that clearing does not depend on a change of length.
  RunRamp(plug, 2, 0, 16);
  plug.SetLatencySamples(8);
  const std::vector<float> out = RunRamp(plug, 1, 0, 16);
  for (int f = 0; f < 8; ++f) EXPECT_EQ(out[f], 0.f);
  EXPECT_EQ(plug.mLatencyDelay->mLength, 8);
  plug.SetLatencySamples(0);
  EXPECT_EQ(plug.mHostLatency, 0);
  // With latency 0 the delay object still exists but holds no samples.
  EXPECT_FALSE(plug.mLatencyDelay->HoldsSamples());
}

TEST(PlugBase, ChangeBlockSizeWithSameSizeKeepsSamples) {
  TestPlug plug(0, "1-1");
  AttachLikeHost(plug, 4, 0);
  std::vector<float> a = {1, 2, 3, 4};
  float* in[] = {a.data()};
  plug.BindInputBuffers(0, 1, in, 4);
  // Setting the same size again must not disturb samples already bound; only a new size replaces
  // the buffers with zeros.
  plug.ChangeBlockSize(4);
  EXPECT_EQ(plug.mInputPtrs[0][2], 3.0);
  plug.ChangeBlockSize(8);
  EXPECT_EQ(plug.mInputPtrs[0][2], 0.0);
  EXPECT_EQ(plug.mInputChannels[0].mScratchBuf.size(), 8u);
  plug.BindInputBuffers(0, 1, in, 4);
  // Zeroes the samples without a change of size.
  plug.ClearScratchBuffers();
  EXPECT_EQ(plug.mInputPtrs[0][0], 0.0);
}

TEST(PlugBase, FramesBeyondTheBlockSizeAreCut) {
  TestPlug plug(0, "1-1");
  AttachLikeHost(plug, 4, 0);
  std::vector<float> a(100, 1.f), o(100, -1.f);
  float* in[] = {a.data()};
  float* out[] = {o.data()};
  plug.BindInputBuffers(0, 1, in, 100);
  plug.BindOutputBuffers(0, 1, out);
  // The block size is 4, so frames 0 to 3 are written and o[4] keeps its fill of -1.
  plug.RunProcessBlockFloat(100);
  EXPECT_EQ(o[3], 1.f);
  EXPECT_EQ(o[4], -1.f);
}

TEST(PlugBase, BindEditorShowsEveryParameter) {
  TestPlug plug(3);
  plug.GetParam(1)->SetupDouble("G", 5.0, 0.0, 10.0, 0.1);
  // A null editor is accepted and leaves none bound.
  plug.BindEditor(nullptr);
  EXPECT_EQ(plug.GetGUI(), nullptr);
  bool deleted = false;
  // The plug-in takes ownership, so the test does not delete the editor itself; the flag reports
  // when that happens.
  auto* editor = new FakeEditor(&deleted);
  plug.BindEditor(editor);
  EXPECT_EQ(plug.GetGUI(), editor);
  EXPECT_EQ(editor->mDrawBitmapsCalls, 1);
  ASSERT_EQ(editor->mCalls.size(), 3u);
  EXPECT_EQ(editor->mCalls[1].paramIdx, 1);
  // Binding sends normalized values: 5 in 0..10 is 0.5. RefreshParamControls below sends the plain
  // 5.0.
  EXPECT_DOUBLE_EQ(editor->mCalls[1].value, 0.5);
  EXPECT_TRUE(editor->mCalls[1].isNormalized);
  // Emptied so that the next count covers the refresh alone.
  editor->mCalls.clear();
  plug.RefreshParamControls();
  ASSERT_EQ(editor->mCalls.size(), 3u);
  EXPECT_EQ(editor->mCalls[1].value, 5.0);  // plain values
  EXPECT_FALSE(editor->mCalls[1].isNormalized);
  // A second editor replaces (and deletes) the first.
  plug.BindEditor(new FakeEditor());
  EXPECT_TRUE(deleted);
}

TEST(PlugBase, EditorIsDeletedWithThePlugin) {
  bool deleted = false;
  {
    // The inner scope ends the plug-in's life before the flag is checked.
    TestPlug plug(1);
    plug.BindEditor(new FakeEditor(&deleted));
  }
  EXPECT_TRUE(deleted);
}

TEST(PlugBase, MutexIsRecursive) {
  TestPlug plug(2);
  // This thread already holds the lock when SetParameterFromGUI asks for it; with a plain
  // std::mutex that would be undefined and usually hang.
  std::lock_guard<std::recursive_mutex> outer(plug.mPlugLock);
  plug.SetParameterFromGUI(0, 1.0);  // takes the mutex again, and so does HandleParamChange
  EXPECT_EQ(plug.mChanged, std::vector<int>{0});
}

}  // namespace
