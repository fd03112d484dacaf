// The failures of a run: which are reported at the end (and how), which
// leave Backup as exceptions, and what the archive holds afterwards.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <stdexcept>

#include "backup_fixture.h"
#include "engine/error_code.h"
#include "platform/errors.h"
#include "platform/scripted_message_boxes.h"
#include "platform/stream.h"
#include "tests/support/status_assertions.h"

namespace engine {
namespace {

using platform::testing::FaultRule;
using platform::testing::FsOp;
using testing::ElementsAre;
using testing::Pair;

std::string Bytes(const platform::MemoryStream& stream) {
  return std::string(stream.Bytes().begin(), stream.Bytes().end());
}

// Runs Backup over two files, a.db of 3 bytes and b.db of 40000, into a memory stream unless a
// test names a path. At 16384 bytes a chunk, b.db takes three: 16384, 16384 and 7232.
class FailureTest : public BackupTest {
 public:
  // For the arrangements of the failure table.
  using BackupTest::backup_;
  using BackupTest::faulty_;

 protected:
  void SetUp() override {
    drives_.WriteFile("C:\\Data\\a.db", "abc", kExampleDate);
    drives_.WriteFile("C:\\Data\\b.db", std::string(40000, 'b'), kExampleDate);
    backup_->SetBackupStream(&stream_);
  }
  platform::MemoryStream stream_;
};

// A run opens each file once to measure it and again to archive it. From(2) lets the measuring of
// b.db pass and refuses the later opens, so the failure comes when its name is already in the
// archive.
TEST_F(FailureTest, FileThatCannotBeOpenedForArchivingEndsTheArchiveAfterItsName) {
  UseFaultyFileSystem();
  // UseFaultyFileSystem builds a new component, so the stream given in SetUp has to be given
  // again.
  backup_->SetBackupStream(&stream_);
  // Measured, then not opened again.
  faulty_.AddRule(FaultRule::Fail({FsOp::kOpen}).On("C:\\Data\\b.db").From(2).ForGood());
  EXPECT_FALSE(Run({"c:\\data\\*.db"}, ":STREAM"));
  EXPECT_THAT(errors_, ElementsAre(Pair(ToCode(BackupError::kCannotReadFile), "Cannot read file")));
  const std::string bytes = Bytes(stream_);
  // The last 16 bytes are a length of 0x0C, 12, and the 12 characters of the name: no date, block
  // or end marker follows.
  EXPECT_EQ(bytes.substr(bytes.size() - 16), std::string("\x0C\0\0\0", 4) + "c:\\data\\b.db");
  EXPECT_EQ(backup_->FilesDone(), 1);
  EXPECT_EQ(backup_->CurrentFile(), "c:\\data\\b.db");
  EXPECT_EQ(events_.back().percent, 100);
}

// Each recorded failure names the file or volume it concerns and the host's
// words for its cause; a later run starts without them.
struct WhyCase {
  const char* name;
  // Runs after the faulty file system and the stream are in place, so a case can override either,
  // as NoStream does with a null stream.
  std::function<void(FailureTest&)> arrange;
  const char* archive;
  BackupError error;
  const char* file;
  const char* reason;
};

class FailureReasonTest : public FailureTest, public testing::WithParamInterface<WhyCase> {};

TEST_P(FailureReasonTest, NamesTheFileAndTheCause) {
  const WhyCase& c = GetParam();
  UseFaultyFileSystem();
  backup_->SetBackupStream(&stream_);
  c.arrange(*this);
  EXPECT_FALSE(Run({"c:\\data\\*.db"}, c.archive));
  EXPECT_EQ(backup_->Error(), c.error);
  EXPECT_EQ(backup_->ErrorFile(), c.file);
  EXPECT_EQ(backup_->ErrorReason(), c.reason);

  // Undoes what the cases set that could stop the second run: the fault rules, the file IDs, the
  // volume size and a null stream. That run has to succeed, since it shows that file and reason
  // are emptied.
  faulty_.ClearRules();
  backup_->SetSaveFileID(false);
  backup_->SetMaxSize(0);
  backup_->SetBackupStream(&stream_);
  ASSERT_TRUE(Run({"c:\\data\\a.db"}, ":STREAM"));
  EXPECT_EQ(backup_->ErrorFile(), "");
  EXPECT_EQ(backup_->ErrorReason(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Failures, FailureReasonTest,
    testing::Values(
        WhyCase{"FileNotOpened",
                [](FailureTest& t) {
                  t.faulty_.AddRule(
                      FaultRule::Fail({FsOp::kOpen}).On("C:\\Data\\b.db").From(2).ForGood());
                },
                ":STREAM", BackupError::kCannotReadFile, "c:\\data\\b.db",
                "Permission denied (injected)"},
        WhyCase{"ArchiveNotCreated", [](FailureTest&) {}, "C:\\missing\\x.bck",
                BackupError::kCannotWriteArchive, "C:\\missing\\x.bck",
                "its directory does not exist"},
        WhyCase{"DiskFull",
                [](FailureTest& t) {
                  // The volume size is far above the 100 bytes the disk accepts, so the full disk
                  // ends the run before a volume change could.
                  t.backup_->SetMaxSize(1000000);
                  t.faulty_.AddRule(FaultRule::DiskWriteBudget(100));
                },
                "A:\\x.bck", BackupError::kCannotWriteArchive, "A:\\x.bck",
                "No space left on device (injected)"},
        WhyCase{"NextVolumeNotCreated",
                [](FailureTest& t) {
                  // Uncompressed, the 40000 bytes of b.db cannot fit a volume of 20000, so a
                  // second volume is needed. Compressed, one repeated byte would shrink far below
                  // that size.
                  t.backup_->SetMaxSize(20000);
                  t.backup_->SetCompressionLevel(clNone);
                  t.faulty_.AddRule(FaultRule::Fail({FsOp::kCreate}).Under("a:\\x.002").ForGood());
                  // Leaves its arguments alone, so the run goes on to create x.002 and meets the
                  // refusal there.
                  t.backup_->SetOnNeedDisk([](TObject*, uint16_t, bool&) {});
                },
                "A:\\x.bck", BackupError::kCannotWriteArchive, "A:\\x.002",
                "Permission denied (injected)"},
        WhyCase{"NoStream", [](FailureTest& t) { t.backup_->SetBackupStream(nullptr); }, ":STREAM",
                BackupError::kCannotWriteArchive, ":STREAM",
                "no stream was given to write the archive to"},
        WhyCase{"NoTemporaryFile",
                [](FailureTest& t) {
                  // The temporary file is there to save the file IDs, so the case needs this
                  // setting to reach the refused create. No file came into being, so the failure
                  // names the directory.
                  t.backup_->SetSaveFileID(true);
                  t.faulty_.AddRule(
                      FaultRule::Fail({FsOp::kCreate}).Under("C:\\Temp\\FID").ForGood());
                },
                ":STREAM", BackupError::kCannotCreateTempFile, "C:\\Temp\\",
                "no temporary file can be created in this directory"}),
    [](const testing::TestParamInfo<WhyCase>& info) { return info.param.name; });

// Without From(2) the first open, the one for measuring, is refused. That happens before the
// archive is created, and the exception reaches the caller in place of a recorded error.
TEST_F(FailureTest, FileThatCannotBeOpenedWhenMeasuredLeavesBackupAsException) {
  UseFaultyFileSystem();
  faulty_.AddRule(FaultRule::Fail({FsOp::kOpen}).On("C:\\Data\\b.db").ForGood());
  ASSERT_OK(drives_.fs().CreateDir("C:\\out"));
  EXPECT_THROW(Run({"c:\\data\\*.db"}, "C:\\out\\x.bck"), platform::EFOpenError);
  EXPECT_FALSE(backup_->Busy());
  EXPECT_TRUE(Names("C:\\out\\*.*").empty()) << "the archive was created";
  ASSERT_EQ(events_.size(), 1u);  // the first event only
  EXPECT_TRUE(errors_.empty());
}

// b.db is deleted during a.db's event, when the header already counts both files. The run still
// succeeds, so the header can promise more than the entries hold: 2 files and 3 + 40000 = 40003
// bytes against one entry.
TEST_F(FailureTest, DisappearedFileIsSkippedButCounted) {
  on_progress_ = [&](const ProgressEvent& e, bool&) {
    if (e.file == "c:\\data\\a.db") {
      ASSERT_OK(drives_.fs().DeleteFile("C:\\Data\\b.db"));
    }
  };
  ASSERT_TRUE(Run({"c:\\data\\*.db"}, ":STREAM"));
  const auto image = testing_archive::Parse(Bytes(stream_));
  EXPECT_EQ(image.file_count, 2);
  EXPECT_EQ(image.total_size, 40003);
  ASSERT_EQ(image.entries.size(), 1u);
  EXPECT_EQ(backup_->FilesDone(), 1);
}

TEST_F(FailureTest, ArchiveThatCannotBeCreated) {
  EXPECT_FALSE(Run({"c:\\data\\*.db"}, "C:\\missing\\dir\\x.bck"));
  EXPECT_THAT(errors_, ElementsAre(Pair(ToCode(BackupError::kCannotWriteArchive),
                                        "Cannot write to archive")));
  EXPECT_EQ(backup_->FilesDone(), 0);
  EXPECT_EQ(events_.size(), 2u);
}

TEST_F(FailureTest, StreamModeWithoutStream) {
  backup_->SetBackupStream(nullptr);
  EXPECT_FALSE(Run({"c:\\data\\*.db"}, ":STREAM"));
  EXPECT_THAT(errors_, ElementsAre(Pair(ToCode(BackupError::kCannotWriteArchive),
                                        "Cannot write to archive")));
}

TEST_F(FailureTest, DiskFullDuringAChunk) {
  UseFaultyFileSystem();
  backup_->SetMaxSize(1000000);
  faulty_.AddRule(FaultRule::DiskWriteBudget(100));
  EXPECT_FALSE(Run({"c:\\data\\*.db"}, "A:\\x.bck"));
  EXPECT_THAT(errors_, ElementsAre(Pair(ToCode(BackupError::kCannotWriteArchive),
                                        "Cannot write to archive")));
  EXPECT_LE(drives_.ReadFile("A:\\x.bck").size(), 100u);
}

TEST_F(FailureTest, NextVolumeThatCannotBeCreated) {
  UseFaultyFileSystem();
  backup_->SetMaxSize(20000);
  backup_->SetCompressionLevel(clNone);
  faulty_.AddRule(FaultRule::Fail({FsOp::kCreate}).Under("a:\\x.002").ForGood());
  backup_->SetOnNeedDisk([](TObject*, uint16_t, bool&) {});
  EXPECT_FALSE(Run({"c:\\data\\b.db"}, "A:\\x.bck"));
  EXPECT_THAT(errors_, ElementsAre(Pair(ToCode(BackupError::kCannotWriteArchive),
                                        "Cannot write to archive")));
  const std::string first = drives_.ReadFile("A:\\x.bck");
  // The first volume is closed with its continuation record before the next is created, so it
  // names disk 002 although that volume could not be made.
  EXPECT_EQ(first.substr(first.size() - 12), "NEXT:DISK002");
}

TEST_F(FailureTest, CompressionErrorTerminatesTheBlockAndStops) {
  // The cast passes a level the compressor rejects, so the first chunk fails and is not written.
  backup_->SetCompressionLevel(static_cast<TCompressionLevel>(4));
  EXPECT_FALSE(Run({"c:\\data\\*.db"}, ":STREAM"));
  EXPECT_THAT(errors_,
              ElementsAre(Pair(ToCode(BackupError::kCompressionError), "Compression error")));
  const auto image = testing_archive::Parse(Bytes(stream_));
  ASSERT_EQ(image.entries.size(), 1u);
  EXPECT_TRUE(image.entries[0].blocks[0].lengths.empty());
  EXPECT_TRUE(image.entries[0].blocks[0].terminated);
  EXPECT_FALSE(image.end_marker);
  // The block is closed, so the bytes end between records: Parse finds no further length and
  // reports neither truncation nor an end marker.
  EXPECT_FALSE(image.truncated);
  EXPECT_EQ(ChunkEvents().size(), 1u);  // raised also for the chunk not written
}

TEST_F(FailureTest, HandlerClearingContinueAtTheFirstEventLeavesTheHeaderOnly) {
  on_progress_ = [](const ProgressEvent& e, bool& Continue) {
    // The last event has an empty file too; the percentage tells the two apart.
    if (e.percent == 0 && e.file.empty()) Continue = false;
  };
  EXPECT_FALSE(Run({"c:\\data\\*.db"}, ":STREAM"));
  // The header alone: 4 bytes of title length, 6 of title, 4 of total size and 4 of file count.
  EXPECT_EQ(stream_.Bytes().size(), 18u);
  EXPECT_EQ(events_.size(), 2u);
  EXPECT_EQ(events_.back().percent, 100);
  EXPECT_TRUE(errors_.empty());
  // A stop asked for by the handler makes Run return false without being an error.
  EXPECT_EQ(backup_->Error(), BackupError::kNone);
}

TEST_F(FailureTest, HandlerClearingContinueAtTheFirstChunkLeavesOneChunk) {
  on_progress_ = [](const ProgressEvent& e, bool& Continue) {
    if (e.file == "c:\\data\\b.db") Continue = false;
  };
  // b.db comes first in the list, so stopping at its first chunk leaves its other two chunks
  // unread and a.db out of the archive.
  EXPECT_FALSE(Run({"c:\\data\\b.db", "c:\\data\\a.db"}, ":STREAM"));
  const auto image = testing_archive::Parse(Bytes(stream_));
  ASSERT_EQ(image.entries.size(), 1u);
  EXPECT_EQ(image.entries[0].blocks[0].lengths.size(), 1u);
  EXPECT_TRUE(image.entries[0].blocks[0].terminated);
  EXPECT_FALSE(image.end_marker);
  EXPECT_FALSE(image.truncated);
  // The file that was stopped still counts as done, although one of its three chunks is in the
  // archive.
  EXPECT_EQ(backup_->FilesDone(), 1);
  EXPECT_TRUE(errors_.empty());
}

TEST_F(FailureTest, ErrorBoxWhenOnErrorIsUnassigned) {
  report_errors_ = false;
  // The box is shown inside Run, so its answer has to be waiting beforehand.
  drives_.boxes().Answer(platform::BoxResult::kOk);
  EXPECT_FALSE(Run({"c:\\data\\*.db"}, "C:\\missing\\x.bck"));
  ASSERT_EQ(drives_.boxes().Shown().size(), 1u);
  // Under the message: the archive, and the host's reason.
  ASSERT_FALSE(backup_->ErrorReason().empty());
  EXPECT_EQ(
      drives_.boxes().Shown()[0].text,
      "Cannot write to archive\nArchive: C:\\missing\\x.bck (" + backup_->ErrorReason() + ")");
  EXPECT_EQ(drives_.boxes().Shown()[0].icon, platform::BoxIcon::kError);
  EXPECT_EQ(drives_.boxes().Shown()[0].buttons, platform::BoxButtons::kOk);
}

TEST_F(FailureTest, ExceptionInAPerChunkEventIsAWriteFailure) {
  on_progress_ = [](const ProgressEvent& e, bool&) {
    // Events without a file, the first and the last, are let through, because an exception there
    // would leave Run instead of being reported.
    if (!e.file.empty()) throw std::runtime_error("handler");
  };
  EXPECT_FALSE(Run({"c:\\data\\b.db"}, ":STREAM"));
  EXPECT_THAT(errors_, ElementsAre(Pair(ToCode(BackupError::kCannotWriteArchive),
                                        "Cannot write to archive")));
  // Returned at once: one chunk, no terminator.
  const auto image = testing_archive::Parse(Bytes(stream_));
  ASSERT_EQ(image.entries.size(), 1u);
  // Stopping through Continue closes the block; an exception does not, so Parse runs out of bytes
  // inside it.
  EXPECT_FALSE(image.entries[0].blocks[0].terminated);
}

TEST_F(FailureTest, ExceptionInNeedDiskIsAWriteFailure) {
  backup_->SetMaxSize(20000);
  backup_->SetCompressionLevel(clNone);
  backup_->SetOnNeedDisk([](TObject*, uint16_t, bool&) { throw std::runtime_error("disk"); });
  EXPECT_FALSE(Run({"c:\\data\\b.db"}, "A:\\x.bck"));
  EXPECT_THAT(errors_, ElementsAre(Pair(ToCode(BackupError::kCannotWriteArchive),
                                        "Cannot write to archive")));
  // The volume being asked for, not the one just closed.
  EXPECT_EQ(backup_->ErrorFile(), "A:\\x.002");
  // The handler is asked before the volume is created, so its exception leaves no file behind.
  EXPECT_FALSE(drives_.Exists("A:\\x.002"));
}

// These two events are raised where exceptions are not turned into a write failure, so the
// exception reaches the caller and no error is recorded. The second round reuses the component,
// which must have come out of the first not busy.
TEST_F(FailureTest, ExceptionInTheFirstOrLastEventLeavesBackup) {
  for (const int percent : {0, 100}) {
    SCOPED_TRACE(percent);
    events_.clear();
    on_progress_ = [percent](const ProgressEvent& e, bool&) {
      if (e.file.empty() && e.percent == percent) throw std::runtime_error("edge");
    };
    EXPECT_THROW(Run({"c:\\data\\a.db"}, ":STREAM"), std::runtime_error);
    EXPECT_FALSE(backup_->Busy());
    EXPECT_TRUE(errors_.empty());
  }
}

TEST(ErrorBoxTextTest, SecondLineNamesWhatTheCodeConcernsInUtf8) {
  // Each row is one call of ErrorBoxText. The code picks the message and, without an entry, the
  // label of the second line. ANSI text comes out as UTF-8, so the byte C8 becomes Č, while a
  // reason already in UTF-8 is kept as it is.
  const struct {
    // A plain number and not the enumeration, so that a row can hold a code such as 9 that has no
    // message.
    int32_t code;
    const char* file;    // ANSI
    const char* reason;  // the host's (UTF-8) or the engine's (ANSI)
    const char* text;
    const char* entry = "";  // ANSI: the archive gave out inside it
  } kCases[] = {
      {ToCode(BackupError::kCannotWriteArchive), "A:\\Vastor.bck", "No space left on device",
       "Cannot write to archive\nArchive: A:\\Vastor.bck (No space left on device)"},
      {ToCode(BackupError::kCannotReadFile), "C:\\DATA\\\xC8\xEDseln\xEDk.db", "Permission denied",
       "Cannot read file\nFile: C:\\DATA\\Číselník.db (Permission denied)"},
      {ToCode(BackupError::kCannotCreateTempFile), "C:\\TEMP\\FID1.tmp", "",
       "Cannot create temporary file to save the file IDs\n"
       "Temporary file: C:\\TEMP\\FID1.tmp"},
      {ToCode(BackupError::kCompressionError), "C:\\a.db", "Prístup zamietnutý",
       "Compression error\nFile: C:\\a.db (Prístup zamietnutý)"},
      {ToCode(BackupError::kCannotReadFile), "C:\\a.db", "Cannot open file C:\\\xC8.db",
       "Cannot read file\nFile: C:\\a.db (Cannot open file C:\\Č.db)"},
      // Nothing known: the message alone; a reason alone stands by itself.
      {ToCode(BackupError::kCannotWriteArchive), "", "", "Cannot write to archive"},
      {ToCode(BackupError::kCannotWriteArchive), "", "Input/output error",
       "Cannot write to archive\nInput/output error"},
      // A code outside the enumeration has no text.
      {9, "", "", ""},
      // The archive's fault inside an entry: whatever the code, the archive
      // and the entry.
      {ToCode(BackupError::kCompressionError), "A:\\Vastor.bck", "the compressed data is damaged",
       "Compression error\nArchive: A:\\Vastor.bck, c:\\data\\Č.db (the compressed data is "
       "damaged)",
       "c:\\data\\\xC8.db"},
      {ToCode(BackupError::kCannotReadFile), "A:\\Vastor.002", "the archive ends inside a chunk",
       "Cannot read file\nArchive: A:\\Vastor.002, c:\\a.db (the archive ends inside a chunk)",
       "c:\\a.db"},
  };
  for (const auto& c : kCases) {
    // The rows have no names, so the expected text shows which one failed.
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ErrorBoxText(c.code, c.file, c.reason, c.entry), c.text);
  }
}

// ReportError is called without a run before it, so the component has no file or reason to add. No
// error handler is set, which makes the report a message box.
TEST(ErrorBoxTextTest, NoFileKnownShowsTheMessageAlone) {
  test_support::TestDrives drives;
  TBackupFile bf(nullptr, &drives.services());
  drives.boxes().Answer(platform::BoxResult::kOk);
  bf.ReportError(ToCode(BackupError::kCannotWriteArchive));
  ASSERT_EQ(drives.boxes().Shown().size(), 1u);
  EXPECT_EQ(drives.boxes().Shown()[0].text, "Cannot write to archive");
  EXPECT_EQ(drives.boxes().Shown()[0].caption, "Error");
}

}  // namespace
}  // namespace engine
