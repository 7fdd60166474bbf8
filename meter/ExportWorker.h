#pragma once
// ExportWorker: writes the measurement exports on a thread of its own, so that neither the
// audio thread nor the plug-in mutex ever waits for a file.
//
// A job is a snapshot: the history, the alert records and the export settings, taken under the
// plug-in mutex, plus the files to write. The history is either handed over whole (a swap, at a
// synchronised start while no reader keeps the meter's list) or kept as the meter's list was
// when the job was made (KeptHistory: whatever the list does meanwhile, the kept records stay
// as they were); the worker then copies them without the lock that guards the list, and lets
// the list go when the copy is done. The jobs live in a few slots made at set-up; a slot is
// claimed, filled and
// queued without a lock or an allocation (the audio thread does so at a synchronised start),
// and the worker writes the queued slots oldest first, empties their history (freeing its
// memory off the audio thread) and frees them. A request that finds every slot busy is refused
// and reported. The destructor writes every queued job before the thread ends: nothing queued
// is lost, nothing is written after it returns, no thread is left running.
//
// Failures (a file that could not be created or written, a folder that is no folder, a refused
// request) are kept as texts for the editor, which shows them at its next refresh.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <semaphore>
#include <string>
#include <thread>
#include <vector>

#include "history/KeptHistory.h"
#include "meter/MeasurementExport.h"

namespace kvexport {

enum class FileKind { kLog, kCsv };

// A file an automatic export wrote.
struct WrittenFile {
  FileKind kind = FileKind::kLog;
  std::string path;
};

struct ExportJob {
  explicit ExportJob(int historyCapacity);

  // Keeps the list's records as the job's history until the worker has copied them. Called
  // under the list's lock; allocates nothing for a list within the job's capacity.
  void CopyFrom(const HistoryList& list, std::recursive_mutex& lock);

  HistoryList history;
  // The records the job still has to copy: the meter's list as it was when the job was made,
  // kept for the job (also when the list empties, changes or takes other records meanwhile).
  KeptHistory source;
  bool sourceLost = false;  // the list could not be kept: the export fails
  AlertTrigger alerts[kNumAlerts] = {};
  ExportSettings settings;
  // Automatic: both files, named from the folder and the two clock readings, never replacing
  // a file. Otherwise one file of the given kind at the user's path, written as chosen.
  bool automatic = false;
  FileKind kind = FileKind::kLog;
  std::string folder;  // automatic; reserved at set-up, so filling it does not allocate
  std::time_t logTime = 0, csvTime = 0;
  std::string path;    // chosen path of a dialog export

  std::atomic<int> state{0};
  std::uint64_t ticket = 0;
};

class ExportWorker {
 public:
  // Writes one file of a job: kind and path (the final name for a dialog export; for an
  // automatic one the first name tried). Replaceable for tests (a slow writer).
  using Writer = std::function<WriteOutcome(const ExportJob& job, FileKind kind)>;

  static constexpr int kNumSlots = 4;
  // Records copied per hold of the list's lock: well under 0.1 ms of copying, so that the
  // audio thread's wait for the lock stays short during the longest export.
  static constexpr std::size_t kFolderCapacity = 4096;

  explicit ExportWorker(int historyCapacity);
  ~ExportWorker();
  ExportWorker(const ExportWorker&) = delete;
  ExportWorker& operator=(const ExportWorker&) = delete;

  // A free slot, claimed for filling; nullptr when all are busy. Lock-free, allocates nothing.
  ExportJob* Claim();
  // Queues a claimed slot for the worker. Lock-free, allocates nothing.
  void Submit(ExportJob* job);
  // Returns a claimed slot unused.
  void Release(ExportJob* job);

  // Blocks until every job queued so far is written (tests, tools).
  void WaitIdle();

  // Notes a failure for the editor (any thread but the audio thread).
  void AddFailure(std::string text);
  // The failures noted since the last call, oldest first.
  std::vector<std::string> TakeFailures();
  // The files the automatic exports wrote since the last call, oldest first.
  std::vector<WrittenFile> TakeWritten();

  void SetWriter(Writer writer);

 private:
  enum SlotState { kFree = 0, kFilling, kQueued, kWriting };
  void Run();
  ExportJob* NextQueued();
  // Copies the job's source range into its history; false (and the reason noted) when memory
  // ran out. The source is let go in every case.
  bool CopySource(ExportJob& job);
  void Write(ExportJob& job);

  std::vector<std::unique_ptr<ExportJob>> mSlots;
  std::atomic<std::uint64_t> mNextTicket{1};
  std::counting_semaphore<> mWake{0};
  std::atomic<bool> mStop{false};
  std::atomic<int> mOutstanding{0};  // claimed or queued or being written

  std::mutex mInfoLock;  // failures, files written and the writer; never taken by the audio thread
  std::vector<std::string> mFailures;
  std::vector<WrittenFile> mWritten;
  Writer mWriter;
  std::thread mThread;  // last: starts after every member it uses
};

// The writer of the worker: the automatic export creates its files exclusively (adding "-2",
// "-3", ... before the extension while a name exists) in a folder that must be one; a dialog
// export writes the chosen path. Every call of the C library is checked and a partial file is
// removed.
WriteOutcome WriteJobFile(const ExportJob& job, FileKind kind);

}  // namespace kvexport
