// The meter's block processing: the limiter's and the weighting filters' set-up, the tick
// periods, the host's transport, and the steps of one block (channels, pass-through or
// measurement, ticks, clock).
// Runs on the audio thread under the plug-in mutex: allocates nothing, calls no control.
#include <algorithm>

#include "dsp/ChannelRouting.h"
#include "framework/plug/IPlugBase.h"
#include "meter/Meter.h"

void Meter::ConfigureLimiter() {
  // The ceiling is also the output level: the limited signal keeps its level below it.
  PeakLimiterSettings settings;
  settings.ceilingDb = mPeakLimit;
  settings.outputLevelDb = mPeakLimit;
  settings.peakMode = static_cast<uint32_t>(mTruePeakMode);
  mPeakLimiter.Configure(settings);
}

void Meter::InitWeightingFilters() {
  for (auto& f : mWeightingFilters) {
    f.Init(static_cast<uint32_t>(mWFilterMode), mSampleRate, mWFilterLCFreq,
            static_cast<uint32_t>(mWFilterLCSlope), mWFilterHCFreq,
            static_cast<uint32_t>(mWFilterHCSlope));
  }
}

void Meter::ComputeTickPeriods() {
  mGUITick = TickCounter{TickPeriodSamples(mGUITickMs, mSampleRate), 0};
  mAutomationTick = TickCounter{TickPeriodSamples(mAutomationTickMs, mSampleRate), 0};
  mHistoryTick = TickCounter{TickPeriodSamples(mHistoryTickMs, mSampleRate), 0};
}

void Meter::SynchronisedStart() {
  // The export of the finished measurement runs here, before the new one starts.
  if (mAutoExportLogCSV != 0) {
    mAtSynchronisedStart = true;
    mAutoExportPending = true;
    RunAutoExport();
    mAtSynchronisedStart = false;
  }
  StartMeasurement(kStartOnSynchronisedStart);
}

void Meter::FollowTransport() {
  ITransportInfo info;
  info.mTempo = -1.0;
  info.mSamplePos = info.mQuarterNotePos = info.mLastBar = -1.0;
  info.mCycleStart = info.mCycleEnd = -1.0;
  info.mNumerator = 4;
  info.mDenominator = 4;
  info.mTransportIsRunning = false;
  mPlug.QueryTransportInfo(&info);
  if (info.mTempo == -1.0) {
    // A host that tells nothing of its transport counts as running.
    mTransportRunning = true;
  } else if (info.mTransportIsRunning) {
    const bool wasRunning = mTransportRunning;
    mTransportRunning = true;
    if (mSync && !wasRunning) SynchronisedStart();
  } else {
    mTransportRunning = false;
  }
  mTransportStarted = mTransportStarted || mTransportRunning;
  mMeasuring = mSync ? mTransportRunning : (mPlay != 0);
}

void Meter::PrepareBlockChannels(double** inputs, double** outputs, BlockChannels* ch) {
  int nIn = 0;
  for (int c = 0; c < mPlug.NInChannels(); ++c) nIn += mPlug.IsInputConnected(c) ? 1 : 0;
  int nOut = 0;
  for (int c = 0; c < mPlug.NOutChannels(); ++c) nOut += mPlug.IsOutputConnected(c) ? 1 : 0;
  const ChannelConfigRow* configRow = ChannelConfigRowAt(mChannelConfig);
  if (!configRow) configRow = ChannelConfigRowAt(0);
  ch->row = *configRow;
  for (int k = 0; k < std::min(nIn, kNumChannels); ++k) ch->in[k] = inputs ? inputs[k] : nullptr;
  for (int k = 0; k < std::min(nOut, kNumChannels); ++k)
    ch->out[k] = outputs ? outputs[k] : nullptr;
  for (int k = 0; k < kNumChannels; ++k) ch->nSelected += ch->row.channelEnabled[k] ? 1 : 0;
  for (int k = 0; k < kNumChannels; ++k) {
    if (ch->out[k]) ch->outIndex[ch->outCount++] = k;
  }
}

// Every frame reads all of its inputs before it writes an output, so that a host's buffers may
// be shared between inputs and outputs.
void Meter::PassFrames(const BlockChannels& ch, int nFrames) {
  for (int i = 0; i < nFrames; ++i) {
    double x[kNumChannels];
    for (int k = 0; k < kNumChannels; ++k) x[k] = ch.in[k] ? ch.in[k][i] : 0.0;
    for (int o = 0; o < ch.outCount; ++o) ch.out[ch.outIndex[o]][i] = x[ch.outIndex[o]];
  }
}

