// Restore's failures: which end in an error code with one report, which
// leave as exceptions, and what each leaves behind.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/errors.h"
#include "platform/testing/faulty_file_system.h"
#include "tests/engine/reader/restore_fixture.h"

namespace {

using namespace testing_support;
using platform::testing::FaultRule;
using platform::testing::FsOp;

class RestoreFailuresTest : public RestoreFixture {
 protected:
  // A component on a file system that fails on demand.
  engine::TBackupFile& Faulty() {
    // The services of the simulated drives with only the file system replaced. The component is
    // given the address of services_, so that copy is a member and not a local. A second call
    // replaces the component and ends the use of the earlier reference.
    services_ = drives_.services();
    services_.fs = &faulty_fs_;
    faulty_ = std::make_unique<engine::TBackupFile>(nullptr, &services_);
    Record(*faulty_);
    return *faulty_;
  }

  // For failures before the first entry: the exception is the only sign, with no event, no report
  // and no error code beside it. Busy must be false again afterwards, as callers run this several
  // times on one component.
  void ExpectCannotReadArchive(engine::TBackupFile& bf, const std::string& archive) {
    try {
      bf.Restore(archive, "C:\\R");
      // ADD_FAILURE records the miss and goes on, so the checks after the catch still run.
      ADD_FAILURE() << "no exception";
    } catch (const platform::Exception& e) {
      EXPECT_STREQ(e.what(), "Cannot read archive");
    }
    EXPECT_TRUE(progress_.empty());
    EXPECT_TRUE(errors_.empty());
    EXPECT_EQ(bf.Error(), engine::BackupError::kNone);
    EXPECT_FALSE(bf.Busy());
  }

