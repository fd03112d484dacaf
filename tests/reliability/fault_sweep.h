// What a whole run under injected faults must end in, and the checks that
// compare a run with it.
//
// A sweep first runs an operation unharmed and counts its file-system
// operations of each kind; then, for every kind and every n up to that
// count, it runs it again with the nth operation failing, once and then
// persisting. A test classifies each failed call by where it struck, as
// the writer or the reader is to handle a failure there; Combine turns the
// failures of one run into the outcome the run must have.
#ifndef VASTOR_TESTS_RELIABILITY_FAULT_SWEEP_H_
#define VASTOR_TESTS_RELIABILITY_FAULT_SWEEP_H_

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/backup_file.h"
#include "engine/error_code.h"
#include "platform/testing/faulty_file_system.h"

namespace reliability {

using platform::testing::FsCall;
using platform::testing::FsOp;

// What one failed call does to the run.
struct Expected {
  enum Kind { kIgnored, kErrorCode, kException };
  Kind kind = kIgnored;
  engine::BackupError error = engine::BackupError::kNone;  // kErrorCode: the error recorded
  std::string message;                                     // kException: its message

  static Expected Ignored() { return {}; }
  static Expected Code(engine::BackupError error) { return {kErrorCode, error, ""}; }
  static Expected Throws(std::string message) {
    return {kException, engine::BackupError::kNone, std::move(message)};
  }
};

// The outcome of a run: the first exception ends it; otherwise every failure
// that is not ignored is recorded, a later one overwriting the code of an
// earlier one, and reported once at the end; a run whose failures were all
// ignored succeeds.
Expected Combine(const std::vector<Expected>& failures);

// What a run of Backup or Restore did.
struct RunOutcome {
  bool result = false;
  bool threw = false;
  std::string exception;
  std::vector<std::pair<int32_t, std::string>> reports;  // OnError
  engine::BackupError error = engine::BackupError::kNone;
  int final_progress_events = 0;  // "" and 100
  bool busy_after = false;
  int open_streams_after = 0;
  std::vector<FsCall> calls;  // every counted call, the failed ones marked
};

// Runs operation (a Backup or Restore of bf), recording its reports and
// final progress events through bf's events and its failures through fs.
RunOutcome RunRecorded(engine::TBackupFile& bf, platform::testing::FaultyFileSystem& fs,
                       const std::function<bool()>& operation);

// The failed calls of a run, each classified, and the outcome they call for.
struct Judgement {
  Expected outcome;
  std::string failures;  // the failed calls described, for a trace
  size_t count = 0;      // how many calls failed
};
using Classifier = std::function<Expected(const std::vector<FsCall>& calls, size_t index)>;
Judgement Judge(const RunOutcome& run, const Classifier& classify);

// Checks a run against what its failures call for, and what every run must
// do: release every stream, clear Busy, and raise the last progress event
// and report once exactly when it did not leave by an exception.
void ExpectOutcome(const RunOutcome& run, const Expected& expected);

// How many calls up to and including calls[index] had its kind and path.
int Occurrence(const std::vector<FsCall>& calls, size_t index);

// Faults injected and survived, per kind.
class SweepTally {
 public:
  // A run with failed calls: a run of the kind of its first failure, and a
  // fault of each failed call's kind.
  void Add(bool persist, const std::vector<FsCall>& calls);
  // One line per kind: runs whose first failure was of that kind, and the
  // failures of that kind in all runs.
  std::string Summary(const std::string& title) const;

 private:
  struct Row {
    int runs = 0;
    int persisting_runs = 0;
    size_t faults = 0;
  };
  std::array<Row, platform::testing::kFsOpCount> rows_{};
};

// How many operations of each kind an unharmed run made.
using OpCounts = std::array<int64_t, platform::testing::kFsOpCount>;
OpCounts CountOperations(const platform::testing::FaultyFileSystem& fs);

// Makes a run with the nth operation of kinds failing (with persist, every
// later one of them too) and checks it.
using FailingRun = std::function<void(const std::vector<FsOp>& kinds, int64_t n, bool persist)>;
// Fails each counted operation in turn, once and persisting.
void SweepEachOperation(const OpCounts& counts, const FailingRun& run_failing);
// Fails every operation of every kind from the nth on, for each n: the disk
// is gone, and the wind-down meets failures of its own.
void SweepDiskFailingForGood(const OpCounts& counts, const FailingRun& run_failing);
// Both stop at the first run that fails its checks.

// Describes a failed call for a trace: kind, path, position.
std::string Describe(const FsCall& call);

}  // namespace reliability

#endif  // VASTOR_TESTS_RELIABILITY_FAULT_SWEEP_H_
