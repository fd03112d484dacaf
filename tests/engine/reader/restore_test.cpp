// Restore: entries, target names, restore modes, the OnRestoreFile handler,
// the file-ID list, stream mode, dates and progress.
#include <gtest/gtest.h>

#include "platform/errors.h"
#include "tests/engine/reader/restore_fixture.h"
#include "tests/support/status_assertions.h"

namespace {

using namespace testing_support;
using engine::TRestoreMode;

class RestoreTest : public RestoreFixture {};

// The header announces exactly data.size() bytes and one file, so the totals agree with the one
// block that follows. Tests that need a header at odds with the content build their archive
// themselves.
Bytes OneFileArchive(const std::string& name, const Bytes& data, int32_t date) {
  return Cat({Header("Vastor", static_cast<int32_t>(data.size()), 1), Entry(name, date),
              CurrentBlockOf(data), EndMarker()});
}

// An archive without entries is a success, not an error. Its total is 0, so a percentage worked
// out as done × 100 / total would divide by zero; the closing event, known by its empty file name,
// still has to say 100.
TEST_F(RestoreTest, EmptyArchiveRestoresNothing) {
  Put("C:\\a.bck", Cat({Header("Vastor", 0, 0), EndMarker()}));
  EXPECT_TRUE(bf_.Restore("C:\\a.bck", "C:\\R"));
  EXPECT_EQ(bf_.FilesDone(), 0);
  ASSERT_EQ(progress_.size(), 1u);
  EXPECT_EQ(progress_[0].file, "");
  EXPECT_EQ(progress_[0].percent, 100);
  EXPECT_FALSE(bf_.Busy());
  EXPECT_TRUE(errors_.empty());
}

// The archive holds no entry at all, yet 1234 and 56 are reported: both values come straight from
// the header and are not counted from the records. The title is the caller's property and must
// survive reading an archive that carries another one.
TEST_F(RestoreTest, HeaderValuesAreTakenAndTheTitleDropped) {
  bf_.SetBackupTitle("mine");
  Put("C:\\a.bck", Cat({Header("Some title", 1234, 56), EndMarker()}));
  EXPECT_TRUE(bf_.Restore("C:\\a.bck", "C:\\R"));
  EXPECT_EQ(bf_.TotalSize(), 1234);
  EXPECT_EQ(bf_.FileCount(), 56);
  EXPECT_EQ(bf_.BackupTitle(), "mine");
}

TEST_F(RestoreTest, TwoFilesAreRestoredWithTheirDates) {
  const Bytes a = TextBytes("abc");
  // More than two full chunks of 16384 bytes, so b.txt is joined from several pieces while a.txt
  // fits in one.
  const Bytes b = Prose(40000);
  Put("C:\\a.bck",
      Cat({Header("Vastor", 40003, 2), Entry("c:\\data\\a.txt", kDate1), CurrentBlockOf(a),
           Entry("c:\\data\\b.txt", kDate2), CurrentBlockOf(b), EndMarker()}));
  EXPECT_TRUE(bf_.Restore("C:\\a.bck", "C:\\R"));
  EXPECT_EQ(Read("C:\\R\\a.txt"), Str(a));
  EXPECT_EQ(Read("C:\\R\\b.txt"), Str(b));
  EXPECT_EQ(Age("C:\\R\\a.txt"), kDate1);
  EXPECT_EQ(Age("C:\\R\\b.txt"), kDate2);
  EXPECT_EQ(bf_.FilesDone(), 2);
  // CurrentFile keeps the last target after the run, and BytesDone runs on across files: 3 +
  // 40000.
  EXPECT_EQ(bf_.CurrentFile(), "C:\\R\\b.txt");
  EXPECT_EQ(bf_.BytesDone(), 40003);
}

// The header promises 80000 bytes but the entries hold only 40000. File events therefore stop at
// 50, and the closing 100 can only come from the end of the run, not from the byte count.
TEST_F(RestoreTest, ProgressCountsChunksPlusOnePerFileAndEndsAt100) {
  const Bytes data = Noise(40000, 2);  // three chunks
  Put("C:\\a.bck", Cat({Header("", 80000, 2), Entry("c:\\x.db", kDate1), CurrentBlockOf(data),
                        Entry("c:\\y.db", kDate1), CurrentBlockOf({}), EndMarker()}));
  EXPECT_TRUE(bf_.Restore("C:\\a.bck", "C:\\R"));
  // x.db raises one event for each of its three chunks and one for the terminator, the empty y.db
  // only its terminator's, and the run itself the last.
  ASSERT_EQ(progress_.size(), 4u + 1u + 1u);
  EXPECT_EQ(progress_[0].file, "C:\\R\\x.db");
  // Integer division cuts the fraction off: 1638400 / 80000 is 20.48, reported as 20.
  EXPECT_EQ(progress_[0].percent, 16384 * 100 / 80000);
  EXPECT_EQ(progress_[2].percent, 40000 * 100 / 80000);
  EXPECT_EQ(progress_[3].percent, 50);  // after the terminator
  EXPECT_EQ(progress_[4].file, "C:\\R\\y.db");
  EXPECT_EQ(progress_[5].file, "");
  EXPECT_EQ(progress_[5].percent, 100);
}

TEST_F(RestoreTest, PercentagesStayRightBeyond32BitProducts) {
  // 22,000,000 bytes: BytesDone × 100 passes 2^31 from 21,474,837 on.
  const Bytes chunk = CompressedChunk(Bytes(16384, 0));
  // The block is built by hand so that one encoded chunk can be repeated: 1342 × 16384 =
  // 21,987,328 bytes, then a last chunk of 12,672 to reach 22,000,000, then the zero length that
  // ends the block.
  Bytes block = {'E', 'C', '2', 0};
  for (int i = 0; i < 1342; ++i) block.insert(block.end(), chunk.begin(), chunk.end());
  block = Cat({block, CompressedChunk(Bytes(22000000 - 1342 * 16384, 0)), Int32(0)});
  Put("C:\\a.bck", Cat({Header("", 44000000, 1), Entry("c:\\z.db", kDate1), block, EndMarker()}));
  EXPECT_TRUE(bf_.Restore("C:\\a.bck", "C:\\R"));
  ASSERT_GT(progress_.size(), 2u);
  int previous = 0;
  // The loop leaves out the closing event, whose 100 does not depend on the product. Starting from
  // 0 also catches a product that wrapped to a negative value: 2,200,000,000 does not fit in a
  // signed 32-bit integer.
  for (size_t i = 0; i + 1 < progress_.size(); ++i) {
    EXPECT_GE(progress_[i].percent, previous);
    previous = progress_[i].percent;
  }
  // The last event of z.db itself: 22,000,000 of the announced 44,000,000 bytes.
  EXPECT_EQ(progress_[progress_.size() - 2].percent, 50);
}

// An empty target_dir sends the file back to its stored path, drive included, and full_path then
// has no effect. With a target, full_path decides whether the stored directories are kept below
// it; the stored drive is dropped either way.
struct NamingCase {
  const char* name;
  const char* target_dir;
  bool full_path;
  const char* expected;
};

class RestoreNamingTest : public RestoreFixture, public testing::WithParamInterface<NamingCase> {};

// CurrentFile is compared letter by letter, so the stored lower-case "c:" must come through
// unchanged when there is no target directory.
TEST_P(RestoreNamingTest, TargetName) {
  bf_.SetRestoreFullPath(GetParam().full_path);
  Put("C:\\a.bck", OneFileArchive("c:\\data\\a.db", TextBytes("x"), kDate1));
  EXPECT_TRUE(bf_.Restore("C:\\a.bck", GetParam().target_dir));
  EXPECT_EQ(bf_.CurrentFile(), GetParam().expected);
  EXPECT_EQ(Read(GetParam().expected), "x");
}

INSTANTIATE_TEST_SUITE_P(
    Names, RestoreNamingTest,
    testing::Values(NamingCase{"FileNamePart", "C:\\R", false, "C:\\R\\a.db"},
                    NamingCase{"TrailingBackslashKept", "C:\\R\\", false, "C:\\R\\a.db"},
                    NamingCase{"FullPath", "C:\\R", true, "C:\\R\\data\\a.db"},
                    NamingCase{"StoredPath", "", false, "c:\\data\\a.db"},
                    NamingCase{"StoredPathIgnoresFullPath", "", true, "c:\\data\\a.db"}),
    [](const testing::TestParamInfo<NamingCase>& info) { return info.param.name; });

struct ModeCase {
  const char* name;
  TRestoreMode mode;
  int existing;  // 0: no target, 1: older target, 2: target of the same date, 3: newer
  bool restored;
};

class RestoreModeTest : public RestoreFixture, public testing::WithParamInterface<ModeCase> {};

TEST_P(RestoreModeTest, Decides) {
  // Indexed by ModeCase::existing. The entry in the archive is dated kDate1, which makes slot 2
  // the equal date; slot 0 is never read, as no file is written for it.
  const int32_t dates[] = {0, platform::MakeFatTime(1999, 12, 31, 23, 59, 58), kDate1, kDate2};
  if (GetParam().existing != 0) drives_.WriteFile("C:\\R\\a.db", "old", dates[GetParam().existing]);
  bf_.SetRestoreMode(GetParam().mode);
  // A second entry shows that a skipped entry's data was passed over whole.
  Put("C:\\a.bck",
      Cat({Header("", 6, 2), Entry("c:\\d\\a.db", kDate1), CurrentBlockOf(Prose(20000)),
           Entry("c:\\d\\next.db", kDate1), CurrentBlockOf(TextBytes("next")), EndMarker()}));
  // next.db has no target beforehand, so it is restored by the modes that create missing files and
  // skipped by the two that only replace existing ones.
  const bool next_restored = GetParam().mode == engine::rmAll ||
                             GetParam().mode == engine::rmNoOverwrite ||
                             GetParam().mode == engine::rmNewer;
  // Skipping by mode is a normal outcome: the run still returns true.
  EXPECT_TRUE(bf_.Restore("C:\\a.bck", "C:\\R"));
  if (GetParam().restored) {
    EXPECT_EQ(Read("C:\\R\\a.db"), Str(Prose(20000)));
  } else if (GetParam().existing != 0) {
    EXPECT_EQ(Read("C:\\R\\a.db"), "old");
  } else {
    EXPECT_FALSE(Exists("C:\\R\\a.db"));
  }
  EXPECT_EQ(Exists("C:\\R\\next.db"), next_restored);
  EXPECT_EQ(bf_.FilesDone(), (GetParam().restored ? 1 : 0) + (next_restored ? 1 : 0));
  if (!GetParam().restored) {
    ASSERT_FALSE(notices_.empty());
    // The first notice is a.db's, as its entry comes first; under rmExisting and rmExistingNewer
    // next.db is skipped after it.
    EXPECT_EQ(notices_[0].notice, engine::rnSkippedByMode);
    EXPECT_EQ(notices_[0].stored_name, "c:\\d\\a.db");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, RestoreModeTest,
    testing::Values(ModeCase{"AllMissing", engine::rmAll, 0, true},
                    ModeCase{"AllNewer", engine::rmAll, 3, true},
                    ModeCase{"NoOverwriteMissing", engine::rmNoOverwrite, 0, true},
                    ModeCase{"NoOverwriteExisting", engine::rmNoOverwrite, 1, false},
                    ModeCase{"NewerMissing", engine::rmNewer, 0, true},
                    ModeCase{"NewerOlderTarget", engine::rmNewer, 1, true},
                    ModeCase{"NewerEqualDate", engine::rmNewer, 2, false},
                    ModeCase{"NewerNewerTarget", engine::rmNewer, 3, false},
                    ModeCase{"ExistingMissing", engine::rmExisting, 0, false},
                    ModeCase{"ExistingPresent", engine::rmExisting, 3, true},
                    ModeCase{"ExistingNewerMissing", engine::rmExistingNewer, 0, false},
                    ModeCase{"ExistingNewerOlderTarget", engine::rmExistingNewer, 1, true},
                    ModeCase{"ExistingNewerEqualDate", engine::rmExistingNewer, 2, false}),
    [](const testing::TestParamInfo<ModeCase>& info) { return info.param.name; });

// Both modes that need an existing file skip the entry quietly, since a directory is no file to
// replace. rmNoOverwrite takes the same "missing" answer as leave to create the file and runs into
// the directory.
TEST_F(RestoreTest, DirectoryInTheTargetsPlaceCountsAsMissing) {
  ASSERT_OK(drives_.fs().ForceDirectories("C:\\R\\a.db"));
  Put("C:\\a.bck", OneFileArchive("c:\\a.db", TextBytes("x"), kDate1));
  bf_.SetRestoreMode(engine::rmExisting);
  EXPECT_TRUE(bf_.Restore("C:\\a.bck", "C:\\R"));
  bf_.SetRestoreMode(engine::rmExistingNewer);
  EXPECT_TRUE(bf_.Restore("C:\\a.bck", "C:\\R"));
  EXPECT_TRUE(errors_.empty());
  // Other modes try to create it, which fails.
  bf_.SetRestoreMode(engine::rmNoOverwrite);
  EXPECT_FALSE(bf_.Restore("C:\\a.bck", "C:\\R"));
  EXPECT_EQ(bf_.Error(), engine::BackupError::kCannotReadFile);
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0].second, "Cannot read file");
}

