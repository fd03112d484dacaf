// Restore across volumes: the volume question, continued targets, skipped
// entries that span volumes, and continuation records out of place.
#include <gtest/gtest.h>

#include "platform/errors.h"
#include "tests/engine/reader/restore_fixture.h"

namespace {

using namespace testing_support;

// A chunk's worth of one letter: a block of it ends on a full chunk, after
// which a writer may go on in the next volume.
Bytes Full(char letter) { return Bytes(16384, static_cast<uint8_t>(letter)); }

// Copies the bytes from from up to, but not including, to. Both ends are clamped to the size of
// data, so a range past the end comes back shorter or empty; from must not exceed to, or the
// iterator pair is reversed.
Bytes Slice(const Bytes& data, size_t from, size_t to) {
  return Bytes(data.begin() + std::min(from, data.size()),
               data.begin() + std::min(to, data.size()));
}

class RestoreVolumesTest : public RestoreFixture {
 protected:
  // big.db spans three volumes (two chunks on the first, two on the second,
  // the rest on the third); small.db follows it on the third.
  void PutSpanningArchive(bool with_second = true) {
    // The header announces both files: the bytes of big_ plus the 5 of "small". The first part
    // stops at 32768, two full chunks of 16384, so that the continuation record falls where a
    // writer can change volumes.
    Put("C:\\V\\a.bck", Cat({Header("", static_cast<int32_t>(big_.size() + 5), 2),
                             Entry("c:\\data\\big.db", kDate1),
                             CurrentBlockOf(Slice(big_, 0, 32768)), Continuation(2)}));
    if (with_second) PutSecond();
    // The volume opens directly with a data block, without a header or a new entry, so the block
    // counts as more of big.db.
    Put("C:\\V\\a.003",
        Cat({CurrentBlockOf(Slice(big_, 65536, big_.size())), Entry("c:\\data\\small.db", kDate2),
             CurrentBlockOf(TextBytes("small")), EndMarker()}));
  }
  void PutSecond() {
    Put("C:\\V\\a.002", Cat({CurrentBlockOf(Slice(big_, 32768, 65536)), Continuation(3)}));
  }

  // Must stay longer than 65536 bytes, or the third volume's slice is empty. The join between
  // noise and prose at 50000 lies in the second volume's share, so noise crosses the first volume
  // boundary and prose the second.
  const Bytes big_ = Cat({Noise(50000, 1), Prose(30000)});
};

TEST_F(RestoreVolumesTest, FileSpanningVolumesIsWrittenWhole) {
  PutSpanningArchive();
  AcceptEveryDisk();
  EXPECT_TRUE(bf_.Restore("C:\\V\\a.bck", "C:\\R"));
  EXPECT_EQ(disks_asked_, (std::vector<int>{2, 3}));
  EXPECT_EQ(Read("C:\\R\\big.db"), Str(big_));
  EXPECT_EQ(Age("C:\\R\\big.db"), kDate1);
  EXPECT_EQ(Read("C:\\R\\small.db"), "small");
  EXPECT_EQ(bf_.FilesDone(), 2);
  EXPECT_EQ(bf_.BytesDone(), static_cast<int32_t>(big_.size() + 5));
}

TEST_F(RestoreVolumesTest, QuestionIsRepeatedWhileTheVolumeIsMissing) {
  PutSpanningArchive(/*with_second=*/false);
  bf_.SetOnNeedDisk([this](platform::TObject*, uint16_t disk, bool& go_on) {
    disks_asked_.push_back(disk);
    // The third question for disk 2 creates a.002 before the handler returns, so the next look
    // finds it and the fourth question is for disk 3. The two earlier calls also say go on, which
    // repeats the question instead of failing the run.
    if (disks_asked_.size() == 3) PutSecond();
    go_on = true;
  });
  EXPECT_TRUE(bf_.Restore("C:\\V\\a.bck", "C:\\R"));
  EXPECT_EQ(disks_asked_, (std::vector<int>{2, 2, 2, 3}));
  EXPECT_EQ(Read("C:\\R\\big.db"), Str(big_));
}

TEST_F(RestoreVolumesTest, WithoutAHandlerTheQuestionIsAMessageBox) {
  PutSpanningArchive();
  drives_.boxes().Answer({platform::BoxResult::kOk, platform::BoxResult::kOk});
  EXPECT_TRUE(bf_.Restore("C:\\V\\a.bck", "C:\\R"));
  const auto& shown = drives_.boxes().Shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].text, "Please insert disk 2 and click OK to continue.");
  EXPECT_EQ(shown[1].text, "Please insert disk 3 and click OK to continue.");
  EXPECT_EQ(shown[0].icon, platform::BoxIcon::kInformation);
  EXPECT_EQ(shown[0].buttons, platform::BoxButtons::kOkCancel);
}