void Meter::MeasureFrames(const BlockChannels& ch, int nFrames) {
  // Per block: the measured channels, and the others, which pass through unchanged and take
  // no part in limiting, peaks or loudness.
  const ChannelList measured = ChannelList::Of(&ch.row);
  const bool limit = mEnableLimiter != 0;
  const double gain = mPreGainLinear;
  double* const silent = PassBuffer(kNumChannels);
  double* const unread = PassBuffer(kNumChannels + 1);
  // The limiter reads every slot it processes: those of the channels not measured stay silent.
  const double* limiterIn[kNumChannels];
  double* limiterOut[kNumChannels];
  for (int k = 0; k < kNumChannels; ++k) {
    limiterIn[k] = ch.row.channelEnabled[k] ? PassBuffer(k) : silent;
    limiterOut[k] = ch.row.channelEnabled[k] ? PassBuffer(k) : unread;
  }
  EngineBlock block;
  for (int n = 0; n < measured.count; ++n) {
    const int k = measured.index[n];
    block.peak[k] = PassBuffer(k);
    block.weighting[k] = &mWeightingFilters[k];
  }
  block.routing = RoutingWeightsRow(mWFilterMode, mChannelRouting);

  for (int done = 0; done < nFrames;) {
    const int m = nFrames - done < kFramesPerPass ? nFrames - done : kFramesPerPass;
    // All of the pass's inputs are read before any output is written, so that a host's
    // buffers may be shared between inputs and outputs: the measured channels with the
    // pre-gain, the others as they are (0 where no input is connected).
    for (int k = 0; k < kNumChannels; ++k) {
      const bool selected = ch.row.channelEnabled[k];
      if (!selected && !ch.out[k]) continue;  // neither measured nor passed on
      double* s = PassBuffer(k);
      const double* x = ch.in[k] ? ch.in[k] + done : nullptr;
      if (selected) {
        for (int i = 0; i < m; ++i) s[i] = (x ? x[i] : 0.0) * gain;
      } else {
        for (int i = 0; i < m; ++i) s[i] = x ? x[i] : 0.0;
      }
    }
    if (limit) mPeakLimiter.ProcessBlock(limiterIn, limiterOut, ch.nSelected, m);
    mLoudnessEngine->ProcessBlock(block, measured, m, mTruePeakMode, mMeasuring);
    for (int o = 0; o < ch.outCount; ++o) {
      const int k = ch.outIndex[o];
      std::copy(PassBuffer(k), PassBuffer(k) + m, ch.out[k] + done);
    }
    done += m;
  }
}

void Meter::RunBlockTicks(int nFrames) {
  if (HistoryTickDue(mHistoryTick, nFrames, mPlay != 0, mMeasuring, mHistory.Count() == 0)) {
    HistoryTickInput tick;
    tick.engine = mLoudnessEngine.get();
    tick.alerts = mAlerts;
    tick.history = &mHistory;
    tick.gateMode = mGateMode;
    tick.peakMode = mTruePeakMode;
    tick.timerMode = mTimerMode;
    tick.elapsed = mClock.Timer(mEngineSampleRate);
    tick.positionClock = mPositionClock;
    tick.host = &mPlug;
    tick.sampleRate = mEngineSampleRate;
    RunHistoryTick(tick);
  }
  if (mAutomationTick.Advance(nFrames) && mWriteAutomationData) mAutomationPending = true;
  if (mGUITick.Advance(nFrames)) mGUIUpdatePending = true;
}

void Meter::AdvanceClock(int nFrames) {
  if (mMeasuring) mClock.Advance(nFrames);
}

void Meter::ApplyLatencyRule() {
  mLatency = mEnableLimiter != 0 ? static_cast<int>(mPeakLimiter.GetLatency()) : 0;
}

void Meter::ProcessBlock(double** inputs, double** outputs, int nFrames) {
  BlockChannels channels;
  PrepareBlockChannels(inputs, outputs, &channels);
  FollowTransport();
  if (mPlay != 0) {
    MeasureFrames(channels, nFrames);
    if (mMeasuring && nFrames > 0) mMeasuredFrames += nFrames;
  } else {
    PassFrames(channels, nFrames);
  }
  RunBlockTicks(nFrames);
  AdvanceClock(nFrames);
}
