// Restore writes each target beside itself and puts it in place only when
// its data is complete: whatever ends a run part-way leaves the previous
// file as it was, and neither a partial file nor a temporary one behind.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <functional>

#include "platform/errors.h"
#include "platform/testing/faulty_file_system.h"
#include "tests/engine/reader/restore_fixture.h"
#include "tests/support/status_assertions.h"

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

class RestoreStagingTest : public RestoreFixture {
 protected:
#ifndef _WIN32
  mode_t HostMode(const std::string& path) const {
    struct stat st {};
    EXPECT_EQ(lstat(drives_.HostPath(path).c_str(), &st), 0) << path;
    return st.st_mode;
  }
#endif

  std::atomic<bool> stop_{false};
};

// a.db (three chunks), then b.db.
const Bytes kNewA = Noise(40000, 7);
const Bytes kTwoFiles =
    Cat({Header("", 40001, 2), Entry("c:\\a.db", kDate1), CurrentBlockOf(kNewA),
         Entry("c:\\b.db", kDate1), CurrentBlockOf(TextBytes("b")), EndMarker()});

struct EndCase {
  const char* name;
  // Sets up the component so that the run ends while a.db is written.
  std::function<void(engine::TBackupFile&, std::atomic<bool>&)> arrange;
};

class RestoreEndedPartWayTest : public RestoreStagingTest,
                                public testing::WithParamInterface<EndCase> {};

TEST_P(RestoreEndedPartWayTest, LeavesThePreviousFileAndNoTemporary) {
  drives_.WriteFile("C:\\R\\a.db", "previous", kDate2);
  Put("C:\\a.bck", kTwoFiles);
  GetParam().arrange(bf_, stop_);
  EXPECT_FALSE(bf_.Restore("C:\\a.bck", "C:\\R"));
  EXPECT_EQ(bf_.Error(), engine::BackupError::kNone);
  EXPECT_TRUE(errors_.empty());
  EXPECT_EQ(Read("C:\\R\\a.db"), "previous");
  EXPECT_EQ(Age("C:\\R\\a.db"), kDate2);
  EXPECT_EQ(Listing("C:\\R"), std::vector<std::string>{"a.db"});
  EXPECT_EQ(bf_.FilesDone(), 0);
  EXPECT_FALSE(bf_.Busy());
}

INSTANTIATE_TEST_SUITE_P(
    Ends, RestoreEndedPartWayTest,
    testing::Values(EndCase{"StopRequestedAfterAChunk",
                            [](engine::TBackupFile& bf, std::atomic<bool>& stop) {
                              bf.SetStopRequest(&stop);
                              bf.SetOnProgress([&stop](platform::TObject*, const std::string& file,
                                                       engine::TPercentage, bool&) {
                                if (!file.empty()) stop = true;
                              });
                            }},
                    EndCase{"StopRequestedAfterTheLastChunk",
                            [](engine::TBackupFile& bf, std::atomic<bool>& stop) {
                              bf.SetStopRequest(&stop);
                              int events = 0;
                              // Three chunks and the terminator: the stop comes with the
                              // terminator's event, before the next record is read.
                              bf.SetOnProgress([&stop, events](platform::TObject*,
                                                               const std::string& file,
                                                               engine::TPercentage, bool&) mutable {
                                if (!file.empty() && ++events == 4) stop = true;
                              });
                            }},
                    EndCase{"HandlerClearsContinueAfterTheLastChunk",
                            [](engine::TBackupFile& bf, std::atomic<bool>&) {
                              int events = 0;
                              bf.SetOnProgress([events](platform::TObject*, const std::string& file,
                                                        engine::TPercentage, bool& go_on) mutable {
                                if (!file.empty() && ++events == 4) go_on = false;
                              });
                            }}),
    [](const testing::TestParamInfo<EndCase>& info) { return info.param.name; });

TEST_F(RestoreStagingTest, StopRequestedBeforeTheRunWritesNothing) {
  drives_.WriteFile("C:\\R\\a.db", "previous", kDate2);
  Put("C:\\a.bck", kTwoFiles);
  stop_ = true;
  bf_.SetStopRequest(&stop_);
  EXPECT_FALSE(bf_.Restore("C:\\a.bck", "C:\\R"));
  EXPECT_EQ(bf_.Error(), engine::BackupError::kNone);
  EXPECT_TRUE(errors_.empty());
  EXPECT_EQ(Listing("C:\\R"), std::vector<std::string>{"a.db"});
  EXPECT_EQ(Read("C:\\R\\a.db"), "previous");
}

