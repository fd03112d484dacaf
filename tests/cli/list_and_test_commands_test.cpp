// bck list and bck test through the built program.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/fat_time.h"
#include "reader_commands_fixture.h"
#include "tests/support/status_assertions.h"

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
  ASSERT_EQ(
      Bck("backup", {"--yes", "--file-ids", "--max-size", "20000", "A:\\v.bck", "C:\\Data\\*.*"})
          .status,
      0);
  const BckResult result = Bck("list", {"A:\\v.bck"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_THAT(result.out, HasSubstr("  (file-ID list)\n"));
  // Volumes are host files: named by their host paths.
  EXPECT_THAT(result.out, HasSubstr("-- volume 2: " + drives_.HostPath("A:\\v.002") + "\n"));
  EXPECT_THAT(result.out, HasSubstr("-- volume 3: " + drives_.HostPath("A:\\v.003") + "\n"));
  EXPECT_THAT(result.out, HasSubstr("2010-12-31T23:59:58        50000  c:\\data\\big.db\n"));
}

// --long adds the bytes of the entry's chunks and its volumes: 11 for the
// zlib stream of "abc"; full chunks of noise are stored as they are, one a
// volume at this size.
TEST_F(BckListTest, LongAddsCompressedSizeAndVolume) {
  drives_.WriteFile("C:\\Data\\even.db", AsString(Noise(3 * 16384, 2)), kDate);
  ASSERT_EQ(Bck("backup", {"--yes", "--max-size", "20000", "A:\\v.bck", "C:\\Data\\a.txt",
                           "C:\\Data\\even.db"})
                .status,
            0);
  const BckResult result = Bck("list", {"--long", "A:\\v.bck"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_THAT(
      result.out,
      HasSubstr("\n2001-03-15T10:30:00            3           11       1  c:\\data\\a.txt\n"));
  EXPECT_THAT(
      result.out,
      HasSubstr("\n2001-03-15T10:30:00        49152        49152     1-3  c:\\data\\even.db\n"));
  EXPECT_EQ(Bck("list", {"-v", "A:\\v.bck"}).out, result.out);
}

TEST_F(BckListTest, DamageEndsTheListWithAnError) {
  Put("A:\\cut.bck", Cat({Header("T", 3, 1), Entry("c:\\a.db", kDate), Bytes{'E', 'C', '2', 0}}));
  const BckResult result = Bck("list", {"A:\\cut.bck"});
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.err, HasSubstr("volume 1 (" + drives_.HostPath("A:\\cut.bck") +
                                    "), c:\\a.db: the volume ends inside"));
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
  ASSERT_OK(drives_.fs().DeleteFile("A:\\v.003"));

  const BckResult result = Bck("test", {"A:\\v.bck"});
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.out, HasSubstr("volume 1 (" + drives_.HostPath("A:\\v.bck") +
                                    "), c:\\data\\a.txt: chunk 1: the zlib "
                                    "stream is damaged (incorrect data check)"));
  EXPECT_THAT(result.out, HasSubstr("volume 3 (" + drives_.HostPath("A:\\v.003") +
                                    "), c:\\data\\big.db: the volume is missing"));
  EXPECT_THAT(result.out, HasSubstr("damaged: 2 faults found"));
}

// Readers pass over a negative record length: no fault.
TEST_F(BckListTest, TestAcceptsANegativeRecordLength) {
  Put("A:\\neg.bck", Cat({Header("", 3, 1), Int32(-4), Entry("c:\\a.db", kDate),
                          CurrentBlockOf(TextBytes("abc")), EndMarker()}));
  const BckResult result = Bck("test", {"A:\\neg.bck"});
  EXPECT_EQ(result.status, 0) << result.out;
  EXPECT_EQ(result.out, "intact: 1 file in 1 volume\n");
}

// Bytes after the end marker are damage whether the archive is a file or
// comes on standard input.
TEST_F(BckListTest, BytesAfterTheEndMarkerAreFoundInAFileAndOnStandardInput) {
  const Bytes archive = Cat({Header("", 3, 1), Entry("c:\\a.db", kDate),
                             CurrentBlockOf(TextBytes("abc")), EndMarker(), TextBytes("junk")});
  Put("A:\\trail.bck", archive);
  for (const BckResult& result :
       {Bck("test", {"A:\\trail.bck"}), Bck("test", {"-"}, AsString(archive))}) {
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_THAT(result.out, HasSubstr("): bytes follow the end marker\ndamaged: 1 fault found\n"));
  }
}

TEST_F(BckListTest, MissingArchiveCannotBeOpenedAndIsNotDamaged) {
  const BckResult result = Bck("test", {"A:\\none.bck"});
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.err, HasSubstr("bck: ARCHIVE \"A:\\none.bck\" cannot be opened"));
  EXPECT_THAT(result.out, testing::Not(HasSubstr("damaged")));
}