// Cancelling at the question for disk 2 makes Restore return false with no error set. The first
// volume's 32768 bytes of big.db come before that question, so the listing also shows that no
// partial file stays behind.
TEST_F(RestoreVolumesTest, DecliningEndsTheRunWithoutAReportAndKeepsThePreviousFile) {
  PutSpanningArchive();
  drives_.WriteFile("C:\\R\\big.db", "previous", kDate2);
  drives_.boxes().Answer(platform::BoxResult::kCancel);
  EXPECT_FALSE(bf_.Restore("C:\\V\\a.bck", "C:\\R"));
  EXPECT_EQ(bf_.Error(), engine::BackupError::kNone);
  EXPECT_TRUE(errors_.empty());
  EXPECT_EQ(Read("C:\\R\\big.db"), "previous");
  EXPECT_EQ(Age("C:\\R\\big.db"), kDate2);
  EXPECT_EQ(Listing("C:\\R"), std::vector<std::string>{"big.db"});
  EXPECT_EQ(bf_.FilesDone(), 0);
  // Calling back() on an empty vector is undefined, so the test must stop here if no progress
  // came.
  ASSERT_FALSE(progress_.empty());
  EXPECT_EQ(progress_.back().percent, 100);
  EXPECT_FALSE(bf_.Busy());
}

TEST_F(RestoreVolumesTest, HandlerThatDeclinesEndsTheRun) {
  PutSpanningArchive();
  bf_.SetOnNeedDisk([](platform::TObject*, uint16_t, bool& go_on) { go_on = false; });
  EXPECT_FALSE(bf_.Restore("C:\\V\\a.bck", "C:\\R"));
  EXPECT_EQ(bf_.Error(), engine::BackupError::kNone);
  EXPECT_TRUE(errors_.empty());
}

TEST_F(RestoreVolumesTest, SkippedEntryIsSkippedOnTheNextVolumesToo) {
  PutSpanningArchive();
  AcceptEveryDisk();
  drives_.WriteFile("C:\\R\\small.db", "old", kDate1);
  // With rmExisting an entry is restored where its target is already there: small.db is replaced,
  // while big.db, absent from C:\R, is passed over. Its data must still be walked through, because
  // small.db stands behind it on the third volume; that is why both disks are asked for.
  bf_.SetRestoreMode(engine::rmExisting);
  EXPECT_TRUE(bf_.Restore("C:\\V\\a.bck", "C:\\R"));
  EXPECT_FALSE(Exists("C:\\R\\big.db"));
  EXPECT_EQ(Read("C:\\R\\small.db"), "small");
  EXPECT_EQ(disks_asked_, (std::vector<int>{2, 3}));
  EXPECT_EQ(bf_.FilesDone(), 1);
}

// The continuation ends a stream run with false, but without an error or a question, and the 16384
// bytes already met for a.db leave no file. The final position shows that the continuation record
// was consumed too.
TEST_F(RestoreVolumesTest, ContinuationInStreamModeStopsTheRun) {
  platform::MemoryStream stream(Cat({Header("", 16384, 1), Entry("c:\\a.db", kDate1),
                                     CurrentBlockOf(Full('a')), Continuation(2)}));
  bf_.SetRestoreStream(&stream);
  AcceptEveryDisk();
  EXPECT_FALSE(bf_.Restore(":STREAM", "C:\\R"));
  EXPECT_EQ(bf_.Error(), engine::BackupError::kNone);
  EXPECT_TRUE(errors_.empty());
  EXPECT_TRUE(disks_asked_.empty());
  EXPECT_EQ(Listing("C:\\R"), std::vector<std::string>{});
  EXPECT_EQ(stream.Position(), stream.Size());
}

TEST_F(RestoreVolumesTest, ContinuationBeforeAnyEntryIsAReadFailure) {
  Put("C:\\V\\a.bck", Cat({Header("", 0, 0), Continuation(2)}));
  // The second volume is present, so the failure comes from the record's place and not from a
  // missing file. Unlike a declined disk this is thrown, and Busy must be reset on that path as
  // well.
  Put("C:\\V\\a.002", Cat({CurrentBlockOf(TextBytes("x")), EndMarker()}));
  AcceptEveryDisk();
  EXPECT_THROW(bf_.Restore("C:\\V\\a.bck", "C:\\R"), platform::EReadError);
  EXPECT_TRUE(disks_asked_.empty());
  EXPECT_FALSE(bf_.Busy());
}

struct DigitsCase {
  const char* name;
  const char* record;
  bool with_handler;
};

class RestoreDiskTextTest : public RestoreFixture,
                            public testing::WithParamInterface<DigitsCase> {};