TEST_F(RestoreTest, FileIdListIsNeverRestoredAndRaisesNoEvent) {
  Put("C:\\a.bck", Cat({Header("", 14, 1), Entry("FILE:LIST", kDate1),
                        CurrentBlockOf(TextBytes("c:\\a.db\t1=1\r\n")), Entry("c:\\a.db", kDate1),
                        CurrentBlockOf(TextBytes("a")), EndMarker()}));
  std::vector<std::string> asked;
  bf_.SetOnRestoreFile([&](platform::TObject*, std::string& name, int32_t, bool& go) {
    asked.push_back(name);
    // Overrides the mode. From the second run on a.db may already exist, and rmNoOverwrite, for
    // one, would otherwise skip it and raise a notice.
    go = true;
  });
  for (const TRestoreMode mode : {engine::rmAll, engine::rmNoOverwrite, engine::rmNewer,
                                  engine::rmExisting, engine::rmExistingNewer}) {
    bf_.SetRestoreMode(mode);
    for (const char* target : {"C:\\R", ""}) {
      EXPECT_TRUE(bf_.Restore("C:\\a.bck", target));
      EXPECT_FALSE(Exists("C:\\R\\LIST"));
    }
  }
  // Five modes times two targets, with one question per run for a.db and none for the list.
  EXPECT_EQ(asked.size(), 10u);
  for (const std::string& name : asked) EXPECT_NE(name.find("a.db"), std::string::npos);
  EXPECT_TRUE(notices_.empty());
}

