/*
 * Writes log and CSV exports on one background thread from a fixed set of job slots. A slot's
 * state goes from free to filling (Claim), queued (Submit), writing (Run) and back to free
 * (Release); each move hands the job's other fields to one side, so they need no lock. Run takes
 * the oldest queued job, copies its kept records in CopySource and gives it to Write, which calls
 * the current writer, by default WriteJobFile. Outcomes wait under mInfoLock until they are taken.
 * A claimed slot must be submitted or released, or it stays busy.
 */
#include "meter/ExportWorker.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <cerrno>
#include <cstring>

namespace kvexport {

ExportJob::ExportJob(int historyCapacity) : history(historyCapacity), source(historyCapacity) {
  folder.reserve(ExportWorker::kFolderCapacity);
}

void ExportJob::CopyFrom(const HistoryList& list, std::recursive_mutex& lock) {
  sourceLost = !source.Take(list, lock);
}

ExportWorker::ExportWorker(int historyCapacity) : mWriter(WriteJobFile) {
  // The slots exist before the thread starts and the vector does not change afterwards, so Claim
  // and NextQueued walk it without a lock.
  for (int i = 0; i < kNumSlots; ++i) mSlots.push_back(std::make_unique<ExportJob>(historyCapacity));
  mThread = std::thread([this] { Run(); });
}

ExportWorker::~ExportWorker() {
  // The flag is set before the wake-up, so the pass it triggers sees the stop; join then waits
  // while Run empties the queue.
  mStop.store(true, std::memory_order_release);
  mWake.release();
  if (mThread.joinable()) mThread.join();
}

ExportJob* ExportWorker::Claim() {
  for (auto& slot : mSlots) {
    int expected = kFree;
    // A failed exchange overwrites expected, hence its reset for each slot. The acquire pairs with
    // the release store in Release, so the worker's clean-up is seen before the slot is filled
    // again.
    if (slot->state.compare_exchange_strong(expected, kFilling, std::memory_order_acquire)) {
      mOutstanding.fetch_add(1, std::memory_order_relaxed);
      return slot.get();
    }
  }
  return nullptr;
}

void ExportWorker::Submit(ExportJob* job) {
  if (!job) return;
  // The ticket must be in place before the state turns kQueued: that release store publishes it,
  // and the filled job, to NextQueued.
  job->ticket = mNextTicket.fetch_add(1, std::memory_order_relaxed);
  job->state.store(kQueued, std::memory_order_release);
  mWake.release();
}

void ExportWorker::Release(ExportJob* job) {
  if (!job) return;
  job->state.store(kFree, std::memory_order_release);
  // Only the drop from 1 to 0 wakes WaitIdle, which has no use for the counts between.
  if (mOutstanding.fetch_sub(1, std::memory_order_acq_rel) == 1) mOutstanding.notify_all();
}

ExportJob* ExportWorker::NextQueued() {
  ExportJob* oldest = nullptr;
  for (auto& slot : mSlots) {
    if (slot->state.load(std::memory_order_acquire) == kQueued &&
        (!oldest || slot->ticket < oldest->ticket))
      oldest = slot.get();
  }
  return oldest;
}

void ExportWorker::Run() {
  for (;;) {
    // One wake-up may drain several jobs, so a later one can find nothing queued and simply waits
    // again.
    mWake.acquire();
    // Every queued job is written, also after the stop request: the destructor waits for them.
    while (ExportJob* job = NextQueued()) {
      job->state.store(kWriting, std::memory_order_relaxed);
      if (CopySource(*job)) Write(*job);
      job->history.Clear();  // the snapshot's memory is freed here, not on the audio thread
      job->path.clear();
      Release(job);
    }
    if (mStop.load(std::memory_order_acquire)) return;
  }
}

// A job whose history was handed over whole has no kept source and passes straight through. When
// an append fails no file is written, and the records copied so far go when Run clears the
// history.
bool ExportWorker::CopySource(ExportJob& job) {
  KeptHistory& src = job.source;
  bool ok = !job.sourceLost;
  job.sourceLost = false;
  if (ok && src.Kept()) {
    // The kept records stay as they were whatever the meter does meanwhile, so the copy needs
    // no lock and keeps nobody waiting.
    const HistoryList::ReadView& view = src.View();
    for (int i = 0; ok && i < view.Count(); ++i) ok = job.history.Append(*view.At(i));
  }
  src.Release();
  if (!ok) {
    const char* what = job.automatic ? "The automatic export of the log and CSV files"
                       : job.kind == FileKind::kLog ? "The export of the log file"
                                                    : "The export of the CSV file";
    AddFailure(std::string(what) + " failed: " +
               (job.automatic ? std::string() : job.path + ": ") +
               "not enough memory for the snapshot");
  }
  return ok;
}

void ExportWorker::Write(ExportJob& job) {
  Writer writer;
  {
    // The writer is copied so that the lock is not held during file output; a replacement counts
    // from the next job on.
    std::lock_guard<std::mutex> lock(mInfoLock);
    writer = mWriter;
  }
  auto one = [&](FileKind kind) {
    const WriteOutcome r = writer(job, kind);
    if (r.ok) {
      if (job.automatic) {
        std::lock_guard<std::mutex> lock(mInfoLock);
        mWritten.push_back({kind, r.path});
      }
      return;
    }
    const char* what = kind == FileKind::kLog ? "log" : "CSV";
    std::string text = std::string(job.automatic ? "The automatic export" : "The export") +
                       " of the " + what + " file failed: " +
                       (r.path.empty() ? std::string() : r.path + ": ") + r.reason;
    AddFailure(std::move(text));
  };
  // The two files stand alone: a failed log does not keep the CSV from being tried.
  if (job.automatic) {
    one(FileKind::kLog);
    one(FileKind::kCsv);
  } else {
    one(job.kind);
  }
}

// Claimed slots count as outstanding too, so a thread holding one must submit or release it before
// it waits here.
void ExportWorker::WaitIdle() {
  for (int n = mOutstanding.load(std::memory_order_acquire); n != 0;
       n = mOutstanding.load(std::memory_order_acquire)) {
    mOutstanding.wait(n, std::memory_order_acquire);
  }
}

void ExportWorker::AddFailure(std::string text) {
  std::lock_guard<std::mutex> lock(mInfoLock);
  mFailures.push_back(std::move(text));
}

std::vector<WrittenFile> ExportWorker::TakeWritten() {
  std::lock_guard<std::mutex> lock(mInfoLock);
  std::vector<WrittenFile> out;
  // The swap empties the list under the same lock, so each entry is handed out once.
  out.swap(mWritten);
  return out;
}

std::vector<std::string> ExportWorker::TakeFailures() {
  std::lock_guard<std::mutex> lock(mInfoLock);
  std::vector<std::string> out;
  out.swap(mFailures);
  return out;
}

void ExportWorker::SetWriter(Writer writer) {
  std::lock_guard<std::mutex> lock(mInfoLock);
  // An empty function brings the default writer back.
  mWriter = writer ? std::move(writer) : Writer(WriteJobFile);
}

namespace {

// "%Y%m%d-%H%M%S" of a calendar time in local time.
std::string StampOf(std::time_t t) {
  std::tm local{};
  if (!localtime_r(&t, &local)) gmtime_r(&t, &local);
  return FormatTimeStamp(local);
}

// The automatic export's folder must be a folder other than the file-system root.
bool UsableFolder(const std::string& folder, std::string* reason) {
  // A path of slashes alone is the root and is refused like an empty one. stat follows links, so a
  // link to a folder passes.
  if (folder.empty() || folder.find_first_not_of('/') == std::string::npos) {
    *reason = "no export folder";
    return false;
  }
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) {
    *reason = std::strerror(errno);
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    *reason = std::strerror(ENOTDIR);
    return false;
  }
  return true;
}

}  // namespace

