#include "tools/host/HostRender.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/hostdriver/HostDriver.h"
#include "tools/common/Progress.h"
#include "tools/host/BounceAlignment.h"
#include "tools/host/PluginExports.h"

namespace kvhost {

namespace {

// What the plug-in says of its measurement after each block: a start of the measurement after
// the first frame means the readings cover the audio from there on only (a start at frame 0
// still covers all of it), and frames of a block it did not measure are a stretch it left out.
class MeasurementWatch {
 public:
  MeasurementWatch(const HostOptions& o, HostInstance* inst, RunReport* report)
      : mOptions(o), mInst(inst), mReport(report) {
    mStarts = inst->Process()->MeasurementRestarts(&mReason);
    mMeasured = inst->Process()->MeasuredFrames(&mWhyNot);
    report->measuringKnown = mMeasured >= 0;
  }

  // After the audio up to frame `at`.
  void NoteRestarts(long long at) {
    const long now = mInst->Process()->MeasurementRestarts(&mReason);
    if (now == mStarts) return;
    if (at > 0) {
      mReport->restarts += now - mStarts;
      mReport->measuredFrom = at;
      mReport->restartReason = mReason ? mReason : "";
    }
    mStarts = now;
  }

  // After the block of n frames from frame `at`.
  void NoteMeasured(long long at, long n) {
    if (!mReport->measuringKnown) return;
    const long long now = mInst->Process()->MeasuredFrames(&mWhyNot);
    const long long missed = n - (now - mMeasured);
    mMeasured = now;
    if (missed <= 0) return;
    const char* why = mWhyNot && *mWhyNot ? mWhyNot
                      : mOptions.bypass   ? "the plug-in was bypassed"
                                          : "the plug-in did not measure";
    NoteUnmeasured(mReport, at + n - missed, at + n, why);
  }

 private:
  const HostOptions& mOptions;
  HostInstance* mInst;
  RunReport* mReport;
  const char* mReason = "";
  long mStarts = 0;
  const char* mWhyNot = "";
  long long mMeasured = 0;
};

class HostRender {
 public:
  HostRender(const HostOptions& o, const HostScript& script, HostAudioSource& in,
             HostInstance* inst, EditorWindows* windows, HostAudioSink& sink, RunReport* report)
      : mOptions(o),
        mIn(in),
        mInst(inst),
        mWindows(windows),
        mSink(sink),
        mReport(report),
        mChannels(static_cast<std::size_t>(in.Channels())),
        mOut(mChannels, std::vector<float>(static_cast<std::size_t>(o.block))),
        mIp(mChannels),
        mOp(mChannels),
        mRunner(script, in.Rate()),
        mProgress("kvhost", in.Rate(), in.Frames()) {
    for (std::size_t c = 0; c < mChannels; ++c) mOp[c] = mOut[c].data();
  }

  StepError Run() {
    mInst->PlayTransport();
    MeasurementWatch watch(mOptions, mInst, mReport);
    if (StepError failed = RenderInput(watch); !failed.empty()) return failed;
    mProgress.Clear();
    if (StepError failed = RenderTail(); !failed.empty()) return failed;
    // The exports the module writes on its own thread end first (the files it wrote are
    // named): a host's frames come in real time, which gives them that time, while these
    // follow the audio, however fast it renders; a failed one's alert then shows in the
    // frames below.
    TellWrittenFiles(mInst);
    // An open editor goes on ticking after the audio, as a host's does: a frame right after
    // the last block, and one with no audio since, at which the readouts show where the
    // measurement ended, as an editor opened after the audio shows it.
    for (int frame = 0; frame < 2; ++frame) {
      if (StepError failed = TickEditor(0, mIn.Rate(), mInst, mWindows); !failed.empty())
        return failed;
    }
    TellTheEnd();
    return {};
  }

 private:
  // The input's blocks, each cut where a script line is due.
  StepError RenderInput(MeasurementWatch& watch) {
    if (StepError failed = RunScriptLines(0); !failed.empty()) return failed;
    watch.NoteRestarts(0);
    for (;;) {
      long n = mOptions.block;
      const long long due = mRunner.NextFrame();
      if (due > mDone) n = static_cast<long>(std::min<long long>(n, due - mDone));
      n = mIn.Read(&mBlock, n);
      if (n < 0) return mIn.ReadError();
      if (n == 0) return {};
      for (std::size_t c = 0; c < mChannels; ++c) mIp[c] = mBlock[c].data();
      mInst->Render(mIp.data(), mOp.data(), n);
      // The host's idle on its main thread between two blocks, as a playing host calls it.
      mInst->Process()->Idle();
      // A start on the audio thread (the transport's) comes at the block's start.
      watch.NoteRestarts(mDone);
      watch.NoteMeasured(mDone, n);
      if (!mOptions.output.empty()) mBounce.NoteLatency(mInst->Latency(), mDone);
      if (StepError failed = KeepRendered(mBounce.Drop(n), n); !failed.empty()) return failed;
      if (StepError failed = TickEditor(n, mIn.Rate(), mInst, mWindows); !failed.empty())
        return failed;
      mDone += n;
      mProgress.Update(mDone);
      if (StepError failed = RunScriptLines(mDone); !failed.empty()) return failed;
      watch.NoteRestarts(mDone);
    }
  }

