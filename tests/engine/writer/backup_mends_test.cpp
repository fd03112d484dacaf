// Archive attributes are cleared only after a successful run, and only for
// files unchanged since they were read; an archive written to a file is put
// in place only when complete.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "backup_fixture.h"
#include "engine/error_code.h"
#include "platform/fat_time.h"
#include "platform/scripted_message_boxes.h"
#include "tests/support/incompressible.h"
#include "tests/support/status_assertions.h"

namespace engine {
namespace {

using platform::kFaArchive;
using platform::kFaReadOnly;
using platform::testing::FaultRule;
using platform::testing::FsOp;
using test_support::Incompressible;
using testing::ElementsAre;

class ArchiveFlagTest : public BackupTest {
 protected:
  void SetUp() override {
    // Wine reports the archive attribute on every file and keeps no change
    // to it; there the Windows layer's own test (a double keeps the bit)
    // stands in.
    if (!drives_.KeepsArchiveAttribute()) GTEST_SKIP() << "the host keeps no archive attribute";
    drives_.WriteFile("C:\\Data\\a.db", "abc");
    drives_.WriteFile("C:\\Data\\b.db", Incompressible(40000, 7));
    drives_.WriteFile("C:\\Data\\c.db", "ccc");
    ASSERT_OK(drives_.fs().SetAttributes("C:\\Data\\a.db", kFaArchive | kFaReadOnly));
    ASSERT_OK(drives_.fs().SetAttributes("C:\\Data\\c.db", 0));
    ASSERT_OK(drives_.fs().CreateDir("C:\\out"));
    backup_->SetSetArchiveFlag(true);
  }
  int Attributes(const std::string& path) { return drives_.fs().GetAttributes(path); }
};

TEST_F(ArchiveFlagTest, SuccessClearsOnlyTheArchiveBit) {
  ASSERT_TRUE(Run({"c:\\data\\*.db"}, "C:\\out\\x.bck"));
  EXPECT_EQ(Attributes("C:\\Data\\a.db"), kFaReadOnly);
  EXPECT_EQ(Attributes("C:\\Data\\b.db") & kFaArchive, 0);
  EXPECT_EQ(Attributes("C:\\Data\\c.db"), 0);
}

TEST_F(ArchiveFlagTest, FailureOrStopClearsNothing) {
  // A stop after the first chunk of b.db (a.db is complete by then), and a
  // declined volume.
  on_progress_ = [](const ProgressEvent& e, bool& Continue) {
    if (e.file == "c:\\data\\b.db") Continue = false;
  };
  EXPECT_FALSE(Run({"c:\\data\\*.db"}, "C:\\out\\x.bck"));
  EXPECT_NE(Attributes("C:\\Data\\a.db") & kFaArchive, 0);
  EXPECT_NE(Attributes("C:\\Data\\b.db") & kFaArchive, 0);

  on_progress_ = nullptr;
  backup_->SetMaxSize(20000);
  drives_.boxes().Answer(platform::BoxResult::kCancel);
  EXPECT_FALSE(Run({"c:\\data\\*.db"}, "A:\\x.bck"));
  EXPECT_NE(Attributes("C:\\Data\\a.db") & kFaArchive, 0);
  EXPECT_NE(Attributes("C:\\Data\\b.db") & kFaArchive, 0);
}

TEST_F(ArchiveFlagTest, FileChangedDuringTheRunKeepsItsAttribute) {
  // a.db is rewritten after its entry was written, with another size.
  on_progress_ = [this](const ProgressEvent& e, bool&) {
    if (e.file == "c:\\data\\b.db") drives_.WriteFile("C:\\Data\\a.db", "changed");
  };
  ASSERT_OK(drives_.fs().SetAttributes("C:\\Data\\a.db", kFaArchive));
  ASSERT_TRUE(Run({"c:\\data\\*.db"}, "C:\\out\\x.bck"));
  EXPECT_NE(Attributes("C:\\Data\\a.db") & kFaArchive, 0);
  EXPECT_EQ(Attributes("C:\\Data\\b.db") & kFaArchive, 0);
}

#ifndef _WIN32
// Rewritten after it was read, with its size and its time to the two
// seconds that the archive's dates show kept, as another program may.
class SameSizeRewriteTest : public ArchiveFlagTest, public testing::WithParamInterface<int> {};

TEST_P(SameSizeRewriteTest, KeepsTheArchiveAttribute) {
  const int seconds_later = GetParam();
  drives_.WriteFile("C:\\Data\\d.db", "ddd", kExampleDate);
  const std::string host = drives_.HostPath("C:\\Data\\d.db");
  const auto changed = [&host] {
    struct stat st {};
    EXPECT_EQ(stat(host.c_str(), &st), 0);
    return st.st_ctim;
  };
  on_progress_ = [&](const ProgressEvent& e, bool&) {
    if (e.file != "c:\\data\\d.db") return;
    const timespec before = changed();
    const timespec times[2] = {{0, UTIME_OMIT},
                               {platform::FatTimeToUnix(kExampleDate) + seconds_later, 0}};
    // Until the host's clock has moved on, a change leaves the change time as
    // it was; only a change the host can see is asked to be found.
    for (int i = 0; i < 2000; ++i) {
      std::ofstream(host, std::ios::binary | std::ios::in | std::ios::out) << "DDD";
      ASSERT_EQ(utimensat(AT_FDCWD, host.c_str(), times, 0), 0);
      const timespec after = changed();
      if (after.tv_sec != before.tv_sec || after.tv_nsec != before.tv_nsec) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    FAIL() << "the change time never moved";
  };
  ASSERT_TRUE(Run({"c:\\data\\*.db"}, "C:\\out\\x.bck"));
  ASSERT_EQ(drives_.ReadFile("C:\\Data\\d.db"), "DDD");
  EXPECT_EQ(drives_.fs().FileAge("C:\\Data\\d.db"), kExampleDate);
  EXPECT_NE(Attributes("C:\\Data\\d.db") & kFaArchive, 0);
  EXPECT_EQ(Attributes("C:\\Data\\b.db") & kFaArchive, 0);
}

// 0: the time put back as it was; 1: a second later, within the same two.
INSTANTIATE_TEST_SUITE_P(Times, SameSizeRewriteTest, testing::Values(0, 1));
#endif  // _WIN32 (host times to the nanosecond)

TEST_F(ArchiveFlagTest, IncrementalRunsPickUpOnlyWhatChanged) {
  backup_->SetBackupMode(bmIncremental);
  ASSERT_OK(drives_.fs().SetAttributes("C:\\Data\\a.db", kFaArchive));
  ASSERT_TRUE(Run({"c:\\data\\*.db"}, "C:\\out\\1.bck"));
  EXPECT_EQ(ParseVolumes("C:\\out\\1.bck").entries.size(), 2u);  // a.db, b.db
  drives_.WriteFile("C:\\Data\\b.db", "new");
  ASSERT_TRUE(Run({"c:\\data\\*.db"}, "C:\\out\\2.bck"));
  const auto image = ParseVolumes("C:\\out\\2.bck");
  ASSERT_EQ(image.entries.size(), 1u);
  EXPECT_EQ(image.entries[0].name, "c:\\data\\b.db");
}

class ReplaceTest : public BackupTest {
 protected:
  void SetUp() override {
    drives_.WriteFile("C:\\Data\\a.db", "abc");
    drives_.WriteFile("C:\\Data\\b.db", std::string(40000, 'b'));
    drives_.WriteFile("C:\\Data\\x.bck", "previous archive");
  }
};

TEST_F(ReplaceTest, SuccessReplacesThePreviousArchiveAndLeavesNoTemporary) {
  ASSERT_TRUE(Run({"c:\\data\\*.*"}, "C:\\Data\\x.bck"));
  EXPECT_THAT(Names("C:\\Data\\*.*"), ElementsAre("a.db", "b.db", "x.bck"));
  const auto image = ParseVolumes("C:\\Data\\x.bck");
  EXPECT_TRUE(image.end_marker);
  // Neither the archive (named by full path) nor its temporary was archived.
  ASSERT_EQ(image.entries.size(), 2u);
  EXPECT_EQ(image.entries[1].name, "c:\\data\\b.db");
}

TEST_F(ReplaceTest, RelativeArchiveNameIsReplacedToo) {
  ASSERT_OK(drives_.fs().SetCurrentDir("C:\\Data"));
  ASSERT_TRUE(Run({"c:\\data\\a.db"}, "x.bck"));
  EXPECT_TRUE(ParseVolumes("C:\\Data\\x.bck").end_marker);
  EXPECT_THAT(Names("C:\\Data\\*.*"), ElementsAre("a.db", "b.db", "x.bck"));
}

enum class Breakage { kStop, kUnreadable, kDiskFull, kReplaceRefused };

class ReplaceFailureTest : public ReplaceTest,
                           public testing::WithParamInterface<std::pair<Breakage, BackupError>> {};

TEST_P(ReplaceFailureTest, FailureOrStopKeepsThePreviousArchive) {
  switch (GetParam().first) {
    case Breakage::kStop:
      on_progress_ = [](const ProgressEvent& e, bool& Continue) {
        if (!e.file.empty()) Continue = false;
      };
      break;
    case Breakage::kUnreadable:
      UseFaultyFileSystem();
      faulty_.AddRule(FaultRule::Fail({FsOp::kOpen}).On("C:\\Data\\b.db").From(2).ForGood());
      break;
    case Breakage::kDiskFull:
      UseFaultyFileSystem();
      faulty_.AddRule(FaultRule::DiskWriteBudget(50));
      break;
    case Breakage::kReplaceRefused:
      UseFaultyFileSystem();
      faulty_.AddRule(FaultRule::Fail({FsOp::kRename}).ForGood());
      break;
  }
  EXPECT_FALSE(Run({"c:\\data\\*.db"}, "C:\\Data\\x.bck"));
  EXPECT_EQ(backup_->Error(), GetParam().second);
  EXPECT_EQ(errors_.size(), GetParam().second != BackupError::kNone ? 1u : 0u);
  EXPECT_EQ(drives_.ReadFile("C:\\Data\\x.bck"), "previous archive");
  EXPECT_THAT(Names("C:\\Data\\*.*"), ElementsAre("a.db", "b.db", "x.bck"));
}

INSTANTIATE_TEST_SUITE_P(
    Breakages, ReplaceFailureTest,
    testing::Values(std::make_pair(Breakage::kStop, BackupError::kNone),
                    std::make_pair(Breakage::kUnreadable, BackupError::kCannotReadFile),
                    std::make_pair(Breakage::kDiskFull, BackupError::kCannotWriteArchive),
                    std::make_pair(Breakage::kReplaceRefused, BackupError::kCannotWriteArchive)));

TEST_F(ReplaceTest, ReadOnlyArchiveIsNotReplaced) {
  ASSERT_OK(drives_.fs().SetAttributes("C:\\Data\\x.bck", kFaReadOnly));
  EXPECT_FALSE(Run({"c:\\data\\a.db"}, "C:\\Data\\x.bck"));
  EXPECT_EQ(backup_->Error(), BackupError::kCannotWriteArchive);
  EXPECT_EQ(drives_.ReadFile("C:\\Data\\x.bck"), "previous archive");
}

TEST_F(ReplaceTest, VolumesAreWrittenInPlace) {
  drives_.WriteFile("A:\\x.bck", "previous first volume");
  backup_->SetMaxSize(1440000);
  on_progress_ = [](const ProgressEvent& e, bool& Continue) {
    if (!e.file.empty()) Continue = false;
  };
  EXPECT_FALSE(Run({"c:\\data\\b.db"}, "A:\\x.bck"));
  const auto image = ParseVolumes("A:\\x.bck");
  EXPECT_EQ(image.title, "Vastor");
  EXPECT_FALSE(image.end_marker);
}

}  // namespace
}  // namespace engine