  // Declared in order of use: services_ points to faulty_fs_ and the component to services_.
  // Members are destroyed in reverse, so the component goes first.
  platform::testing::FaultyFileSystem faulty_fs_{drives_.fs()};
  platform::Services services_;
  std::unique_ptr<engine::TBackupFile> faulty_;
};

// The cut cases further down count bytes into this archive, so a change of the title, a name or
// the content of the first file moves their offsets.
const Bytes kTwoFiles =
    Cat({Header("T", 8, 2), Entry("c:\\a.db", kDate1), CurrentBlockOf(TextBytes("abc")),
         Entry("c:\\b.db", kDate2), CurrentBlockOf(TextBytes("hello")), EndMarker()});

TEST_F(RestoreFailuresTest, HeaderThatCannotBeReadIsCannotReadArchive) {
  const Bytes header = Header("Vastor", 8, 2);
  // Every proper prefix is tried, from the empty file to one byte short of the header, so the cut
  // falls once at each place in each field.
  for (size_t size = 0; size < header.size(); ++size) {
    Put("C:\\a.bck", Prefix(header, size));
    ExpectCannotReadArchive(bf_, "C:\\a.bck");
  }
  // A title length that is negative, then one of 1,000 with only 12 bytes behind it: here the
  // header is wrong in its value, not just short.
  Put("C:\\a.bck", Cat({Int32(-1), Int32(0), Int32(0), EndMarker()}));
  ExpectCannotReadArchive(bf_, "C:\\a.bck");
  Put("C:\\a.bck", Cat({Int32(1000), Int32(0), Int32(0), EndMarker()}));
  ExpectCannotReadArchive(bf_, "C:\\a.bck");
}

TEST_F(RestoreFailuresTest, StreamModeWithoutAStreamIsCannotReadArchive) {
  ExpectCannotReadArchive(bf_, ":STREAM");
}

TEST_F(RestoreFailuresTest, ArchiveThatCannotBeOpenedIsCannotReadArchive) {
  Put("C:\\a.bck", kTwoFiles);
  // The archive is in place and whole; only opening it fails, which must look the same to the
  // caller as an unreadable header.
  faulty_fs_.AddRule(FaultRule::Fail({FsOp::kOpen}).On("C:\\a.bck").ForGood());
  ExpectCannotReadArchive(Faulty(), "C:\\a.bck");
}

// Once the header has been read, a failure is reported through the error code and OnError instead
// of an exception. The first entry ends the run, so b.db is not tried, and ErrorFile names the
// target and not the archive.
TEST_F(RestoreFailuresTest, TargetThatCannotBeCreatedIsError1) {
  Put("C:\\a.bck", kTwoFiles);
  faulty_fs_.AddRule(FaultRule::Fail({FsOp::kCreate}).Under("C:\\R\\").ForGood());
  engine::TBackupFile& bf = Faulty();
  EXPECT_FALSE(bf.Restore("C:\\a.bck", "C:\\R"));
  EXPECT_EQ(bf.Error(), engine::BackupError::kCannotReadFile);
  EXPECT_FALSE(bf.ContinueFlag());
  EXPECT_EQ(errors_,
            (std::vector<std::pair<int32_t, std::string>>{
                {engine::ToCode(engine::BackupError::kCannotReadFile), "Cannot read file"}}));
  // The only event is the closing one at 100 percent, which comes even though no file was
  // restored.
  ASSERT_EQ(progress_.size(), 1u);
  EXPECT_EQ(progress_[0].percent, 100);
  EXPECT_FALSE(Exists("C:\\R\\b.db"));
  EXPECT_EQ(bf.FilesDone(), 0);
  EXPECT_EQ(bf.ErrorFile(), "C:\\R\\a.db");
  EXPECT_FALSE(bf.ErrorReason().empty());
}

TEST_F(RestoreFailuresTest, WithoutOnErrorTheReportIsOneErrorBox) {
  Put("C:\\a.bck", kTwoFiles);
  faulty_fs_.AddRule(FaultRule::Fail({FsOp::kCreate}).Under("C:\\R\\").ForGood());
  engine::TBackupFile& bf = Faulty();
  bf.SetOnError(nullptr);
  // The answer is set beforehand, because the box comes up while Restore is still running.
  drives_.boxes().Answer(platform::BoxResult::kOk);
  EXPECT_FALSE(bf.Restore("C:\\a.bck", "C:\\R"));
  ASSERT_EQ(drives_.boxes().Shown().size(), 1u);
  // Under the message: the table file, and the host's reason.
  ASSERT_FALSE(bf.ErrorReason().empty());
  EXPECT_EQ(drives_.boxes().Shown()[0].text,
            "Cannot read file\nFile: C:\\R\\a.db (" + bf.ErrorReason() + ")");
  EXPECT_EQ(drives_.boxes().Shown()[0].icon, platform::BoxIcon::kError);
}

struct BlockFailure {
  const char* name;
  Bytes block;  // the first entry's data block, after which the archive ends
  // Bytes that may be written before the file system fails. The cases that are not about writing
  // use 1 << 30, far more than their blocks hold, so the rule stays without effect there.
  int64_t write_limit;
  std::string reason;  // ErrorReason afterwards
  bool archive_fault;  // the archive is named (with the entry), not the target
};

// Takes Faulty and the recorded events from the plain fixture and adds only the parameter.
class RestoreBlockFailureTest : public RestoreFailuresTest,
                                public testing::WithParamInterface<BlockFailure> {};

TEST_P(RestoreBlockFailureTest, IsError1AndLeavesThePreviousFileAsItWas) {
  // An older file at the target, with its own date, shows whether the failed restore touched it.
  // The listing further down must hold that file alone, so a temporary file left behind would fail
  // the test too.
  drives_.WriteFile("C:\\R\\a.db", "previous", kDate2);
  Put("C:\\a.bck", Cat({Header("", 1, 1), Entry("c:\\a.db", kDate1), GetParam().block}));
  faulty_fs_.AddRule(FaultRule::FileWriteBudget(GetParam().write_limit));
  engine::TBackupFile& bf = Faulty();
  EXPECT_FALSE(bf.Restore("C:\\a.bck", "C:\\R"));
  EXPECT_EQ(bf.Error(), engine::BackupError::kCannotReadFile);
  EXPECT_EQ(errors_,
            (std::vector<std::pair<int32_t, std::string>>{
                {engine::ToCode(engine::BackupError::kCannotReadFile), "Cannot read file"}}));
  EXPECT_EQ(bf.ErrorFile(), GetParam().archive_fault ? "C:\\a.bck" : "C:\\R\\a.db");
  // An entry is named only when the archive is at fault; for a failed write the target's name says
  // enough.
  EXPECT_EQ(bf.ErrorEntry(), GetParam().archive_fault ? "c:\\a.db" : "");
  EXPECT_EQ(bf.ErrorReason(), GetParam().reason);
  EXPECT_EQ(Read("C:\\R\\a.db"), "previous");
  EXPECT_EQ(Age("C:\\R\\a.db"), kDate2);
  EXPECT_EQ(Listing("C:\\R"), std::vector<std::string>{"a.db"});
  EXPECT_EQ(bf.FilesDone(), 0);
  EXPECT_EQ(progress_.back().percent, 100);
}

// In the first case the length -9 is complete but nothing follows it, so the archive ends inside a
// chunk and not inside a length. The write case allows 20,000 of 40,000 bytes, so it fails partway
// through the file. The legacy length 32,784 is one more than the longest stored chunk, 32,782
// bytes and a flag.
INSTANTIATE_TEST_SUITE_P(
    Blocks, RestoreBlockFailureTest,
    testing::Values(
        BlockFailure{"ArchiveEndsInsideTheBlock",
                     Cat({Bytes{'E', 'C', '2', 0}, StoredChunk(TextBytes("part")), Int32(-9)}),
                     1 << 30, "the archive ends inside a chunk", true},
        BlockFailure{"UnknownMagic", Cat({TextBytes("EC3"), Bytes{0}, Int32(0), EndMarker()}),
                     1 << 30, "Invalid archive type", true},
        BlockFailure{"WriteThatFallsShort", Cat({CurrentBlockOf(Noise(40000, 3)), EndMarker()}),
                     20000, "Stream write error", false},
        BlockFailure{"LegacyChunkTooLong",
                     Cat({Bytes{'E', 'C', 'S', 0}, Int32(40000), Int32(32784)}), 1 << 30,
                     "a length of 32784 bytes that no record can have", true}),
    [](const testing::TestParamInfo<BlockFailure>& info) { return info.param.name; });

TEST_F(RestoreFailuresTest, CompressionErrorIsError6AndTheEntryIsNotWritten) {
  Bytes stream = ZlibStream(Noise(1000, 5), 0);
  // Index 3 lies behind the two-byte zlib header, so the stream still starts like a valid one and
  // the fault shows only while inflating. The stored chunk before it is good, which means that the
  // entry has already yielded data when it fails.
  stream[3] ^= 0xFF;
  Put("C:\\a.bck", Cat({Header("", 1, 2), Entry("c:\\a.db", kDate1),
                        CurrentBlock({StoredChunk(TextBytes("ok")),
                                      RawChunk(static_cast<int32_t>(stream.size()), stream)}),
                        Entry("c:\\b.db", kDate1), CurrentBlockOf(TextBytes("b")), EndMarker()}));
  EXPECT_FALSE(bf_.Restore("C:\\a.bck", "C:\\R"));
  EXPECT_EQ(bf_.Error(), engine::BackupError::kCompressionError);
  EXPECT_EQ(errors_,
            (std::vector<std::pair<int32_t, std::string>>{
                {engine::ToCode(engine::BackupError::kCompressionError), "Compression error"}}));
  // Damage is the archive's: the volume and the entry are named.
  EXPECT_EQ(bf_.ErrorFile(), "C:\\a.bck");
  EXPECT_EQ(bf_.ErrorEntry(), "c:\\a.db");
  EXPECT_FALSE(bf_.ErrorReason().empty());
  EXPECT_EQ(bf_.FilesDone(), 0);
  // Neither a part of a.db nor the intact b.db after it may be there: without PassOverDamage the
  // run ends at the damage.
  EXPECT_EQ(Listing("C:\\R"), std::vector<std::string>{});
}

TEST_F(RestoreFailuresTest, DirectoryThatCannotBeMadeSkipsTheEntryAndFailsTheRun) {
  // A plain file takes the name that the first entry needs as a directory.
  drives_.WriteFile("C:\\R\\blocked", "a file where a directory is wanted");
  Put("C:\\a.bck",
      Cat({Header("", 2, 2), Entry("c:\\blocked\\a.db", kDate1), CurrentBlockOf(Prose(30000)),
           Entry("c:\\fine\\b.db", kDate1), CurrentBlockOf(TextBytes("b")), EndMarker()}));
  // With the full path kept, a.db belongs in C:\R\blocked. Without it the entry would go straight
  // into C:\R and never meet the obstacle.
  bf_.SetRestoreFullPath(true);
  // Unlike a target that cannot be created, this costs only the one entry: b.db is still restored,
  // yet the run returns false and reports once.
  EXPECT_FALSE(bf_.Restore("C:\\a.bck", "C:\\R"));
  EXPECT_EQ(Read("C:\\R\\fine\\b.db"), "b");
  EXPECT_EQ(bf_.Error(), engine::BackupError::kCannotReadFile);
  EXPECT_EQ(errors_,
            (std::vector<std::pair<int32_t, std::string>>{
                {engine::ToCode(engine::BackupError::kCannotReadFile), "Cannot read file"}}));
  EXPECT_EQ(bf_.FilesDone(), 1);
  ASSERT_EQ(notices_.size(), 1u);
  EXPECT_EQ(notices_[0].notice, engine::rnNoDirectory);
  EXPECT_EQ(notices_[0].file, "C:\\R\\blocked\\a.db");
  // The failure is the directory's, not the last entry's.
  EXPECT_EQ(bf_.CurrentFile(), "C:\\R\\fine\\b.db");
  EXPECT_EQ(bf_.ErrorFile(), "C:\\R\\blocked");
  EXPECT_EQ(bf_.ErrorReason(), "a file stands in the way");
}

TEST_F(RestoreFailuresTest, HandlerThatClearsContinueStopsWithoutAReportOrAPartialFile) {
  Put("C:\\a.bck",
      Cat({Header("", 1, 2), Entry("c:\\a.db", kDate1), CurrentBlockOf(Noise(40000, 1)),
           Entry("c:\\b.db", kDate1), CurrentBlockOf(TextBytes("b")), EndMarker()}));
  bf_.SetOnProgress(
      [](platform::TObject*, const std::string& file, engine::TPercentage, bool& go_on) {
        // Stops at the first event that names a file; events with an empty name are let through.
        if (!file.empty()) go_on = false;
      });
  EXPECT_FALSE(bf_.Restore("C:\\a.bck", "C:\\R"));
  // A stop by the handler returns false like a failure but sets no error, so callers need Error to
  // tell the two apart.
  EXPECT_EQ(bf_.Error(), engine::BackupError::kNone);
  EXPECT_TRUE(errors_.empty());
  EXPECT_EQ(bf_.FilesDone(), 0);
  EXPECT_EQ(Listing("C:\\R"), std::vector<std::string>{});
}

struct CutCase {
  const char* name;
  // Counted from the start of the archive. Keeping 20 leaves the 13 header bytes, the 4 of the
  // name's length and 3 of the name's 7; keeping 26 leaves the whole name and 2 of the date's 4
  // bytes.
  size_t keep;  // bytes of kTwoFiles kept
};

class RestoreCutRecordTest : public RestoreFailuresTest,
                             public testing::WithParamInterface<CutCase> {};

// A cut in the records between data blocks leaves as EReadError, while a cut inside a block gives
// error 1 with a report, as RestoreBlockFailureTest shows.
TEST_P(RestoreCutRecordTest, IsAReadFailureThatLeavesRestore) {
  Put("C:\\a.bck", Prefix(kTwoFiles, GetParam().keep));
  EXPECT_THROW(bf_.Restore("C:\\a.bck", "C:\\R"), platform::EReadError);
  EXPECT_FALSE(bf_.Busy());
  EXPECT_TRUE(errors_.empty());
  // The exception must come without an event that has an empty file name.
  for (const ProgressEvent& event : progress_) EXPECT_NE(event.file, "");
}

// kTwoFiles: header 13 bytes, a.db's entry 4 + 7 + 4, its block 4 + 4 + 11 + 4.
INSTANTIATE_TEST_SUITE_P(Cuts, RestoreCutRecordTest,
                         testing::Values(CutCase{"InsideTheFirstRecordLength", 15},
                                         CutCase{"InsideTheName", 20}, CutCase{"InsideTheDate", 26},
                                         CutCase{"InsideTheNextRecordLength", 13 + 15 + 23 + 2},
                                         CutCase{"BeforeTheEndMarker", kTwoFiles.size() - 4}),
                         [](const testing::TestParamInfo<CutCase>& info) {
                           return info.param.name;
                         });

// An unknown block leaves Restore; the archive ending inside a skipped
// entry's block is told as inside any entry (error 1, the volume and the
// entry named).
TEST_F(RestoreFailuresTest, SkippedEntrysDamagedBlock) {
  // No a.db exists under C:\R, so this mode skips the entry and its block is only passed over.
  bf_.SetRestoreMode(engine::rmExisting);
  // The fourth byte of the magic is 'x' where zero belongs. In an entry being restored an unknown
  // magic is error 1; in a skipped one it leaves as an exception.
  Put("C:\\a.bck",
      Cat({Header("", 1, 1), Entry("c:\\a.db", kDate1), TextBytes("EC2x"), EndMarker()}));
  try {
    bf_.Restore("C:\\a.bck", "C:\\R");
    FAIL() << "no exception";
  } catch (const platform::Exception& e) {
    EXPECT_STREQ(e.what(), "Invalid archive type");
  }
  EXPECT_TRUE(errors_.empty());
  // The length 5 is complete and its data is absent, yet the expected reason speaks of a chunk
  // length, unlike the reason for an entry that is being restored. The same component is used
  // again here, so the exception before must not have left it unusable.
  Put("C:\\a.bck",
      Cat({Header("", 1, 1), Entry("c:\\a.db", kDate1), Bytes{'E', 'C', '2', 0}, Int32(5)}));
  EXPECT_FALSE(bf_.Restore("C:\\a.bck", "C:\\R"));
  EXPECT_EQ(bf_.Error(), engine::BackupError::kCannotReadFile);
  EXPECT_EQ(bf_.ErrorFile(), "C:\\a.bck");
  EXPECT_EQ(bf_.ErrorEntry(), "c:\\a.db");
  EXPECT_EQ(bf_.ErrorReason(), "the archive ends inside a chunk length");
  EXPECT_EQ(errors_.size(), 1u);
}

TEST_F(RestoreFailuresTest, BareTargetNameIsUnableToCreateDirectory) {
  Put("C:\\a.bck", kTwoFiles);
  // The handler gets the target name by reference and may replace it. This one leaves a name
  // without a directory, which ends in an exception and not in an error code.
  bf_.SetOnRestoreFile(
      [](platform::TObject*, std::string& name, int32_t, bool&) { name = "bare.db"; });
  try {
    bf_.Restore("C:\\a.bck", "C:\\R");
    FAIL() << "no exception";
  } catch (const platform::Exception& e) {
    EXPECT_STREQ(e.what(), "Unable to create directory");
  }
  EXPECT_FALSE(bf_.Busy());
}

TEST_F(RestoreFailuresTest, ExceptionOfAHandlerLeavesRestore) {
  Put("C:\\a.bck", kTwoFiles);
  // The type is deliberately not one of the platform's exceptions: it must reach the caller
  // unchanged, with Busy cleared and nothing reported on the way.
  bf_.SetOnRestoreFile([](platform::TObject*, std::string&, int32_t, bool&) {
    throw std::runtime_error("handler");
  });
  EXPECT_THROW(bf_.Restore("C:\\a.bck", "C:\\R"), std::runtime_error);
  EXPECT_FALSE(bf_.Busy());
  EXPECT_TRUE(errors_.empty());
}

TEST_F(RestoreFailuresTest, RecordLongerThanAnyPathIsAReadFailure) {
  // All 32,768 bytes of the name are present and the rest of the archive is well formed, so it is
  // the length that is refused and not an early end of the file.
  Put("C:\\a.bck", Cat({Header("", 0, 0), Int32(32768), Bytes(32768, 'a'), Int32(kDate1),
                        CurrentBlock({}), EndMarker()}));
  EXPECT_THROW(bf_.Restore("C:\\a.bck", "C:\\R"), platform::EReadError);
  // The largest int32 with nothing behind it must end in the same exception.
  Put("C:\\a.bck", Cat({Header("", 0, 0), Int32(0x7FFFFFFF)}));
  EXPECT_THROW(bf_.Restore("C:\\a.bck", "C:\\R"), platform::EReadError);
}

}  // namespace
