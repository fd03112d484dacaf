/*
 * Runs an operation under injected faults, works out from the calls that failed how the run had to
 * end, and checks that it ended so. RunRecorded gathers what the run did into a RunOutcome, Judge
 * classifies the failed calls in its log and folds them through Combine, and ExpectOutcome
 * compares the result with the run. The sweeps only choose which call fails; they rely on counts
 * that CountOperations took from an unharmed run of the same operation, and leave running and
 * checking to the callback.
 */
#include "tests/reliability/fault_sweep.h"

#include <gtest/gtest.h>

#include <sstream>

namespace reliability {

Expected Combine(const std::vector<Expected>& failures) {
  Expected outcome = Expected::Ignored();
  // The list must be in call order. Code(a), Ignored, Code(b) gives Code(b), while Code(a),
  // Throws(m) gives Throws(m) in spite of the earlier code. An empty list gives Ignored, so a run
  // without failures has to succeed.
  for (const Expected& failure : failures) {
    if (failure.kind == Expected::kException) return failure;
    if (failure.kind == Expected::kErrorCode) outcome = failure;
  }
  return outcome;
}

RunOutcome RunRecorded(engine::TBackupFile& bf, platform::testing::FaultyFileSystem& fs,
                       const std::function<bool()>& operation) {
  RunOutcome run;
  bf.SetOnError([&run](platform::TObject*, int32_t code, const std::string& message) {
    run.reports.emplace_back(code, message);
  });
  bf.SetOnProgress(
      [&run](platform::TObject*, const std::string& file, engine::TPercentage percent, bool&) {
        // Reaching 100 for a named file is not counted, only the event for the run as a whole.
        if (file.empty() && percent == 100) ++run.final_progress_events;
      });
  try {
    // When this throws, result keeps its false and the state below is still collected. An
    // exception not derived from std::exception passes through to the caller.
    run.result = operation();
  } catch (const std::exception& e) {
    run.threw = true;
    run.exception = e.what();
  }
  run.error = bf.Error();
  run.busy_after = bf.Busy();
  run.open_streams_after = fs.OpenStreams();
  run.calls = fs.Calls();
  return run;
}

Judgement Judge(const RunOutcome& run, const Classifier& classify) {
  Judgement judgement;
  std::vector<Expected> expected;
  for (size_t i = 0; i < run.calls.size(); ++i) {
    if (!run.calls[i].failed) continue;
    // The classifier gets the whole log and not just the failed call, so it can judge by what came
    // before, for example through Occurrence.
    expected.push_back(classify(run.calls, i));
    judgement.failures += Describe(run.calls[i]) + "; ";
  }
  judgement.outcome = Combine(expected);
  judgement.count = expected.size();
  return judgement;
}

void ExpectOutcome(const RunOutcome& run, const Expected& expected) {
  EXPECT_EQ(run.open_streams_after, 0) << "a stream was not released";
  EXPECT_FALSE(run.busy_after);
  switch (expected.kind) {
    case Expected::kException:
      EXPECT_TRUE(run.threw) << "expected the exception \"" << expected.message << "\"";
      EXPECT_EQ(run.exception, expected.message);
      EXPECT_TRUE(run.reports.empty());
      EXPECT_EQ(run.final_progress_events, 0);
      break;
    case Expected::kErrorCode:
      EXPECT_FALSE(run.threw) << run.exception;
      EXPECT_FALSE(run.result);
      EXPECT_EQ(run.error, expected.error);
      EXPECT_EQ(run.reports.size(), 1u);
      // The size check above does not end the function, so reading the first report of an empty
      // list has to be prevented here.
      if (!run.reports.empty()) {
        EXPECT_EQ(run.reports[0].first, engine::ToCode(expected.error));
        EXPECT_EQ(run.reports[0].second, engine::ErrorMessage(expected.error));
      }
      EXPECT_EQ(run.final_progress_events, 1);
      break;
    case Expected::kIgnored:
      EXPECT_FALSE(run.threw) << run.exception;
      EXPECT_TRUE(run.result);
      EXPECT_EQ(run.error, engine::BackupError::kNone);
      EXPECT_TRUE(run.reports.empty());
      EXPECT_EQ(run.final_progress_events, 1);
      break;
  }
}

// The count starts at 1 because calls[index] matches itself; index must be within calls. For read
// a, read b, read a, index 2 gives 2. Paths are compared as spelled.
int Occurrence(const std::vector<FsCall>& calls, size_t index) {
  int count = 0;
  for (size_t i = 0; i <= index; ++i) {
    if (calls[i].op == calls[index].op && calls[i].path == calls[index].path) ++count;
  }
  return count;
}

void SweepTally::Add(bool persist, const std::vector<FsCall>& calls) {
  bool first = true;
  for (const FsCall& call : calls) {
    if (!call.failed) continue;
    Row& row = rows_[static_cast<size_t>(call.op)];
    // A persisting run that fails a write, a delete and a write adds one run, one persisting run
    // and two faults to the write row, but only one fault to the delete row.
    if (first) {
      ++row.runs;
      if (persist) ++row.persisting_runs;
      first = false;
    }
    ++row.faults;
  }
}

std::string SweepTally::Summary(const std::string& title) const {
  std::ostringstream out;
  out << title << ": faults survived per kind\n";
  for (FsOp op : platform::testing::kAllFsOps) {
    const Row& row = rows_[static_cast<size_t>(op)];
    // A kind can have faults and no runs, when its failures only followed those of another kind,
    // and is still listed.
    if (row.runs == 0 && row.faults == 0) continue;
    out << "  " << platform::testing::FsOpName(op) << ": " << row.runs << " runs ("
        << row.persisting_runs << " persisting), " << row.faults << " faults\n";
  }
  return out.str();
}

std::string Describe(const FsCall& call) {
  std::ostringstream out;
  out << platform::testing::FsOpName(call.op) << " " << call.path;
  if (call.position >= 0) out << " at " << call.position;
  return out.str();
}

OpCounts CountOperations(const platform::testing::FaultyFileSystem& fs) {
  OpCounts counts{};
  for (FsOp op : platform::testing::kAllFsOps) counts[static_cast<size_t>(op)] = fs.Count(op);
  return counts;
}

void SweepEachOperation(const OpCounts& counts, const FailingRun& run_failing) {
  for (FsOp op : platform::testing::kAllFsOps) {
    // A count of 2 makes four runs: #1 once, #1 persisting, #2 once, #2 persisting. A kind the
    // unharmed run never used makes none.
    for (int64_t n = 1; n <= counts[static_cast<size_t>(op)]; ++n) {
      for (const bool persist : {false, true}) {
        SCOPED_TRACE(std::string(platform::testing::FsOpName(op)) + " #" + std::to_string(n) +
                     (persist ? ", persisting" : ", once"));
        run_failing({op}, n, persist);
        // HasFailure looks at the whole current test, so a failure from before the sweep also
        // stops it after its first run.
        if (testing::Test::HasFailure()) return;
      }
    }
  }
}

void SweepDiskFailingForGood(const OpCounts& counts, const FailingRun& run_failing) {
  const std::vector<FsOp> all(std::begin(platform::testing::kAllFsOps),
                              std::end(platform::testing::kAllFsOps));
  int64_t total = 0;
  for (int64_t count : counts) total += count;
  // One rule covers all kinds here, so n counts calls across them: 3 reads and 2 writes give n
  // from 1 to 5.
  for (int64_t n = 1; n <= total; ++n) {
    SCOPED_TRACE("every operation from #" + std::to_string(n));
    run_failing(all, n, true);
    if (testing::Test::HasFailure()) return;
  }
}

}  // namespace reliability
