// What Restore tells beyond its result: a target written twice in one run,
// an archive that does not hold what its header announces, and what a
// failure concerns.
#include <gtest/gtest.h>

#include "tests/engine/reader/restore_fixture.h"

namespace {

using namespace testing_support;

// Builds small archives in memory, restores them below C:\R with the fixture's bf_, and checks the
// notices, counts and error details left behind. The header carries the announced byte total and
// file count, which Restore compares with what it finds. Notices collect in notices_, and
// NoticesOf picks out one kind from them. Since bf_ and notices_ outlive a single Restore call, a
// test that runs several clears the recorded notices in between and resets handlers or options
// that would affect the next run.
class RestoreReportTest : public RestoreFixture {
 protected:
  std::vector<NoticeEvent> NoticesOf(engine::TRestoreNotice kind) const {
    std::vector<NoticeEvent> found;
    for (const NoticeEvent& n : notices_) {
      if (n.notice == kind) found.push_back(n);
    }
    return found;
  }
};

TEST_F(RestoreReportTest, TargetWrittenTwiceIsToldWithTheEarlierEntry) {
  // Without full paths the three entries share the target C:\R\x.txt, because names are compared
  // without regard to case: X.TXT from c:\b meets x.txt from c:\a.
  Put("C:\\a.bck",
      Cat({Header("", 3, 3), Entry("c:\\a\\x.txt", kDate1), CurrentBlockOf(TextBytes("1")),
           Entry("c:\\b\\X.TXT", kDate1), CurrentBlockOf(TextBytes("2")),
           Entry("c:\\c\\x.txt", kDate2), CurrentBlockOf(TextBytes("3")), EndMarker()}));
  EXPECT_TRUE(bf_.Restore("C:\\a.bck", "C:\\R"));
  EXPECT_EQ(Read("C:\\R\\x.txt"), "3");
  // One file is in place, though three were written there.
  EXPECT_EQ(bf_.FilesDone(), 1);
  // Bytes are summed over the writes, 1 + 1 + 1, even though the file left in place holds a single
  // byte.
  EXPECT_EQ(bf_.BytesRestored(), 3);
  const std::vector<NoticeEvent> twice = NoticesOf(engine::rnWrittenTwice);
  ASSERT_EQ(twice.size(), 2u);
  EXPECT_EQ(twice[0].stored_name, "c:\\b\\X.TXT");
  EXPECT_EQ(twice[0].detail, "c:\\a\\x.txt");
  // The detail is the entry written just before, not the first of the run: the third entry names
  // c:\b\X.TXT, not c:\a\x.txt.
  EXPECT_EQ(twice[1].stored_name, "c:\\c\\x.txt");
  EXPECT_EQ(twice[1].detail, "c:\\b\\X.TXT");
  EXPECT_EQ(twice[1].file, "C:\\R\\x.txt");

  // Kept apart by their paths, nothing is written twice; neither is a
  // target of an earlier run.
  notices_.clear();
  bf_.SetRestoreFullPath(true);
  EXPECT_TRUE(bf_.Restore("C:\\a.bck", "C:\\R"));
  EXPECT_TRUE(NoticesOf(engine::rnWrittenTwice).empty());
  // The second run meets the files of the first at the same targets, yet stays silent, because the
  // record of written targets belongs to one run.
  EXPECT_TRUE(bf_.Restore("C:\\a.bck", "C:\\R"));
  EXPECT_TRUE(NoticesOf(engine::rnWrittenTwice).empty());
}

// The entry that wrote a target first is read back from its volume, also
// from a volume the run has left and for a target that a handler named; a
// caller's stream cannot be read twice, and there it is not named.
TEST_F(RestoreReportTest, EarlierEntryIsReadBackWhereItStands) {
  // One byte more than 16384, so the two-volume case can put a full 16384-byte piece on the first
  // volume and leave exactly one byte for the second. With the later entry's single byte the
  // header announces 16386.
  const Bytes big = Noise(16385, 5);
  const Bytes later = Cat({Entry("c:\\b\\X.TXT", kDate1), CurrentBlockOf(TextBytes("2"))});
  const Bytes one_volume = Cat({Header("", 16386, 2), Entry("c:\\a\\x.txt", kDate1),
                                CurrentBlockOf(big), later, EndMarker()});
  // told is the earlier entry's stored name expected in the notice's detail; it is empty where
  // that name cannot be read back.
  struct Case {
    const char* name;
    bool two_volumes;
    bool stream;
    bool handler;
    const char* told;
  };
  for (const Case& c : {Case{"one volume", false, false, false, "c:\\a\\x.txt"},
                        Case{"two volumes", true, false, false, "c:\\a\\x.txt"},
                        Case{"named by a handler", false, false, true, "c:\\a\\x.txt"},
                        Case{"stream", false, true, false, ""}}) {
    SCOPED_TRACE(c.name);
    notices_.clear();
    if (c.two_volumes) {
      // The first file's last byte, and the later entry, on the second volume.
      Put("C:\\a.bck", Cat({Header("", 16386, 2), Entry("c:\\a\\x.txt", kDate1),
                            CurrentBlockOf(Prefix(big, 16384)), Continuation(2)}));
      // The second volume opens directly with the rest of the first file's data, without repeating
      // its entry, so the name c:\a\x.txt stands only on the volume already left.
      Put("C:\\a.002", Cat({CurrentBlockOf(Bytes(big.end() - 1, big.end())), later, EndMarker()}));
      AcceptEveryDisk();
    } else {
      Put("C:\\a.bck", one_volume);
    }
    if (c.handler) {
      // The handler sends both entries to y.txt, so the target's name no longer hints at the
      // stored name, and the notice must still give c:\a\x.txt.
      bf_.SetOnRestoreFile(
          [](platform::TObject*, std::string& name, int32_t, bool&) { name = "C:\\R\\y.txt"; });
    }
    platform::MemoryStream stream(one_volume);
    // Set in each case, but read only when the archive name is :STREAM.
    bf_.SetRestoreStream(&stream);
    EXPECT_TRUE(bf_.Restore(c.stream ? ":STREAM" : "C:\\a.bck", "C:\\R"));
    // bf_ is shared by the cases, so a handler left in place would redirect the targets of the
    // next one.
    bf_.SetOnRestoreFile(nullptr);
    EXPECT_EQ(bf_.FilesDone(), 1);
    const std::vector<NoticeEvent> twice = NoticesOf(engine::rnWrittenTwice);
    ASSERT_EQ(twice.size(), 1u);
    EXPECT_EQ(twice[0].stored_name, "c:\\b\\X.TXT");
    EXPECT_EQ(twice[0].detail, c.told);
  }
}

// entries and bytes are what the run should find, not what the header announces; bytes is -1 when
// the total cannot be known. differ says whether the counts notice is due.
struct CountsCase {
  const char* name;
  Bytes archive;
  engine::TRestoreMode mode;
  int64_t entries;
  int64_t bytes;
  bool differ;
};

class RestoreCountsTest : public RestoreFixture, public testing::WithParamInterface<CountsCase> {};

TEST_P(RestoreCountsTest, AreComparedWithTheHeader) {
  // The old b.db matters only under rmNoOverwrite: there its entry is skipped and its bytes stay
  // uncounted. Under rmAll it is overwritten.
  drives_.WriteFile("C:\\R\\b.db", "old", kDate1);
  Put("C:\\a.bck", GetParam().archive);
  bf_.SetRestoreMode(GetParam().mode);
  int told = 0;
  size_t progress_when_told = 0;
  bf_.SetOnRestoreNotice([&](platform::TObject*, const std::string& stored, const std::string& file,
                             engine::TRestoreNotice notice, const std::string&) {
    if (notice != engine::rnCountsDiffer) return;
    ++told;
    // Remembers how many progress events came before the notice, so that its place in the order
    // can be checked after the run.
    progress_when_told = progress_.size();
    // The notice concerns the archive as a whole, so it names neither an entry nor a target.
    EXPECT_EQ(stored, "");
    EXPECT_EQ(file, "");
  });
  EXPECT_TRUE(bf_.Restore("C:\\a.bck", "C:\\R"));
  EXPECT_EQ(bf_.EntriesFound(), GetParam().entries);
  EXPECT_EQ(bf_.BytesFound(), GetParam().bytes);
  EXPECT_EQ(told, GetParam().differ ? 1 : 0);
  // Told before the last progress event.
  if (GetParam().differ) {
    EXPECT_EQ(progress_when_told + 1, progress_.size());
  }
}

// The file-ID list (12 bytes) counts in TotalSize, not in FileCount.
const Bytes kList = Cat({Entry("FILE:LIST", kDate1), CurrentBlockOf(TextBytes("c:\\a.db\t1=1\n"))});
// 3 + 5 = 8 bytes in two entries; together with kList's 12 that makes 20 bytes, still two entries.
const Bytes kFiles = Cat({Entry("c:\\a.db", kDate2), CurrentBlockOf(TextBytes("abc")),
                          Entry("c:\\b.db", kDate2), CurrentBlockOf(TextBytes("hello"))});

INSTANTIATE_TEST_SUITE_P(
    Archives, RestoreCountsTest,
    testing::Values(CountsCase{"AsAnnounced", Cat({Header("", 20, 2), kList, kFiles, EndMarker()}),
                               engine::rmAll, 2, 20, false},
                    CountsCase{"FewerEntries", Cat({Header("", 20, 3), kList, kFiles, EndMarker()}),
                               engine::rmAll, 2, 20, true},
                    CountsCase{"MoreEntries", Cat({Header("", 8, 1), kFiles, EndMarker()}),
                               engine::rmAll, 2, 8, true},
                    CountsCase{"OtherBytes", Cat({Header("", 8, 2), kList, kFiles, EndMarker()}),
                               engine::rmAll, 2, 20, true},
                    // b.db is passed over undecoded: its bytes are not known, so only
                    // the entries are compared.
                    CountsCase{"BytesUnknown",
                               Cat({Header("", 999, 2), kList, kFiles, EndMarker()}),
                               engine::rmNoOverwrite, 2, -1, false},
                    CountsCase{"BytesUnknownEntriesDiffer",
                               Cat({Header("", 20, 5), kFiles, EndMarker()}), engine::rmNoOverwrite,
                               2, -1, true}),
    [](const testing::TestParamInfo<CountsCase>& info) { return info.param.name; });

// The file-ID list is never restored, only decoded to count its bytes: a
// list whose data cannot be decoded is told once (its bytes then unknown),
// and every file is restored all the same.
struct DamagedListCase {
  const char* name;
  Bytes list_block;
  std::string detail;
};

Bytes ListStream() { return ZlibStream(TextBytes("c:\\a.db\t1=3\r\nc:\\b.db\t1=5\r\n")); }

// Works on its own copy, so the caller's stream stays whole; at() throws if the position lies
// outside it.
Bytes FlippedAt(Bytes bytes, size_t at) {
  bytes.at(at) ^= 0x01;
  return bytes;
}

class DamagedFileListTest : public RestoreFixture,
                            public testing::WithParamInterface<DamagedListCase> {};

TEST_P(DamagedFileListTest, IsToldOnceAndTheFilesAreRestored) {
  // The header is right: 8 bytes of files plus 26 of list text, two files. The only notice
  // expected is thus the one about the list.
  Put("C:\\a.bck", Cat({Header("", 8 + 26, 2), Entry("FILE:LIST", kDate1), GetParam().list_block,
                        kFiles, EndMarker()}));
  for (const int threads : {1, 3}) {
    SCOPED_TRACE(std::to_string(threads) + " thread(s)");
    notices_.clear();
    errors_.clear();
    bf_.SetThreads(threads);
    EXPECT_TRUE(bf_.Restore("C:\\a.bck", "C:\\R"));
    EXPECT_EQ(bf_.Error(), engine::BackupError::kNone);
    EXPECT_TRUE(errors_.empty());
    EXPECT_EQ(Read("C:\\R\\a.db"), "abc");
    EXPECT_EQ(Read("C:\\R\\b.db"), "hello");
    EXPECT_EQ(bf_.FilesDone(), 2);
    EXPECT_EQ(bf_.EntriesFound(), 2);
    // One undecodable list makes the whole total unknown, although the 8 bytes of the files were
    // counted. No difference from the header is told then.
    EXPECT_EQ(bf_.BytesFound(), -1);
    ASSERT_EQ(notices_.size(), 1u);
    EXPECT_EQ(notices_[0].notice, engine::rnFileListUncounted);
    EXPECT_EQ(notices_[0].stored_name, "FILE:LIST");
    EXPECT_EQ(notices_[0].file, "");
    EXPECT_EQ(notices_[0].detail, GetParam().detail);
  }
}

// A zlib stream ends in a four-byte check value, so flipping its last byte spoils only the check.
// "xyz" fails at once: its first two bytes, 0x7879 = 30841, are not a multiple of 31 as a zlib
// header must be. With two damaged chunks the detail is that of the first. Cutting six bytes
// removes the check value and two bytes of the data before it.
INSTANTIATE_TEST_SUITE_P(
    Lists, DamagedFileListTest,
    testing::Values(
        DamagedListCase{"CheckValueDiffers",
                        CurrentBlock({RawChunk(static_cast<int32_t>(ListStream().size()),
                                               FlippedAt(ListStream(), ListStream().size() - 1))}),
                        "the compressed data is damaged (incorrect data check)"},
        DamagedListCase{"TwoDamagedChunksToldOnce",
                        CurrentBlock({RawChunk(3, TextBytes("xyz")), StoredChunk(TextBytes("ok")),
                                      RawChunk(static_cast<int32_t>(ListStream().size()),
                                               FlippedAt(ListStream(), ListStream().size() - 1))}),
                        "the compressed data is damaged (incorrect header check)"},
        DamagedListCase{"EndsEarly",
                        CurrentBlock({RawChunk(static_cast<int32_t>(ListStream().size() - 6),
                                               Prefix(ListStream(), ListStream().size() - 6))}),
                        "the compressed data ends early"}),
    [](const testing::TestParamInfo<DamagedListCase>& info) { return info.param.name; });

TEST_F(RestoreReportTest, RunThatEndsEarlyKeepsTheCountsSoFarAndTellsNoDifference) {
  Put("C:\\a.bck", Cat({Header("", 20, 2), kList, kFiles, EndMarker()}));
  bf_.SetOnProgress(
      [](platform::TObject*, const std::string& file, engine::TPercentage, bool& go_on) {
        // Events without a file name are let through, so the run stops at the first one that names
        // a file, not before any entry is read.
        if (!file.empty()) go_on = false;
      });
  EXPECT_FALSE(bf_.Restore("C:\\a.bck", "C:\\R"));
  // The list and a.db, whose single chunk came before the stop.
  EXPECT_EQ(bf_.EntriesFound(), 1);
  // The list adds its 12 bytes but no entry. Both counts fall short of the announced 20 and 2,
  // which says nothing about the archive when the run was stopped.
  EXPECT_EQ(bf_.BytesFound(), 12 + 3);
  EXPECT_TRUE(NoticesOf(engine::rnCountsDiffer).empty());
}

TEST_F(RestoreReportTest, FailureIsClearedByTheNextRun) {
  // With full paths the entry needs C:\R\a.db as a directory, and this file stands in its place.
  // ErrorFile names that obstacle, not the target x.db below it.
  drives_.WriteFile("C:\\R\\a.db", "a file where a directory is wanted");
  Put("C:\\a.bck", Cat({Header("", 3, 1), Entry("c:\\a.db\\x.db", kDate1),
                        CurrentBlockOf(TextBytes("abc")), EndMarker()}));
  bf_.SetRestoreFullPath(true);
  EXPECT_FALSE(bf_.Restore("C:\\a.bck", "C:\\R"));
  EXPECT_EQ(bf_.ErrorFile(), "C:\\R\\a.db");
  EXPECT_FALSE(bf_.ErrorReason().empty());
  // Without the stored path the target becomes C:\R\x.db, which the file a.db does not block, so
  // the same archive now succeeds.
  bf_.SetRestoreFullPath(false);
  EXPECT_TRUE(bf_.Restore("C:\\a.bck", "C:\\R"));
  EXPECT_EQ(bf_.ErrorFile(), "");
  EXPECT_EQ(bf_.ErrorReason(), "");
}

}  // namespace