// The mode looks at C:\R\a.db, which exists, so go arrives true. It is not applied again to the
// new name: b.db does not exist, and rmExisting would have skipped it. The missing folders of the
// new path are made on the way.
TEST_F(RestoreTest, HandlerRenamesTheTargetAfterTheModeDecided) {
  drives_.WriteFile("C:\\R\\a.db", "old", kDate2);
  Put("C:\\a.bck", OneFileArchive("c:\\a.db", TextBytes("new"), kDate1));
  bf_.SetRestoreMode(engine::rmExisting);
  bf_.SetOnRestoreFile([](platform::TObject*, std::string& name, int32_t date, bool& go) {
    EXPECT_EQ(name, "C:\\R\\a.db");
    // The date handed over is the archive entry's, not that of the file on disk.
    EXPECT_EQ(date, kDate1);
    EXPECT_TRUE(go);
    name = "C:\\Other\\deep\\b.db";
  });
  EXPECT_TRUE(bf_.Restore("C:\\a.bck", "C:\\R"));
  EXPECT_EQ(Read("C:\\Other\\deep\\b.db"), "new");
  EXPECT_EQ(Read("C:\\R\\a.db"), "old");
  EXPECT_EQ(bf_.CurrentFile(), "C:\\Other\\deep\\b.db");
}