TEST_P(RestoreDiskTextTest, IsNotANumber) {
  const std::string record = GetParam().record;
  // The record is built by hand because Continuation takes a number and these texts hold none. The
  // length prefix follows the text: 12 for "NEXT:DISKabc", 9 for "NEXT:DISK".
  Put("C:\\V\\a.bck", Cat({Header("", 1, 1), Entry("c:\\a.db", kDate1), CurrentBlockOf(Full('a')),
                           Int32(static_cast<int32_t>(record.size())), TextBytes(record)}));
  if (GetParam().with_handler) AcceptEveryDisk();
  try {
    bf_.Restore("C:\\V\\a.bck", "C:\\R");
    FAIL() << "no exception";
  } catch (const platform::Exception& e) {
    EXPECT_NE(std::string(e.what()).find("is not a valid integer value"), std::string::npos);
  }
  // In the case without a handler a volume question would appear as a message box, so an empty
  // list shows that the text was rejected before any question.
  EXPECT_TRUE(drives_.boxes().Shown().empty());
  EXPECT_FALSE(bf_.Busy());
}

INSTANTIATE_TEST_SUITE_P(
    Records, RestoreDiskTextTest,
    testing::Values(DigitsCase{"Letters", "NEXT:DISKabc", true},
                    DigitsCase{"Nothing", "NEXT:DISK", true},
                    DigitsCase{"PathInTheDigits", "NEXT:DISK\\..", false},
                    DigitsCase{"PathInTheDigitsWithHandler", "NEXT:DISK/..", true}),
    [](const testing::TestParamInfo<DigitsCase>& info) { return info.param.name; });

// The digits are used as they stand for the extension: "2" leads to a.2, not a.002, while the
// handler still gets the number 2. The length 10 is the nine characters of NEXT:DISK plus one
// digit, and the header's 16385 is a full chunk of 16384 plus the one byte "b".
TEST_F(RestoreVolumesTest, ShortDiskNumberNamesTheVolumeByItsDigits) {
  Put("C:\\V\\a.bck", Cat({Header("", 16385, 1), Entry("c:\\a.db", kDate1),
                           CurrentBlockOf(Full('a')), Int32(10), TextBytes("NEXT:DISK2")}));
  Put("C:\\V\\a.2", Cat({CurrentBlockOf(TextBytes("b")), EndMarker()}));
  AcceptEveryDisk();
  EXPECT_TRUE(bf_.Restore("C:\\V\\a.bck", "C:\\R"));
  EXPECT_EQ(disks_asked_, (std::vector<int>{2}));
  EXPECT_EQ(Read("C:\\R\\a.db"), Str(Full('a')) + "b");
}

TEST_F(RestoreVolumesTest, SpanningFileTakesTheTargetsPlaceOnlyWhenWhole) {
  PutSpanningArchive();
  drives_.WriteFile("C:\\R\\big.db", "previous", kDate2);
  std::vector<std::string> seen;
  bf_.SetOnNeedDisk([&](platform::TObject*, uint16_t, bool& go_on) {
    // Reads the target at both volume changes. It still holds the old content when the data of two
    // volumes has gone by, so the new content must not reach this name before the last block.
    seen.push_back(Read("C:\\R\\big.db"));
    go_on = true;
  });
  EXPECT_TRUE(bf_.Restore("C:\\V\\a.bck", "C:\\R"));
  EXPECT_EQ(seen, (std::vector<std::string>{"previous", "previous"}));
  EXPECT_EQ(Read("C:\\R\\big.db"), Str(big_));
  EXPECT_EQ(Age("C:\\R\\big.db"), kDate1);
  EXPECT_EQ(Listing("C:\\R"), (std::vector<std::string>{"big.db", "small.db"}));
}

// A fault of a further volume met while a file's data is written there is
// told as on the volume where the file begins: error 1 naming the volume and
// the entry (an exception would name neither), the previous file kept.
struct NextVolumeFailure {
  const char* name;
  Bytes second;  // a.002
  std::string reason;
};

class RestoreNextVolumeFailureTest : public RestoreVolumesTest,
                                     public testing::WithParamInterface<NextVolumeFailure> {};

