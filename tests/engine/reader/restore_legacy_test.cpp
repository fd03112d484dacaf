// Restore of archives whose data is in legacy LZRW1-KH blocks, made by the
// tests' own encoder.
#include <gtest/gtest.h>

#include "tests/engine/reader/lzrw_test_encoder.h"
#include "tests/engine/reader/restore_fixture.h"

namespace {

using namespace testing_support;

class RestoreLegacyTest : public RestoreFixture {
 protected:
  // 86000 bytes in all, so blocks cut at 30000 hold three chunks: 30000, 30000 and 26000.
  const Bytes data_ = Cat({Prose(50000), Bytes(6000, 0), Noise(20000, 4), Prose(10000)});
};

TEST_F(RestoreLegacyTest, LegacyEntriesRestoreExactly) {
  const Bytes small = TextBytes("tiny");
  // The header's total is 86000 + 4 + 3 = 86007 bytes for three entries, with a current block
  // between two legacy ones, so the reader has to switch format both ways.
  Put("C:\\a.bck",
      Cat({Header("", static_cast<int32_t>(data_.size() + 4 + 3), 3),
           Entry("c:\\d\\big.db", kDate1), LegacyBlockOf(data_, 30000),
           Entry("c:\\d\\new.db", kDate2), CurrentBlockOf(TextBytes("new")),
           Entry("c:\\d\\tiny.db", kDate2), LegacyBlock({LzrwEncodeChunk(small)}), EndMarker()}));
  EXPECT_TRUE(bf_.Restore("C:\\a.bck", "C:\\R"));
  EXPECT_EQ(Read("C:\\R\\big.db"), Str(data_));
  EXPECT_EQ(Read("C:\\R\\new.db"), "new");
  EXPECT_EQ(Read("C:\\R\\tiny.db"), "tiny");
  EXPECT_EQ(Age("C:\\R\\big.db"), kDate1);
  EXPECT_EQ(bf_.FilesDone(), 3);
  // A legacy block raises one event per chunk and none for its end.
  EXPECT_EQ(progress_.size(), 3u + 2u + 1u + 1u);
}

TEST_F(RestoreLegacyTest, LegacyBlockContinuesOnTheNextVolume) {
  // The cut at 60000 falls on a chunk boundary: two full chunks stay on the first volume and the
  // last 26000 bytes go to the second.
  const Bytes first(data_.begin(), data_.begin() + 60000);
  const Bytes rest(data_.begin() + 60000, data_.end());
  Put("C:\\V\\a.bck", Cat({Header("", 0, 1), Entry("c:\\big.db", kDate1),
                           LegacyBlockOf(first, 30000), Continuation(2)}));
  // No header or entry record comes first, so this block can only belong to the file left open by
  // the first volume.
  Put("C:\\V\\a.002", Cat({LegacyBlockOf(rest, 30000), EndMarker()}));
  AcceptEveryDisk();
  EXPECT_TRUE(bf_.Restore("C:\\V\\a.bck", "C:\\R"));
  EXPECT_EQ(Read("C:\\R\\big.db"), Str(data_));
  // The first volume is opened without a request; only the one named by the continuation record is
  // asked for.
  EXPECT_EQ(disks_asked_, (std::vector<int>{2}));
}

TEST_F(RestoreLegacyTest, SkippedLegacyEntryIsReadThroughWithProgress) {
  Put("C:\\a.bck", Cat({Header("", 1, 2), Entry("c:\\big.db", kDate1), LegacyBlockOf(data_, 30000),
                        Entry("c:\\b.db", kDate1), CurrentBlockOf(TextBytes("b")), EndMarker()}));
  bf_.SetOnRestoreFile([](platform::TObject*, std::string& name, int32_t, bool& go) {
    // The handler gets the target path, not the stored name, so the comparison uses the path under
    // C:\R.
    go = name != "C:\\R\\big.db";
  });
  EXPECT_TRUE(bf_.Restore("C:\\a.bck", "C:\\R"));
  EXPECT_FALSE(Exists("C:\\R\\big.db"));
  EXPECT_EQ(Read("C:\\R\\b.db"), "b");
  // The skipped entry still raises its three chunk events; then come two for the current block and
  // one more.
  EXPECT_EQ(progress_.size(), 3u + 2u + 1u);
  // Only the single byte of b.db counts; the 86000 skipped bytes do not.
  EXPECT_EQ(bf_.BytesDone(), 1);
}

}  // namespace
