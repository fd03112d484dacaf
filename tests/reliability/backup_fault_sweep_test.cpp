// A whole Backup under every injected file-system failure it can meet: the
// file-ID list and SetArchiveFlag on, once into volumes and once into a
// single named file that holds a previous archive; compressing on the
// calling thread and on three threads that read ahead.
#include <gtest/gtest.h>

#include <iostream>
#include <memory>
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

enum class Target { kVolumes, kSingleFile };

constexpr char kVolumeArchive[] = "A:\\Vastor.bck";
constexpr char kSingleArchive[] = "C:\\Out\\Vastor.bck";
constexpr char kPreviousArchive[] = "the previous archive";

bool IsFileIdList(const std::string& path) { return path.starts_with("C:\\Temp\\FID"); }

// What a failure of calls[index] does to a backup.
Expected Classify(const std::vector<FsCall>& calls, size_t index) {
  const FsCall& call = calls[index];
  switch (call.op) {
    case FsOp::kOpen:
      // A source is opened to be measured, to be archived, and once more
      // before its archive attribute is cleared; the file-ID list only to
      // be archived.
      if (IsFileIdList(call.path)) return Expected::Code(BackupError::kCannotReadFile);
      switch (Occurrence(calls, index)) {
        case 1:
          return Expected::Throws("Cannot open file " + call.path);
        case 2:
          return Expected::Code(BackupError::kCannotReadFile);
        default:
          return Expected::Ignored();
      }
    case FsOp::kCreate:
    case FsOp::kWrite:
      return Expected::Code(IsFileIdList(call.path) ? BackupError::kCannotCreateTempFile
                                                    : BackupError::kCannotWriteArchive);
    case FsOp::kRead:
      return Expected::Code(BackupError::kCannotReadFile);
    case FsOp::kSeek:
      // The volume's position, asked before each chunk: without it the
      // writer cannot keep the volume within its size.
      return Expected::Code(BackupError::kCannotWriteArchive);
    case FsOp::kRename:
      return Expected::Code(BackupError::kCannotWriteArchive);
    case FsOp::kDelete:
    case FsOp::kSetAttributes:
      return Expected::Ignored();
    default:
      ADD_FAILURE() << "Backup is not expected to " << Describe(call);
      return Expected::Ignored();
  }
}

class BackupScene {
 public:
  BackupScene(Target target, int threads) : target_(target), threads_(threads), tree_(SweepTree()) {
    WriteTree(drives_, tree_);
    if (target_ == Target::kSingleFile) drives_.WriteFile(kSingleArchive, kPreviousArchive);
  }

  RunOutcome Run() {
    platform::Services services = drives_.services();
    services.fs = &fs_;
    engine::TBackupFile bf(nullptr, &services);
    bf.SetBackupTitle("Vastor");
    bf.SetCompressionLevel(engine::clMax);
    bf.SetSaveFileID(true);
    bf.SetSetArchiveFlag(true);
    bf.SetThreads(threads_);
    if (target_ == Target::kVolumes) {
      bf.SetMaxSize(kSweepVolumeSize);
      bf.SetOnNeedDisk([](platform::TObject*, uint16_t, bool&) {});
    }
    return RunRecorded(bf, fs_, [&] { return bf.Backup({kSweepSpec}, archive()); });
  }

  // Checks what the run left on the drives.
  void CheckAftermath(const RunOutcome& run, const Expected& expected) {
    const bool success = expected.kind == Expected::kIgnored;
    std::set<std::string> failed_paths;
    bool delete_failed = false;
    for (const FsCall& call : run.calls) {
      if (!call.failed) continue;
      failed_paths.insert(platform::AsciiLowerCase(call.path));
      if (call.op == FsOp::kDelete) delete_failed = true;
    }
    for (const SourceFile& file : tree_) {
      const int attributes = drives_.fs().GetAttributes(file.path);
      const bool cleared = (attributes & platform::kFaArchive) == 0;
      // Attributes are cleared only after a complete archive, and then for
      // every file but one whose clearing failed.
      const bool should_clear =
          success && !failed_paths.contains(platform::AsciiLowerCase(file.path));
      EXPECT_EQ(cleared, should_clear) << file.path;
    }
    if (!delete_failed) {
      EXPECT_TRUE(drives_.fs().FindFiles("C:\\Temp\\*.*", platform::kFaAnyFile).empty())
          << "the file-ID list's temporary file was left behind";
      EXPECT_EQ(drives_.fs().FindFiles("C:\\Out\\*.TMP", platform::kFaAnyFile).size(), 0u)
          << "the archive's temporary file was left behind";
    }
    if (success) {
      ExpectArchiveRestores(drives_, archive(), tree_, "C:\\Check");
    } else if (target_ == Target::kSingleFile) {
      EXPECT_EQ(drives_.ReadFile(kSingleArchive), kPreviousArchive);
    } else if (expected.kind == Expected::kException) {
      EXPECT_FALSE(drives_.Exists(kVolumeArchive)) << "created before the files were measured";
    }
  }