TEST_F(RestoreStagingTest, FilesDoneCountsOnlyTargetsPutInPlace) {
  Put("C:\\a.bck", kTwoFiles);
  std::vector<int32_t> done_at_progress;
  bf_.SetOnProgress([&](platform::TObject*, const std::string&, engine::TPercentage, bool&) {
    done_at_progress.push_back(bf_.FilesDone());
  });
  EXPECT_TRUE(bf_.Restore("C:\\a.bck", "C:\\R"));
  // a.db's four events, b.db's two, the last one.
  EXPECT_EQ(done_at_progress, (std::vector<int32_t>{0, 0, 0, 0, 1, 1, 2}));
  EXPECT_EQ(Read("C:\\R\\a.db"), Str(kNewA));
  EXPECT_EQ(Age("C:\\R\\a.db"), kDate1);
  EXPECT_EQ(Listing("C:\\R"), (std::vector<std::string>{"a.db", "b.db"}));
}

TEST_F(RestoreStagingTest, ReadOnlyTargetIsRefusedAndKept) {
  drives_.WriteFile("C:\\R\\a.db", "previous", kDate2);
  ASSERT_OK(drives_.fs().SetAttributes("C:\\R\\a.db", platform::kFaReadOnly));
  Put("C:\\a.bck", kTwoFiles);
  EXPECT_FALSE(bf_.Restore("C:\\a.bck", "C:\\R"));
  EXPECT_EQ(bf_.Error(), engine::BackupError::kCannotReadFile);
  EXPECT_EQ(bf_.ErrorFile(), "C:\\R\\a.db");
  EXPECT_EQ(bf_.ErrorReason(), "the file is read-only");
  EXPECT_EQ(Read("C:\\R\\a.db"), "previous");
  EXPECT_EQ(Listing("C:\\R"), std::vector<std::string>{"a.db"});
}

TEST_F(RestoreStagingTest, RefusedReplacementIsError1AndKeepsThePreviousFile) {
  drives_.WriteFile("C:\\R\\a.db", "previous", kDate2);
  Put("C:\\a.bck", kTwoFiles);
  platform::testing::FaultyFileSystem faulty(drives_.fs());
  faulty.AddRule(platform::testing::FaultRule::Fail({platform::testing::FsOp::kRename}).ForGood());
  platform::Services services = drives_.services();
  services.fs = &faulty;
  engine::TBackupFile bf(nullptr, &services);
  Record(bf);
  EXPECT_FALSE(bf.Restore("C:\\a.bck", "C:\\R"));
  EXPECT_EQ(bf.Error(), engine::BackupError::kCannotReadFile);
  EXPECT_EQ(errors_,
            (std::vector<std::pair<int32_t, std::string>>{
                {engine::ToCode(engine::BackupError::kCannotReadFile), "Cannot read file"}}));
  EXPECT_EQ(bf.ErrorFile(), "C:\\R\\a.db");
  EXPECT_FALSE(bf.ErrorReason().empty());
  EXPECT_EQ(bf.FilesDone(), 0);
  EXPECT_EQ(Read("C:\\R\\a.db"), "previous");
  EXPECT_EQ(Listing("C:\\R"), std::vector<std::string>{"a.db"});
}

#ifndef _WIN32
// Links and permission bits made on a POSIX host.

TEST_F(RestoreStagingTest, LinkInTheTargetsPlaceIsReplacedNotWrittenThrough) {
  drives_.WriteFile("C:\\Other\\real.db", "elsewhere", kDate2);
  drives_.WriteFile("C:\\R\\keep", "");
  fs::create_symlink(drives_.HostPath("C:\\Other\\real.db"), drives_.HostPath("C:\\R\\a.db"));
  fs::create_symlink(drives_.HostPath("C:\\Other\\missing.db"), drives_.HostPath("C:\\R\\b.db"));
  Put("C:\\a.bck", kTwoFiles);
  EXPECT_TRUE(bf_.Restore("C:\\a.bck", "C:\\R"));
  EXPECT_EQ(Read("C:\\Other\\real.db"), "elsewhere");
  EXPECT_FALSE(Exists("C:\\Other\\missing.db"));
  EXPECT_TRUE(S_ISREG(HostMode("C:\\R\\a.db")));
  EXPECT_TRUE(S_ISREG(HostMode("C:\\R\\b.db")));
  EXPECT_EQ(Read("C:\\R\\a.db"), Str(kNewA));
  EXPECT_EQ(Read("C:\\R\\b.db"), "b");
}

TEST_F(RestoreStagingTest, RestoredFileTakesTheReplacedFilesPermissions) {
  drives_.WriteFile("C:\\R\\a.db", "previous", kDate2);
  ASSERT_EQ(chmod(drives_.HostPath("C:\\R\\a.db").c_str(), 0640), 0);
  Put("C:\\a.bck", kTwoFiles);
  const mode_t mask = umask(022);
  const bool restored = bf_.Restore("C:\\a.bck", "C:\\R");
  umask(mask);
  EXPECT_TRUE(restored);
  EXPECT_EQ(HostMode("C:\\R\\a.db") & 0777, 0640u);
  // A new file is made as any new file is, not private as a temporary one.
  EXPECT_EQ(HostMode("C:\\R\\b.db") & 0777, 0644u);
}
#endif  // _WIN32

}  // namespace