TEST_P(RestoreNextVolumeFailureTest, IsThatFilesAndKeepsThePreviousFile) {
  PutSpanningArchive();
  drives_.WriteFile("C:\\R\\big.db", "previous", kDate2);
  // Replaces the good a.002 that PutSpanningArchive wrote, so this call must come after it.
  Put("C:\\V\\a.002", GetParam().second);
  AcceptEveryDisk();
  EXPECT_FALSE(bf_.Restore("C:\\V\\a.bck", "C:\\R"));
  EXPECT_EQ(bf_.Error(), engine::BackupError::kCannotReadFile);
  EXPECT_EQ(bf_.ErrorFile(), "C:\\V\\a.002");
  EXPECT_EQ(bf_.ErrorEntry(), "c:\\data\\big.db");
  EXPECT_EQ(bf_.ErrorReason(), GetParam().reason);
  EXPECT_EQ(errors_.size(), 1u);
  EXPECT_EQ(Read("C:\\R\\big.db"), "previous");
  EXPECT_EQ(Age("C:\\R\\big.db"), kDate2);
  EXPECT_EQ(Listing("C:\\R"), std::vector<std::string>{"big.db"});
  EXPECT_EQ(bf_.FilesDone(), 0);
  EXPECT_FALSE(bf_.Busy());
  ASSERT_FALSE(progress_.empty());
  EXPECT_EQ(progress_.back().percent, 100);
}

// UnknownMagic opens the volume with four letters that are not accepted as an archive type.
// EndsEarly gets past that check, but only 10 bytes follow its length field of -100, so the data
// runs out inside the chunk.
INSTANTIATE_TEST_SUITE_P(
    Volumes, RestoreNextVolumeFailureTest,
    testing::Values(NextVolumeFailure{"UnknownMagic", Cat({TextBytes("XXXX"), Int32(0)}),
                                      "Invalid archive type"},
                    NextVolumeFailure{"EndsEarly",
                                      Cat({Bytes{'E', 'C', '2', 0}, Int32(-100), Bytes(10, 1)}),
                                      "the archive ends inside a chunk"}),
    [](const testing::TestParamInfo<NextVolumeFailure>& info) { return info.param.name; });

// Each continuation names a volume that is not the next one: the chain
// would go round (or jump) and is refused before any question is asked.
struct ChainCase {
  const char* name;
  std::vector<Bytes> volumes;  // a.bck, a.002, a.003, ...
  std::vector<int> asked;      // the volumes asked for before the refusal
};

class RestoreChainTest : public RestoreFixture, public testing::WithParamInterface<ChainCase> {};

TEST_P(RestoreChainTest, IsCannotReadArchive) {
  const std::vector<Bytes>& volumes = GetParam().volumes;
  for (size_t i = 0; i < volumes.size(); ++i) {
    // Index 0 is the .bck file and index 1 becomes a.002. The fixed "00" gives three digits for up
    // to nine volumes.
    Put(i == 0 ? "C:\\V\\a.bck" : "C:\\V\\a.00" + std::to_string(i + 1), volumes[i]);
  }
  drives_.WriteFile("C:\\R\\a.db", "previous", kDate2);
  AcceptEveryDisk();
  try {
    bf_.Restore("C:\\V\\a.bck", "C:\\R");
    FAIL() << "no exception";
  } catch (const platform::Exception& e) {
    EXPECT_STREQ(e.what(), "Cannot read archive");
    EXPECT_FALSE(e.Reason().empty());
  }
  EXPECT_EQ(disks_asked_, GetParam().asked);
  EXPECT_EQ(Read("C:\\R\\a.db"), "previous");
  EXPECT_EQ(Listing("C:\\R"), std::vector<std::string>{"a.db"});
  EXPECT_FALSE(bf_.Busy());
}

const Bytes kChainStart =
    Cat({Header("", 3, 1), Entry("c:\\a.db", kDate1), CurrentBlockOf(Full('a'))});

// GoesBack is refused when volume 3 names 2, after questions for 2 and 3. NamesItself is refused
// when volume 2 names 2. SkipsAVolume jumps from the first volume to 3 and is refused without a
// question, although a.003 exists.
INSTANTIATE_TEST_SUITE_P(
    Chains, RestoreChainTest,
    testing::Values(
        ChainCase{
            "GoesBack",
            {Cat({kChainStart, Continuation(2)}), Cat({CurrentBlockOf(Full('b')), Continuation(3)}),
             Cat({CurrentBlockOf(Full('c')), Continuation(2)})},
            {2, 3}},
        ChainCase{"NamesItself",
                  {Cat({kChainStart, Continuation(2)}),
                   Cat({CurrentBlockOf(Full('b')), Continuation(2)})},
                  {2}},
        ChainCase{"SkipsAVolume",
                  {Cat({kChainStart, Continuation(3)}), Cat({CurrentBlockOf(TextBytes("b"))}),
                   Cat({CurrentBlockOf(TextBytes("c")), EndMarker()})},
                  {}},
        ChainCase{
            "NamesVolumeZero", {Cat({kChainStart, Int32(12), TextBytes("NEXT:DISK000")})}, {}}),
    [](const testing::TestParamInfo<ChainCase>& info) { return info.param.name; });

}  // namespace