  FaultyFileSystem& fs() { return fs_; }

 private:
  std::string archive() const {
    return target_ == Target::kVolumes ? kVolumeArchive : kSingleArchive;
  }

  const Target target_;
  const int threads_;
  test_support::TestDrives drives_;
  FaultyFileSystem fs_{drives_.fs()};
  const std::vector<SourceFile> tree_;
};

// Where the archive goes, and the threads that compress.
using Sweep = std::tuple<Target, int>;

class BackupFaultSweepTest : public testing::TestWithParam<Sweep> {
 protected:
  void SetUp() override {
    BackupScene scene(target_, threads_);
    const RunOutcome clean = scene.Run();
    ExpectOutcome(clean, Expected::Ignored());
    scene.CheckAftermath(clean, Expected::Ignored());
    counts_ = CountOperations(scene.fs());
    ASSERT_FALSE(HasFailure()) << "the unharmed run failed";
  }

  // A run with the nth operation of kinds failing (with persist, every
  // later one too), checked against what its failures call for.
  void RunFailing(const std::vector<FsOp>& kinds, int64_t n, bool persist) {
    BackupScene scene(target_, threads_);
    scene.fs().AddRule(FaultRule::Fail(kinds).From(n).ForGood(persist));
    const RunOutcome run = scene.Run();
    const Judgement judgement = Judge(run, Classify);
    SCOPED_TRACE("failed: " + judgement.failures);
    ASSERT_NE(judgement.count, 0u);
    ExpectOutcome(run, judgement.outcome);
    scene.CheckAftermath(run, judgement.outcome);
    tally_.Add(persist, run.calls);
  }

  std::string Title() const {
    return std::string(target_ == Target::kVolumes ? "Backup into volumes"
                                                   : "Backup into one file") +
           ", " + std::to_string(threads_) + " thread(s)";
  }

  const Target target_ = std::get<0>(GetParam());
  const int threads_ = std::get<1>(GetParam());
  OpCounts counts_{};
  SweepTally tally_;
};

TEST_P(BackupFaultSweepTest, EachFailureEndsInItsOutcome) {
  SweepEachOperation(counts_, [this](const std::vector<FsOp>& kinds, int64_t n, bool persist) {
    RunFailing(kinds, n, persist);
  });
  if (!HasFailure()) std::cout << tally_.Summary(Title());
}

// From the nth operation on, every operation of every kind fails, as when
// the disk is gone: the wind-down meets failures of its own.
TEST_P(BackupFaultSweepTest, DiskThatFailsForGoodAtAnyPoint) {
  SweepDiskFailingForGood(counts_, [this](const std::vector<FsOp>& kinds, int64_t n, bool persist) {
    RunFailing(kinds, n, persist);
  });
  if (!HasFailure()) std::cout << tally_.Summary(Title() + ", failing for good");
}

std::string SweepName(const testing::TestParamInfo<Sweep>& info) {
  const auto [target, threads] = info.param;
  return std::string(target == Target::kVolumes ? "Volumes" : "SingleFile") +
         std::to_string(threads) + "Threads";
}

INSTANTIATE_TEST_SUITE_P(Targets, BackupFaultSweepTest,
                         testing::Combine(testing::Values(Target::kVolumes, Target::kSingleFile),
                                          testing::Values(1, 3)),
                         SweepName);

}  // namespace
}  // namespace reliability