// A sound chain of records that is not what the header and the file-ID
// list announce (a volume of another set, a cut set) is told apart from
// damage, each difference by name and with both values.
TEST_F(BckListTest, TestReportsWhatTheArchiveDoesNotHold) {
  ASSERT_EQ(Bck("backup", {"--file-ids", "A:\\v.bck", "C:\\Data\\*.txt"}).status, 0);
  // b.txt's entry taken out: records stay sound.
  std::string bytes = drives_.ReadFile("A:\\v.bck");
  const size_t b = bytes.rfind("c:\\data\\b.txt");
  ASSERT_NE(b, std::string::npos);
  bytes.erase(b - 4, bytes.size() - 4 - (b - 4));
  drives_.WriteFile("A:\\v.bck", bytes);
  const BckResult result = Bck("test", {"A:\\v.bck"});
  EXPECT_EQ(result.status, 1);
  const std::string volume = "volume 1 (" + drives_.HostPath("A:\\v.bck") + ")";
  EXPECT_THAT(result.out,
              HasSubstr(volume + ": the archive holds 1 files; its header announces 2\n"));
  EXPECT_THAT(result.out, HasSubstr(volume + ", c:\\data\\b.txt: in the file-ID list, not in the "
                                             "archive\n"));
  EXPECT_THAT(result.out, HasSubstr("does not hold what it announces: "));
  // As a file that vanished while the backup ran leaves it: said to be no damage.
  EXPECT_THAT(result.out, HasSubstr("\nnote: the header counts the files and bytes found when the "
                                    "backup began; a file that vanished"));
  EXPECT_THAT(result.out, testing::Not(HasSubstr("damaged")));
}

// A further volume whose earlier ones are lost: list and test start there,
// pass over the data that goes on from an earlier volume and say so; list
// gives the entries found, test never says intact, and both exit 1. The
// summary counts the volumes read, from the one given on.
TEST_F(BckListTest, FurtherVolumeIsReadFromItsFirstEntry) {
  ASSERT_EQ(Bck("backup", {"--yes", "--max-size", "20000", "A:\\v.bck", "C:\\Data\\big.db",
                           "C:\\Data\\a.txt", "C:\\Data\\b.txt"})
                .status,
            0);
  ASSERT_TRUE(drives_.Exists("A:\\v.004"));
  ASSERT_FALSE(drives_.Exists("A:\\v.005"));
  const std::string third = drives_.HostPath("A:\\v.003");
  const std::string bytes_in =
      std::to_string(drives_.ReadFile("A:\\v.003").size() + drives_.ReadFile("A:\\v.004").size()) +
      " bytes in, 8 bytes out, 2 volumes";
  const std::string note = "note: volume 3 (" + third +
                           "): the archive starts here, inside an entry of an earlier volume "
                           "whose data is passed over; without the header, the counts are not "
                           "checked\n";

  const BckResult list = Bck("list", {"A:\\v.003"});
  EXPECT_EQ(list.status, 1);
  EXPECT_EQ(list.out, "-- volume 3: " + third + "\n-- volume 4: " + drives_.HostPath("A:\\v.004") +
                          "\n"
                          "2001-03-15T10:30:00            3  c:\\data\\a.txt\n"
                          "2001-03-15T10:30:00            5  c:\\data\\b.txt\n");
  EXPECT_THAT(list.err, HasSubstr(note));
  EXPECT_THAT(list.err, HasSubstr("listed 2 files: " + bytes_in));

  const BckResult test = Bck("test", {"A:\\v.003"});
  EXPECT_EQ(test.status, 1);
  EXPECT_EQ(test.out, note +
                          "not the whole archive: it starts inside an entry of an earlier volume; "
                          "2 files in 2 volumes checked\n");
  EXPECT_THAT(test.err, HasSubstr("tested 2 files: " + bytes_in));
}

TEST_F(BckListTest, TestHelpSaysStoredChunksCarryNoCheckValue) {
  const BckResult help = bck_.Run({"test", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_THAT(help.out, HasSubstr("Stored chunks"));
  EXPECT_THAT(help.out, HasSubstr("carry no check value"));
}

TEST_F(BckListTest, UsageErrors) {
  EXPECT_EQ(Bck("list", {}).status, 2);
  EXPECT_EQ(Bck("test", {}).status, 2);
  EXPECT_EQ(Bck("test", {"/nowhere/at/all.bck", "--drive", "Q"}).status, 2);
}

}  // namespace
}  // namespace bck_test
