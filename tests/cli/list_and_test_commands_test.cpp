// bck list and bck test through the built program.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/fat_time.h"
#include "reader_commands_fixture.h"

namespace bck_test {
namespace {

using namespace testing_support;
using testing::HasSubstr;

const int32_t kDate = platform::MakeFatTime(2001, 3, 15, 10, 30, 0);

class BckListTest : public ReaderCommandsTest {
 protected:
  void SetUp() override {
    drives_.WriteFile("C:\\Data\\a.txt", "abc", kDate);
    drives_.WriteFile("C:\\Data\\b.txt", "hello", kDate);
    drives_.WriteFile("C:\\Data\\big.db", AsString(Noise(50000, 1)),
                      platform::MakeFatTime(2010, 12, 31, 23, 59, 58));
  }
};

TEST_F(BckListTest, ListsHeaderAndEntries) {
  ASSERT_EQ(Bck("backup", {"A:\\v.bck", "C:\\Data\\*.txt"}).status, 0);
  const BckResult result = Bck("list", {"A:\\v.bck"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out,
            "Title: Vastor\n"
            "Files: 2\n"
            "Total size: 8\n"
            "2001-03-15T10:30:00            3  c:\\data\\a.txt\n"
            "2001-03-15T10:30:00            5  c:\\data\\b.txt\n");
}

TEST_F(BckListTest, ShowsTheFileIdListAndFollowsVolumes) {
  ASSERT_EQ(Bck("backup", {"--yes", "--file-ids", "--max-size", "20000", "A:\\v.bck",
                           "C:\\Data\\*.*"})
                .status,
            0);
  const BckResult result = Bck("list", {"A:\\v.bck"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_THAT(result.out, HasSubstr("  (file-ID list)\n"));
  EXPECT_THAT(result.out, HasSubstr("-- volume 2: A:\\v.002\n"));
  EXPECT_THAT(result.out, HasSubstr("-- volume 3: A:\\v.003\n"));
  EXPECT_THAT(result.out, HasSubstr("2010-12-31T23:59:58        50000  c:\\data\\big.db\n"));
}

TEST_F(BckListTest, DamageEndsTheListWithAnError) {
  Put("A:\\cut.bck", Cat({Header("T", 3, 1), Entry("c:\\a.db", kDate), Bytes{'E', 'C', '2', 0}}));
  const BckResult result = Bck("list", {"A:\\cut.bck"});
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.err, HasSubstr("volume 1 (A:\\cut.bck), c:\\a.db: the volume ends inside"));
  EXPECT_THAT(result.out, HasSubstr("c:\\a.db"));
}

TEST_F(BckListTest, UnknownDatesAreShownAsSuch) {
  Put("A:\\d.bck", Cat({Header("", 0, 2), Entry("c:\\none.db", -1), CurrentBlock({}),
                        Entry("c:\\odd.db", 0x00000000), CurrentBlock({}), EndMarker()}));
  const BckResult result = Bck("list", {"A:\\d.bck"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_THAT(result.out, HasSubstr("\n-" + std::string(30, ' ') + "0  c:\\none.db\n"));
  EXPECT_THAT(result.out, HasSubstr("invalid (0x00000000)            0  c:\\odd.db\n"));
}

TEST_F(BckListTest, TestSaysIntactForWhatBackupWrote) {
  for (const char* level : {"fastest", "none", "default", "max"}) {
    SCOPED_TRACE(level);
    const std::string archive = std::string("A:\\") + level + ".bck";
    ASSERT_EQ(Bck("backup", {"--yes", "--file-ids", "--level", level, "--max-size", "20000",
                             archive, "C:\\Data\\*.*"})
                  .status,
              0);
    const BckResult result = Bck("test", {archive});
    EXPECT_EQ(result.status, 0) << result.out;
    EXPECT_THAT(result.out, HasSubstr("intact: 3 files in "));
  }
}

TEST_F(BckListTest, TestNamesTheDamagedEntryAndVolume) {
  ASSERT_EQ(Bck("backup", {"--yes", "--max-size", "20000", "A:\\v.bck", "C:\\Data\\*.*"}).status,
            0);
  // Damage a stored chunk's neighbour: the first compressed chunk of the
  // archive holds a.txt, whose check value is the stream's last 4 bytes.
  std::string first = drives_.ReadFile("A:\\v.bck");
  const std::string name = "c:\\data\\a.txt";
  const size_t entry = first.find(name);
  ASSERT_NE(entry, std::string::npos);
  const size_t stream_end = entry + name.size() + 4 + 4 + 4 + 11;
  first[stream_end - 1] ^= 0x40;
  drives_.WriteFile("A:\\v.bck", first);
  ASSERT_TRUE(drives_.fs().DeleteFile("A:\\v.003").ok());

  const BckResult result = Bck("test", {"A:\\v.bck"});
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.out, HasSubstr("volume 1 (A:\\v.bck), c:\\data\\a.txt: chunk 1: the zlib "
                                    "stream is damaged (incorrect data check)"));
  EXPECT_THAT(result.out, HasSubstr("volume 3 (A:\\v.003), c:\\data\\big.db: the volume is "
                                    "missing"));
  EXPECT_THAT(result.out, HasSubstr("damaged: 2 faults found"));
}

TEST_F(BckListTest, UsageErrors) {
  EXPECT_EQ(Bck("list", {}).status, 2);
  EXPECT_EQ(Bck("test", {}).status, 2);
  EXPECT_EQ(Bck("test", {"/nowhere/at/all.bck", "--drive", "Q"}).status, 2);
}

}  // namespace
}  // namespace bck_test