// The handler turns each decision round. a.db is missing, so go arrives true and becomes false;
// b.db exists, so go arrives false and becomes true. Only a.db raises a notice: a refusal by the
// mode that the handler overrules leaves none.
TEST_F(RestoreTest, HandlerDecidesAgainstAndForTheMode) {
  drives_.WriteFile("C:\\R\\b.db", "old", kDate2);
  Put("C:\\a.bck", Cat({Header("", 2, 2), Entry("c:\\a.db", kDate1), CurrentBlockOf(TextBytes("a")),
                        Entry("c:\\b.db", kDate1), CurrentBlockOf(TextBytes("b")), EndMarker()}));
  bf_.SetRestoreMode(engine::rmNoOverwrite);
  bf_.SetOnRestoreFile([](platform::TObject*, std::string&, int32_t, bool& go) { go = !go; });
  EXPECT_TRUE(bf_.Restore("C:\\a.bck", "C:\\R"));
  EXPECT_FALSE(Exists("C:\\R\\a.db"));
  EXPECT_EQ(Read("C:\\R\\b.db"), "b");
  ASSERT_EQ(notices_.size(), 1u);
  EXPECT_EQ(notices_[0].notice, engine::rnSkippedByHandler);
}

// The archive starts at offset 6, behind "prefix", and reading must stop right behind the end
// marker. Reading ahead in larger pieces would leave the position inside or past "after".
TEST_F(RestoreTest, StreamModeReadsFromThePositionAndLeavesTheStreamAfterTheEnd) {
  const Bytes archive = OneFileArchive("c:\\a.db", TextBytes("streamed"), kDate1);
  platform::MemoryStream stream(Cat({TextBytes("prefix"), archive, TextBytes("after")}));
  stream.Seek(6, platform::SeekOrigin::kBegin);
  bf_.SetRestoreStream(&stream);
  EXPECT_TRUE(bf_.Restore(":STREAM", "C:\\R"));
  EXPECT_EQ(Read("C:\\R\\a.db"), "streamed");
  EXPECT_EQ(stream.Position(), static_cast<int64_t>(6 + archive.size()));
  // The stream is still the caller's and usable.
  uint8_t rest[5];
  stream.ReadBuffer(rest, 5);
}

