// A whole Restore of an archive of three volumes (with the file-ID list)
// under every injected file-system failure it can meet: once restoring
// everything, once passing over the file that spans the volumes; with one
// thread and with three. Whatever fails, every restored file that exists is
// whole, and no temporary file is left unless removing it failed too.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <set>
#include <tuple>

#include "engine/backup_file.h"
#include "platform/paths.h"
#include "tests/reliability/fault_sweep.h"
#include "tests/reliability/source_tree.h"

namespace reliability {
namespace {

using engine::BackupError;
using platform::testing::FaultRule;
using platform::testing::FaultyFileSystem;

enum class Variant { kRestoreAll, kSkipSpanning };

constexpr char kArchive[] = "A:\\Vastor.bck";
constexpr char kTarget[] = "C:\\Out";
// The header: title length, "Vastor", TotalSize, FileCount.
constexpr int64_t kHeaderSize = 4 + 6 + 4 + 4;
constexpr char kSpanning[] = "C:\\Data\\b.db";

bool IsVolume(const std::string& path) { return path.starts_with("A:\\"); }

// True when a directory creation that did not fail, before calls[index],
// made the directory calls[index] asks for.
bool DirectoryMadeBefore(const std::vector<FsCall>& calls, size_t index) {
  const std::string& wanted = calls[index].path;
  for (size_t i = 0; i < index; ++i) {
    const FsCall& call = calls[i];
    if (call.op != FsOp::kCreateDir || call.failed) continue;
    if (call.path == wanted || call.path.starts_with(wanted + "\\")) return true;
  }
  return false;
}

// True when a write to a target failed after calls[index]: with threads,
// the chunk read there was read ahead of a chunk whose write failed, and the
// run ends with that write before it takes the chunk read.
bool TargetWriteFailedAfter(const std::vector<FsCall>& calls, size_t index) {
  return std::any_of(calls.begin() + static_cast<std::ptrdiff_t>(index) + 1, calls.end(),
                     [](const FsCall& call) {
                       return call.failed && call.op == FsOp::kWrite && !IsVolume(call.path);
                     });
}

// True when a write to a target failed before calls[index]: the run ends
// with that failure, and the way back to the first chunk not taken (a seek)
// is part of its wind-down.
bool TargetWriteFailedBefore(const std::vector<FsCall>& calls, size_t index) {
  return std::any_of(calls.begin(), calls.begin() + static_cast<std::ptrdiff_t>(index),
                     [](const FsCall& call) {
                       return call.failed && call.op == FsOp::kWrite && !IsVolume(call.path);
                     });
}

// What a failure of calls[index] does to a restore that reads ahead or not.
Expected Classify(const std::vector<FsCall>& calls, size_t index, bool reads_ahead) {
  const FsCall& call = calls[index];
  switch (call.op) {
    case FsOp::kOpen:
      if (call.path == kArchive) return Expected::Throws("Cannot read archive");
      if (IsVolume(call.path)) return Expected::Throws("Cannot open file " + call.path);
      break;
    case FsOp::kCreate:
      // The temporary file beside the target, or opening it.
      return Expected::Code(BackupError::kCannotReadFile);
    case FsOp::kRead: {
      if (call.path == kArchive && call.position < kHeaderSize) {
        return Expected::Throws("Cannot read archive");
      }
      if (reads_ahead && IsVolume(call.path) && TargetWriteFailedAfter(calls, index)) {
        return Expected::Ignored();
      }
      // A volume that cannot be read is the archive's failure, not damage
      // and not the failure of the file being written.
      return Expected::Code(BackupError::kCannotReadArchive);
    }
    case FsOp::kWrite:
      // Only restored files are written.
      return Expected::Code(BackupError::kCannotReadFile);
    case FsOp::kSeek:
      // Passing over a block; with threads also telling where a block
      // begins, and going back there after a stop. The host failed, as a
      // read that fails: not damage.
      if (!IsVolume(call.path)) break;
      if (TargetWriteFailedBefore(calls, index)) return Expected::Ignored();
      return Expected::Code(BackupError::kCannotReadArchive);
    case FsOp::kRename:
      // Putting a complete file in its target's place.
      return Expected::Code(BackupError::kCannotReadFile);
    case FsOp::kSetDate:
    case FsOp::kDelete:
      // A date that cannot be set, or a temporary file that cannot be
      // removed on the way out of a failure, is not the run's failure.
      return Expected::Ignored();
    case FsOp::kCreateDir:
      // An entry whose directory cannot be made is passed over, and the run
      // ends with error 1 so that it does not pass for complete.
      return DirectoryMadeBefore(calls, index) ? Expected::Ignored()
                                               : Expected::Code(BackupError::kCannotReadFile);
    default:
      break;
  }
  ADD_FAILURE() << "Restore is not expected to " << Describe(call);
  return Expected::Ignored();
}

class RestoreScene {
 public:
  RestoreScene(Variant variant, int threads)
      : variant_(variant), threads_(threads), tree_(SweepTree()) {
    WriteTree(drives_, tree_);
    engine::TBackupFile writer(nullptr, &drives_.services());
    writer.SetBackupTitle("Vastor");
    writer.SetCompressionLevel(engine::clMax);
    writer.SetSaveFileID(true);
    writer.SetMaxSize(kSweepVolumeSize);
    writer.SetOnNeedDisk([](platform::TObject*, uint16_t, bool&) {});
    if (!writer.Backup({kSweepSpec}, kArchive) || !drives_.Exists("A:\\Vastor.003")) {
      throw std::runtime_error("the archive of three volumes was not written");
    }
  }