  // After the input, a bounce feeds the plug-in's latency in frames of silence, which bring
  // its last frames out into --out. The plug-in measures what it renders of them (the meter
  // meters its limited signal, as late as the output, so it takes in the input's last
  // frames); the report's lengths stay those of the input.
  StepError RenderTail() {
    Planar silence(mChannels, std::vector<float>(static_cast<std::size_t>(mOptions.block), 0.0f));
    for (std::size_t c = 0; c < mChannels; ++c) mIp[c] = silence[c].data();
    for (long left = mBounce.Tail(); left > 0;) {
      const long n = std::min<long>(left, mOptions.block);
      mInst->Render(mIp.data(), mOp.data(), n);
      mInst->Process()->Idle();
      if (StepError failed = KeepRendered(mBounce.Drop(n), n); !failed.empty()) return failed;
      if (StepError failed = TickEditor(n, mIn.Rate(), mInst, mWindows); !failed.empty())
        return failed;
      left -= n;
    }
    return {};
  }

  // The script's lines due once `rendered` frames are out; the plug-in may have resized its
  // editor on one of them.
  StepError RunScriptLines(long long rendered) {
    wsys::EditorSession* session = mWindows->session.get();
    std::string error;
    if (!mRunner.RunDue(rendered, mInst, session, &mWindows->dialogs, Note, &error))
      return "script " + mOptions.script + " " + error;
    if (session && !RenewEditorIfAsked(mInst, session, &mWindows->dispatchesSeen))
      return "the module's editor did not open again after a resize";
    return {};
  }

  // Frames [from, n) of a rendered block: into the output peak, and into --out when it is
  // written.
  StepError KeepRendered(long from, long n) {
    if (from >= n) return {};
    std::vector<float*> kept(mChannels);
    for (std::size_t c = 0; c < mChannels; ++c) {
      kept[c] = mOp[c] + from;
      for (long f = 0; f < n - from; ++f)
        mPeak = std::max(mPeak, std::fabs(static_cast<double>(kept[c][f])));
    }
    std::string error;
    if (!mOptions.output.empty() && !mSink.Write(kept, n - from, &error)) return error;
    return {};
  }

  // What the end of the audio tells (one warning line each) and the report's lengths.
  void TellTheEnd() {
    const double rate = mIn.Rate();
    for (const std::string& w : mIn.EndWarnings()) Warn(w);
    // --seconds beyond the file's end renders the file whole.
    if (mIn.Limit() > mDone) {
      char lengths[96];
      std::snprintf(lengths, sizeof lengths, "--seconds %g is longer than the %.1f s of ",
                    mOptions.seconds, static_cast<double>(mDone) / rate);
      Warn(lengths + mIn.Path() + ": all of it was rendered");
    }
    if (!mOptions.output.empty()) {
      const std::string shifted = mBounce.ChangeWarning(mOptions.output, rate);
      if (!shifted.empty()) Warn(shifted);
    }
    // A file shorter than its header said ends before some lines were due.
    for (const ScriptLine* line : mRunner.NotRun()) {
      char why[160];
      std::snprintf(why, sizeof why, "script line %d (at %g s) did not run: the audio ended at %g s",
                    line->lineNo, line->at, static_cast<double>(mDone) / rate);
      Warn(why);
    }
    // A script's restore stands in place of --load-state's.
    if (const RestoredHistory* restored = mRunner.Restored()) mReport->restored = *restored;
    mReport->frames = mDone;
    if (mIn.StoppedAtLimit()) {
      mReport->limitSeconds = mOptions.seconds;
      mReport->fileFrames = mIn.LengthKnown() ? mIn.FileFrames() : -1;
    }
    mReport->outputPeak = mPeak;
  }

  const HostOptions& mOptions;
  HostAudioSource& mIn;
  HostInstance* mInst;
  EditorWindows* mWindows;
  HostAudioSink& mSink;
  RunReport* mReport;
  const std::size_t mChannels;
  Planar mBlock;
  Planar mOut;
  std::vector<float*> mIp, mOp;
  ScriptRunner mRunner;
  kvtool::Progress mProgress;
  BounceAlignment mBounce;
  long long mDone = 0;
  double mPeak = 0.0;
};

}  // namespace

StepError RenderAudio(const HostOptions& o, const HostScript& script, HostAudioSource& in,
                      HostInstance* inst, EditorWindows* windows, HostAudioSink& sink,
                      RunReport* report) {
  return HostRender(o, script, in, inst, windows, sink, report).Run();
}

}  // namespace kvhost
