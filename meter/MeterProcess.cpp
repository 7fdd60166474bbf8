// The meter's block processing: the limiter's and the weighting filters' set-up, the tick
// periods, the host's transport, and the steps of one block (channels, pass-through or
// measurement, ticks, clock).
// Runs on the audio thread under the plug-in mutex: allocates nothing, calls no control.
#include <algorithm>

#include "dsp/ChannelRouting.h"
#include "meter/MeasurementSetup.h"
#include "meter/Meter.h"

void Meter::ConfigureLimiter() {
  mMeasurement.limiter.Configure(kvmeter::LimiterSettingsOf(mSettings));
  mMeasurement.limiter.Reset();
}

void Meter::InitWeightingFilters() {
  for (auto& f : mMeasurement.weighting) kvmeter::InitWeighting(f, mSampleRate, mSettings);
}

void Meter::ComputeTickPeriods() {
  // The editor's refresh at 60 Hz, the "OUT:" outputs every 50 ms, a history record every
  // 100 ms of audio.
  constexpr double kGUITickMs = 50.0 / 3.0;
  constexpr double kAutomationTickMs = 50.0;
  constexpr double kHistoryTickMs = 100.0;
  Measurement& m = mMeasurement;
  m.guiTick = TickCounter{TickPeriodSamples(kGUITickMs, mSampleRate), 0};
  m.automationTick = TickCounter{TickPeriodSamples(kAutomationTickMs, mSampleRate), 0};
  m.historyTick = TickCounter{TickPeriodSamples(kHistoryTickMs, mSampleRate), 0};
}

void Meter::SynchronisedStart() {
  // The export of the finished measurement runs here, before the new one starts.
  if (SettingInt(kAutoExportLogCSV) != 0) {
    mAtSynchronisedStart = true;
    mAutoExportPending = true;
    RunAutoExport();
    mAtSynchronisedStart = false;
  }
  StartMeasurement(kStartOnSynchronisedStart);
}

void Meter::FollowTransport() {
  const ITransportInfo info = mHost.Transport();
  const bool sync = SettingInt(kSync) != 0;
  if (info.mTempo == MeterHost::kTempoUnanswered) {
    // A host that tells nothing of its transport counts as running.
    mTransportRunning = true;
  } else if (info.mTransportIsRunning) {
    const bool wasRunning = mTransportRunning;
    mTransportRunning = true;
    if (sync && !wasRunning) SynchronisedStart();
  } else {
    mTransportRunning = false;
  }
  mTransportStarted = mTransportStarted || mTransportRunning;
  mMeasurement.measuring = sync ? mTransportRunning : (SettingInt(kPlay) != 0);
}

void Meter::PrepareBlockChannels(double** inputs, double** outputs, BlockChannels* ch) {
  const int nIn = mHost.ConnectedInputs();
  const int nOut = mHost.ConnectedOutputs();
  const ChannelConfigRow* configRow = ChannelConfigRowAt(SettingInt(kChannelConfig));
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
  Measurement& m = mMeasurement;
  const bool limit = SettingInt(kEnableLimiter) != 0;
  const int peakMode = SettingInt(kTruePeak_mode);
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
    block.weighting[k] = &m.weighting[k];
  }
  block.routing = RoutingWeightsRow(SettingInt(kWFilterMode), SettingInt(kChannelRouting));

  for (int done = 0; done < nFrames;) {
    const int n = nFrames - done < kFramesPerPass ? nFrames - done : kFramesPerPass;
    // All of the pass's inputs are read before any output is written, so that a host's
    // buffers may be shared between inputs and outputs: the measured channels with the
    // pre-gain, the others as they are (0 where no input is connected).
    for (int k = 0; k < kNumChannels; ++k) {
      const bool selected = ch.row.channelEnabled[k];
      if (!selected && !ch.out[k]) continue;  // neither measured nor passed on
      double* s = PassBuffer(k);
      const double* x = ch.in[k] ? ch.in[k] + done : nullptr;
      if (selected) {
        for (int i = 0; i < n; ++i) s[i] = (x ? x[i] : 0.0) * gain;
      } else {
        for (int i = 0; i < n; ++i) s[i] = x ? x[i] : 0.0;
      }
    }
    if (limit) m.limiter.ProcessBlock(limiterIn, limiterOut, ch.nSelected, n);
    m.engine->ProcessBlock(block, measured, n, peakMode, m.measuring);
    for (int o = 0; o < ch.outCount; ++o) {
      const int k = ch.outIndex[o];
      std::copy(PassBuffer(k), PassBuffer(k) + n, ch.out[k] + done);
    }
    done += n;
  }
}

void Meter::RunBlockTicks(int nFrames) {
  Measurement& m = mMeasurement;
  const bool play = SettingInt(kPlay) != 0;
  if (HistoryTickDue(m.historyTick, nFrames, play, m.measuring, m.history.Count() == 0)) {
    HistoryTickInput tick;
    tick.engine = m.engine.get();
    tick.alerts = m.alerts;
    tick.history = &m.history;
    tick.gateMode = SettingInt(kGate_mode);
    tick.peakMode = SettingInt(kTruePeak_mode);
    tick.timerMode = SettingInt(kTimer_mode);
    tick.elapsed = m.clock.Timer(m.engineSampleRate);
    tick.transport = &mHost;
    tick.sampleRate = m.engineSampleRate;
    RunHistoryTick(tick);
  }
  if (m.automationTick.Advance(nFrames) && SettingInt(kWriteAutomationData) != 0)
    mEditorRequests.Raise(EditorRequest::kWriteOutputs);
  if (m.guiTick.Advance(nFrames)) mEditorRequests.Raise(EditorRequest::kRefreshReadouts);
}

void Meter::UpdateLatency() {
  mLatency = SettingInt(kEnableLimiter) != 0 ? static_cast<int>(mMeasurement.limiter.GetLatency())
                                             : 0;
}

void Meter::ProcessBlock(double** inputs, double** outputs, int nFrames) {
  BlockChannels channels;
  PrepareBlockChannels(inputs, outputs, &channels);
  FollowTransport();
  if (SettingInt(kPlay) != 0) {
    MeasureFrames(channels, nFrames);
    if (mMeasurement.measuring && nFrames > 0) mMeasuredFrames += nFrames;
  } else {
    PassFrames(channels, nFrames);
  }
  RunBlockTicks(nFrames);
  ++mProcessedBlocks;
  // The measurement clock, by the block's frames, while measuring.
  if (mMeasurement.measuring) mMeasurement.clock.Advance(nFrames);
}
