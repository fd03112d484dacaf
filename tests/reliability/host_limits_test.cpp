// Failures the host itself brings about, not a double: a volume or a
// restored file that reaches the process's file-size limit, and a target
// directory that cannot be made because a file stands in its place
// (permissions would not stop root).
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/backup_file.h"
#include "engine/error_code.h"
#include "platform/fat_time.h"
#include "tests/cli/bck_runner.h"
#include "tests/reliability/source_tree.h"
#include "tests/support/incompressible.h"

namespace reliability {
namespace {

using engine::BackupError;
using engine::ToCode;
using test_support::Incompressible;
using testing::HasSubstr;

class HostLimitsTest : public testing::Test {
 protected:
  bck_test::BckResult Bck(const std::string& command, std::vector<std::string> args,
                          const std::string& shell_prefix = "") {
    std::vector<std::string> all = {command, "--drive", "C=" + drives_.HostPath("C:\\"), "--drive",
                                    "A=" + drives_.HostPath("A:\\")};
    all.insert(all.end(), args.begin(), args.end());
    return bck_.Run(all, "", "", shell_prefix);
  }

  test_support::TestDrives drives_;
  bck_test::BckRunner bck_{drives_.Root()};
};

TEST_F(HostLimitsTest, VolumeAtTheFileSizeLimitEndsWithError4) {
  drives_.WriteFile("C:\\Data\\big.db", Incompressible(300000, 5));
  // 40 blocks of 512 bytes (or of 1024 under a shell that counts so) are
  // well below the volume size, so the first volume meets the limit.
  const bck_test::BckResult result = Bck(
      "backup", {"--yes", "--max-size", "100000", "A:\\v.bck", "C:\\Data\\big.db"}, "ulimit -f 40");
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.err, testing::StartsWith("bck: Cannot write to archive\n"));
  // The cause in the host's words.
  EXPECT_THAT(result.err, HasSubstr("v.bck: File too large\n"));
  EXPECT_FALSE(drives_.Exists("A:\\v.002"));
}

TEST_F(HostLimitsTest, EngineReportsTheFileSizeLimitOnceWithError4) {
  drives_.WriteFile("C:\\Data\\big.db", Incompressible(300000, 6));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child reports through its exit status: the error code, the
    // number of reports and the result.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{50000, 50000};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(99);
    engine::TBackupFile bf(nullptr, &drives_.services());
    bf.SetMaxSize(100000);
    bf.SetOnNeedDisk([](platform::TObject*, uint16_t, bool&) {});
    int reports = 0;
    bool right_text = true;
    bf.SetOnError([&](platform::TObject*, int32_t, const std::string& text) {
      ++reports;
      right_text = text == "Cannot write to archive";
    });
    const bool result = bf.Backup({"C:\\Data\\big.db"}, "A:\\v.bck");
    _exit(bf.ErrorCode() * 16 + reports * 4 + (right_text ? 2 : 0) + (result ? 1 : 0));
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), ToCode(BackupError::kCannotWriteArchive) * 16 + 1 * 4 + 2)
      << "error code, reports, text, result";
  EXPECT_EQ(drives_.fs().Open("A:\\v.bck", platform::OpenMode::kRead)->Size(), 50000);
}

// A restore that cannot write a file whole leaves the previous version as it
// was, with its own date, so that a later run under rmNewer still sees it
// as older and restores it; nothing half-written is left beside it.
TEST_F(HostLimitsTest, RestoreAtTheFileSizeLimitKeepsThePreviousFile) {
  const std::string data = Incompressible(300000, 7);
  const int32_t archived = platform::MakeFatTime(2005, 1, 2, 3, 4, 6);
  const int32_t previous = platform::MakeFatTime(2003, 1, 2, 3, 4, 6);
  drives_.WriteFile("C:\\Data\\big.db", data, archived);
  engine::TBackupFile writer(nullptr, &drives_.services());
  ASSERT_TRUE(writer.Backup({"C:\\Data\\big.db"}, "C:\\v.bck"));
  drives_.WriteFile("C:\\Out\\big.db", "previous", previous);

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child reports through its exit status: the error code, whether
    // the failure names the target and the host's cause, and the result.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{100000, 100000};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(99);
    engine::TBackupFile bf(nullptr, &drives_.services());
    bf.SetOnError([](platform::TObject*, int32_t, const std::string&) {});
    const bool result = bf.Restore("C:\\v.bck", "C:\\Out");
    const bool named = bf.ErrorFile() == "C:\\Out\\big.db" && bf.ErrorReason() == "File too large";
    _exit(bf.ErrorCode() * 4 + (named ? 2 : 0) + (result ? 1 : 0));
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), ToCode(BackupError::kCannotReadFile) * 4 + 2)
      << "error code, failure named, result";
  EXPECT_EQ(drives_.ReadFile("C:\\Out\\big.db"), "previous");
  EXPECT_EQ(ListFiles(drives_.fs(), "C:\\Out"), std::vector<std::string>{"C:\\Out\\big.db"});

  engine::TBackupFile again(nullptr, &drives_.services());
  again.SetRestoreMode(engine::rmNewer);
  EXPECT_TRUE(again.Restore("C:\\v.bck", "C:\\Out"));
  EXPECT_EQ(again.FilesDone(), 1);
  EXPECT_TRUE(drives_.ReadFile("C:\\Out\\big.db") == data);
  EXPECT_EQ(drives_.fs().FileAge("C:\\Out\\big.db"), archived);
}

class TargetInTheWayTest : public HostLimitsTest {
 protected:
  void SetUp() override {
    WriteTree(drives_, SweepTree());
    engine::TBackupFile writer(nullptr, &drives_.services());
    ASSERT_TRUE(writer.Backup({kSweepSpec}, "A:\\v.bck"));
    drives_.WriteFile("C:\\Out", "a file where the target directory should be");
  }
};

TEST_F(TargetInTheWayTest, EngineSkipsEveryEntryAndEndsWithError1) {
  engine::TBackupFile bf(nullptr, &drives_.services());
  std::vector<std::pair<int32_t, std::string>> reports;
  bf.SetOnError([&](platform::TObject*, int32_t code, const std::string& text) {
    reports.emplace_back(code, text);
  });
  EXPECT_FALSE(bf.Restore("A:\\v.bck", "C:\\Out"));
  EXPECT_EQ(bf.Error(), BackupError::kCannotReadFile);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0],
            std::make_pair(ToCode(BackupError::kCannotReadFile), std::string("Cannot read file")));
  EXPECT_EQ(bf.FilesDone(), 0);
  // The failure is the directory's, not the last entry's.
  EXPECT_THAT(bf.ErrorFile(), testing::StartsWith("C:\\Out"));
  EXPECT_NE(bf.ErrorFile(), bf.CurrentFile());
  EXPECT_FALSE(bf.ErrorReason().empty());
  EXPECT_EQ(drives_.ReadFile("C:\\Out"), "a file where the target directory should be");
}

TEST_F(TargetInTheWayTest, BckExitsOneNamingEachSkippedFile) {
  const bck_test::BckResult result = Bck("restore", {"A:\\v.bck", "C:\\Out"});
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.err, HasSubstr("skipped c:\\data\\a.db: cannot create the directory of"));
  EXPECT_THAT(result.err, HasSubstr("bck: Cannot read file"));
  EXPECT_EQ(drives_.ReadFile("C:\\Out"), "a file where the target directory should be");
}

}  // namespace
}  // namespace reliability