// Anything but the exact ":STREAM" is taken as an archive file's name. No such file exists, so the
// run fails and the stream stays unread at 0.
TEST_F(RestoreTest, StreamNameIsCaseSensitive) {
  platform::MemoryStream stream(OneFileArchive("c:\\a.db", TextBytes("x"), kDate1));
  bf_.SetRestoreStream(&stream);
  EXPECT_FALSE(bf_.Restore(":stream", "C:\\R"));
  EXPECT_EQ(stream.Position(), 0);
}

// A negative length is a record of four bytes with nothing behind it: -5 does not skip five bytes,
// and -1 is no end marker. They are put both before the first entry and between a block and the
// end marker.
TEST_F(RestoreTest, NegativeRecordLengthIsPassedOver) {
  Put("C:\\a.bck", Cat({Header("", 1, 1), Int32(-5), Int32(-1), Entry("c:\\a.db", kDate1),
                        CurrentBlockOf(TextBytes("a")), Int32(-100), EndMarker()}));
  EXPECT_TRUE(bf_.Restore("C:\\a.bck", "C:\\R"));
  EXPECT_EQ(Read("C:\\R\\a.db"), "a");
}

// The block holds no data chunk, so creating the file and setting its date must not depend on a
// first write.
TEST_F(RestoreTest, EmptyFileIsCreatedWithItsDate) {
  Put("C:\\a.bck", OneFileArchive("c:\\e.db", {}, kDate2));
  EXPECT_TRUE(bf_.Restore("C:\\a.bck", "C:\\R"));
  EXPECT_EQ(Read("C:\\R\\e.db"), "");
  EXPECT_EQ(Age("C:\\R\\e.db"), kDate2);
  EXPECT_EQ(bf_.FilesDone(), 1);
}

// The old file is 50000 bytes and the new one 5, so any old data left behind the new would show in
// the comparison.
TEST_F(RestoreTest, ExistingTargetIsReplacedNotAppended) {
  drives_.WriteFile("C:\\R\\a.db", std::string(50000, 'z'), kDate1);
  Put("C:\\a.bck", OneFileArchive("c:\\a.db", TextBytes("short"), kDate2));
  EXPECT_TRUE(bf_.Restore("C:\\a.bck", "C:\\R"));
  EXPECT_EQ(Read("C:\\R\\a.db"), "short");
}

// A missing archive is told apart from a damaged one: the result is false, but there is no error
// code and no event. The target directory is not created either, so nothing on disk changes.
TEST_F(RestoreTest, MissingArchiveReturnsFalseAtOnce) {
  EXPECT_FALSE(bf_.Restore("C:\\none.bck", "C:\\R"));
  EXPECT_EQ(bf_.Error(), engine::BackupError::kNone);
  EXPECT_TRUE(progress_.empty());
  EXPECT_TRUE(errors_.empty());
  EXPECT_FALSE(Exists("C:\\R"));
}

}  // namespace