  RunOutcome Run() {
    std::filesystem::remove_all(drives_.HostPath(kTarget));
    fs_.ClearCalls();
    platform::Services services = drives_.services();
    services.fs = &fs_;
    engine::TBackupFile bf(nullptr, &services);
    bf.SetRestoreFullPath(true);
    bf.SetThreads(threads_);
    bf.SetOnNeedDisk([](platform::TObject*, uint16_t, bool&) {});
    if (variant_ == Variant::kSkipSpanning) {
      const std::string skipped = RestoredPath(kTarget, kSpanning);
      bf.SetOnRestoreFile([skipped](platform::TObject*, std::string& name, int32_t, bool& go) {
        if (name == skipped) go = false;
      });
    }
    return RunRecorded(bf, fs_, [&] { return bf.Restore(kArchive, kTarget); });
  }

  // Checks the restored files: all of them after a run that succeeded;
  // after a failure, every one that is there, whole, the one the run
  // stopped in included. Dates too, unless setting one in that directory
  // failed (it is set on the temporary file, whose name the calls show).
  // Nothing else is left but a temporary file whose removal failed.
  void CheckAftermath(const RunOutcome& run, const Expected& expected) {
    const bool success = expected.kind == Expected::kIgnored;
    std::set<std::string> expected_files;
    for (const SourceFile& file : tree_) {
      const std::string copy = RestoredPath(kTarget, file.path);
      if (variant_ == Variant::kSkipSpanning && file.path == kSpanning) {
        EXPECT_FALSE(drives_.Exists(copy)) << copy;
        continue;
      }
      expected_files.insert(copy);
      if (!success && !drives_.Exists(copy)) continue;
      const bool date_failed =
          std::any_of(run.calls.begin(), run.calls.end(), [&copy](const FsCall& call) {
            return call.failed && call.op == FsOp::kSetDate &&
                   platform::ExtractFileDir(call.path) == platform::ExtractFileDir(copy);
          });
      ExpectCopy(drives_, file, copy, !date_failed);
    }
    for (const std::string& found : ListFiles(drives_.fs(), kTarget)) {
      if (expected_files.contains(found)) continue;
      const bool kept_by_failure =
          std::any_of(run.calls.begin(), run.calls.end(), [&found](const FsCall& call) {
            return call.failed && call.op == FsOp::kDelete && call.path == found;
          });
      EXPECT_TRUE(kept_by_failure) << "left behind: " << found;
    }
  }

  FaultyFileSystem& fs() { return fs_; }

 private:
  const Variant variant_;
  const int threads_;
  test_support::TestDrives drives_;
  FaultyFileSystem fs_{drives_.fs()};
  const std::vector<SourceFile> tree_;
};

// What is restored, and the threads that inflate.
using Sweep = std::tuple<Variant, int>;

class RestoreFaultSweepTest : public testing::TestWithParam<Sweep> {
 protected:
  void SetUp() override {
    const RunOutcome clean = scene_.Run();
    ExpectOutcome(clean, Expected::Ignored());
    scene_.CheckAftermath(clean, Expected::Ignored());
    counts_ = CountOperations(scene_.fs());
    ASSERT_FALSE(HasFailure()) << "the unharmed run failed";
  }

  // A run with the nth operation of kinds failing (with persist, every
  // later one too), checked against what its failures call for.
  void RunFailing(const std::vector<FsOp>& kinds, int64_t n, bool persist) {
    scene_.fs().AddRule(FaultRule::Fail(kinds).From(n).ForGood(persist));
    const RunOutcome run = scene_.Run();
    scene_.fs().ClearRules();
    const Judgement judgement = Judge(run, [this](const std::vector<FsCall>& calls, size_t i) {
      return Classify(calls, i, threads_ > 1);
    });
    SCOPED_TRACE("failed: " + judgement.failures);
    ASSERT_NE(judgement.count, 0u);
    ExpectOutcome(run, judgement.outcome);
    scene_.CheckAftermath(run, judgement.outcome);
    tally_.Add(persist, run.calls);
  }

  std::string Title() const {
    return std::string(variant_ == Variant::kRestoreAll ? "Restore of every file"
                                                        : "Restore passing over a file") +
           ", " + std::to_string(threads_) + " thread(s)";
  }

  const Variant variant_ = std::get<0>(GetParam());
  const int threads_ = std::get<1>(GetParam());
  RestoreScene scene_{variant_, threads_};
  OpCounts counts_{};
  SweepTally tally_;
};

TEST_P(RestoreFaultSweepTest, EachFailureEndsInItsOutcome) {
  SweepEachOperation(counts_, [this](const std::vector<FsOp>& kinds, int64_t n, bool persist) {
    RunFailing(kinds, n, persist);
  });
  if (!HasFailure()) std::cout << tally_.Summary(Title());
}

// From the nth operation on, every operation of every kind fails, as when
// the disk is gone: the wind-down meets failures of its own.
TEST_P(RestoreFaultSweepTest, DiskThatFailsForGoodAtAnyPoint) {
  SweepDiskFailingForGood(counts_, [this](const std::vector<FsOp>& kinds, int64_t n, bool persist) {
    RunFailing(kinds, n, persist);
  });
  if (!HasFailure()) std::cout << tally_.Summary(Title() + ", failing for good");
}

std::string SweepName(const testing::TestParamInfo<Sweep>& info) {
  const auto [variant, threads] = info.param;
  return std::string(variant == Variant::kRestoreAll ? "RestoreAll" : "SkipSpanning") +
         std::to_string(threads) + "Threads";
}

INSTANTIATE_TEST_SUITE_P(Variants, RestoreFaultSweepTest,
                         testing::Combine(testing::Values(Variant::kRestoreAll,
                                                          Variant::kSkipSpanning),
                                          testing::Values(1, 3)),
                         SweepName);

}  // namespace
}  // namespace reliability
