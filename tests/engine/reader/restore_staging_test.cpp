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

// An archive cut off after a file's block: the file is put in place as soon
// as its block has ended on a chunk of fewer than 16384 bytes, before the
// next record is read, so that the cut takes none of it. The run fails all
// the same.
struct CutAfterCase {
  const char* name;
  Bytes tail;  // what stands after b.db's block
};

class RestoreCutAfterABlockTest : public RestoreStagingTest,
                                  public testing::WithParamInterface<CutAfterCase> {};

TEST_P(RestoreCutAfterABlockTest, KeepsTheFilesWhoseBlocksEnded) {
  drives_.WriteFile("C:\\R\\b.db", "previous", kDate2);
  Put("C:\\a.bck",
      Cat({Header("", 40001, 3), Entry("c:\\a.db", kDate1), CurrentBlockOf(kNewA),
           Entry("c:\\b.db", kDate1), CurrentBlockOf(TextBytes("b")), GetParam().tail}));
  for (const int threads : {1, 3}) {
    SCOPED_TRACE(std::to_string(threads) + " thread(s)");
    bf_.SetThreads(threads);
    EXPECT_THROW(bf_.Restore("C:\\a.bck", "C:\\R"), platform::EReadError);
    EXPECT_EQ(Read("C:\\R\\a.db"), Str(kNewA));
    EXPECT_EQ(Age("C:\\R\\a.db"), kDate1);
    EXPECT_EQ(Read("C:\\R\\b.db"), "b");
    EXPECT_EQ(Age("C:\\R\\b.db"), kDate1);
    EXPECT_EQ(Listing("C:\\R"), (std::vector<std::string>{"a.db", "b.db"}));
    EXPECT_EQ(bf_.FilesDone(), 2);
    EXPECT_FALSE(bf_.Busy());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, RestoreCutAfterABlockTest,
    testing::Values(CutAfterCase{"NoEndMarker", {}},
                    CutAfterCase{"InsideTheNextRecordLength", {9, 0}},
                    CutAfterCase{"InsideTheNextName", Cat({Int32(9), TextBytes("c:\\c")})},
                    CutAfterCase{"NameTooLong", Int32(40000)}),
    [](const testing::TestParamInfo<CutAfterCase>& info) { return info.param.name; });

// A block that ends on a full chunk may go on in the next volume: its file is
// put in place only when the next record shows that it does not. When that
// record cannot be read, the file is not restored, and the failure names it.
TEST_F(RestoreStagingTest, CutAfterAFullChunkFailsThatFile) {
  drives_.WriteFile("C:\\R\\b.db", "previous", kDate2);
  const Bytes full = Noise(2 * 16384, 3);
  Put("C:\\a.bck",
      Cat({Header("", 1 + 2 * 16384, 2), Entry("c:\\a.db", kDate1), CurrentBlockOf(TextBytes("a")),
           Entry("c:\\b.db", kDate1), CurrentBlockOf(full), Bytes{0, 0}}));
  for (const int threads : {1, 3}) {
    SCOPED_TRACE(std::to_string(threads) + " thread(s)");
    errors_.clear();
    bf_.SetThreads(threads);
    EXPECT_FALSE(bf_.Restore("C:\\a.bck", "C:\\R"));
    EXPECT_EQ(bf_.Error(), engine::BackupError::kCannotReadFile);
    EXPECT_EQ(errors_.size(), 1u);
    EXPECT_EQ(bf_.ErrorFile(), "C:\\R\\b.db");
    EXPECT_EQ(bf_.ErrorReason(), "the archive is cut off where the file's data may go on");
    EXPECT_EQ(Read("C:\\R\\a.db"), "a");
    EXPECT_EQ(Read("C:\\R\\b.db"), "previous");
    EXPECT_EQ(Listing("C:\\R"), (std::vector<std::string>{"a.db", "b.db"}));
    EXPECT_EQ(bf_.FilesDone(), 1);
  }
}

// The writer goes on in a next volume only after a full chunk. Should an
// archive go on after a file's last, short chunk, where the file was put
// in place, the file goes on in a copy of it: it is counted once, and no
// temporary file stays.
TEST_F(RestoreStagingTest, ContinuationAfterAShortChunkGoesOnInACopy) {
  AcceptEveryDisk();
  Put("C:\\a.bck", Cat({Header("", 2, 1), Entry("c:\\a.db", kDate1), CurrentBlockOf(TextBytes("a")),
                        Continuation(2)}));
  Put("C:\\a.002", Cat({CurrentBlockOf(TextBytes("b")), EndMarker()}));
  EXPECT_TRUE(bf_.Restore("C:\\a.bck", "C:\\R"));
  EXPECT_EQ(disks_asked_, std::vector<int>{2});
  EXPECT_EQ(Read("C:\\R\\a.db"), "ab");
  EXPECT_EQ(Age("C:\\R\\a.db"), kDate1);
  EXPECT_EQ(Listing("C:\\R"), std::vector<std::string>{"a.db"});
  EXPECT_EQ(bf_.FilesDone(), 1);
  EXPECT_TRUE(notices_.empty());
}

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