WriteOutcome WriteJobFile(const ExportJob& job, FileKind kind) {
  auto write = [&](std::FILE* f) {
    return kind == FileKind::kLog ? WriteLog(f, job.history, job.alerts, job.settings)
                                  : WriteCsv(f, job.history, job.settings);
  };
  if (!job.automatic) return WriteFileWith(job.path, false, write);

  const bool log = kind == FileKind::kLog;
  const std::string first = ExportFilePath(job.folder, log ? "Korvanelle-Log" : "Korvanelle-LMData",
                                           StampOf(log ? job.logTime : job.csvTime), "");
  const char* ext = log ? ".log" : ".csv";
  WriteOutcome r;
  // Set before the folder check, so that the failure text names the file that was meant.
  r.path = first + ext;
  if (!UsableFolder(job.folder, &r.reason)) return r;
  // A run that ends within the second of the previous one gets its own file.
  for (int n = 1; n <= 9999; ++n) {
    // The endings run .log, -2.log, -3.log. Only an existing name moves on to the next; success or
    // another error returns at once.
    const std::string path = n == 1 ? first + ext : first + "-" + std::to_string(n) + ext;
    r = WriteFileWith(path, true, write);
    if (!r.exists) return r;
  }
  r.reason = "every file name is taken";
  return r;
}

}  // namespace kvexport
