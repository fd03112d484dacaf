// bck restore through the built program.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "platform/fat_time.h"
#include "reader_commands_fixture.h"
#include "tests/engine/reader/lzrw_test_encoder.h"
#include "tests/support/status_assertions.h"

namespace bck_test {
namespace {

using namespace testing_support;
using testing::HasSubstr;

const int32_t kDate = platform::MakeFatTime(2001, 3, 15, 10, 30, 0);

class BckRestoreTest : public ReaderCommandsTest {
 protected:
  void SetUp() override {
    drives_.WriteFile("C:\\Data\\a.db", AsString(Prose(70000)), kDate);
    drives_.WriteFile("C:\\Data\\b.db", AsString(Noise(45000, 2)),
                      platform::MakeFatTime(2003, 1, 2, 3, 4, 6));
    drives_.WriteFile("C:\\Data\\e.db", "", kDate);
  }
  void ExpectRestored(const std::string& dir) {
    for (const char* name : {"a.db", "b.db", "e.db"}) {
      const std::string source = std::string("C:\\Data\\") + name;
      const std::string copy = dir + "\\" + name;
      EXPECT_EQ(drives_.ReadFile(copy), drives_.ReadFile(source)) << copy;
      EXPECT_EQ(drives_.fs().FileAge(copy), drives_.fs().FileAge(source)) << copy;
    }
  }
};

TEST_F(BckRestoreTest, RestoresWhatBackupWroteAtEveryLevel) {
  for (const char* level : {"fastest", "none", "default", "max"}) {
    for (const bool volumes : {false, true}) {
      for (const bool file_ids : {false, true}) {
        const std::string tag = std::string(level) + (volumes ? "v" : "") + (file_ids ? "f" : "");
        SCOPED_TRACE(tag);
        std::vector<std::string> args = {"--level", level, "--yes"};
        if (volumes) args.insert(args.end(), {"--max-size", "30000"});
        if (file_ids) args.push_back("--file-ids");
        args.insert(args.end(), {"A:\\" + tag + ".bck", "C:\\Data\\*.db"});
        const BckResult backup = Bck("backup", args);
        ASSERT_EQ(backup.status, 0) << backup.err;
        const BckResult restore =
            Bck("restore", {"--quiet", "--yes", "A:\\" + tag + ".bck", "C:\\Out\\" + tag});
        EXPECT_EQ(restore.status, 0) << restore.err;
        EXPECT_EQ(restore.err, "");
        ExpectRestored("C:\\Out\\" + tag);
        EXPECT_FALSE(drives_.Exists("C:\\Out\\" + tag + "\\LIST"));
      }
    }
  }
}

TEST_F(BckRestoreTest, TargetAsAHostPathAndFullPath) {
  ASSERT_EQ(Bck("backup", {"A:\\v.bck", "C:\\Data\\*.db"}).status, 0);
  const std::string host_target = drives_.Root() + "/drive_c/Host";
  const BckResult result = Bck("restore", {"--full-path", "A:\\v.bck", host_target});
  EXPECT_EQ(result.status, 0) << result.err;
  ExpectRestored("C:\\Host\\data");
}

TEST_F(BckRestoreTest, WithoutATargetFilesGoBackToTheirPaths) {
  ASSERT_EQ(Bck("backup", {"A:\\v.bck", "C:\\Data\\*.db"}).status, 0);
  const std::string original = drives_.ReadFile("C:\\Data\\a.db");
  drives_.WriteFile("C:\\Data\\a.db", "changed", kDate);
  const BckResult result = Bck("restore", {"A:\\v.bck"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(drives_.ReadFile("C:\\Data\\a.db"), original);
}

TEST_F(BckRestoreTest, SkippedEntriesAreNamedWithTheReason) {
  ASSERT_EQ(Bck("backup", {"A:\\v.bck", "C:\\Data\\*.db"}).status, 0);
  drives_.WriteFile("C:\\Out\\a.db", "kept", kDate);
  const BckResult result = Bck("restore", {"--mode", "no-overwrite", "A:\\v.bck", "C:\\Out"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_THAT(result.out, HasSubstr("skipped c:\\data\\a.db: the target exists"));
  EXPECT_EQ(drives_.ReadFile("C:\\Out\\a.db"), "kept");
  EXPECT_TRUE(drives_.Exists("C:\\Out\\b.db"));
}

TEST_F(BckRestoreTest, NameLeadingOutsideTheTargetIsRefused) {
  Put("A:\\evil.bck", Cat({Header("", 4, 1), Entry("c:\\..\\..\\evil.db", kDate),
                           CurrentBlockOf(TextBytes("evil")), EndMarker()}));
  const BckResult result = Bck("restore", {"--full-path", "A:\\evil.bck", "C:\\Out"});
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.err, HasSubstr("refused c:\\..\\..\\evil.db: the name leads outside"));
  EXPECT_THAT(result.err, HasSubstr("Cannot read file"));
  for (const auto& item : std::filesystem::recursive_directory_iterator(drives_.Root())) {
    EXPECT_NE(item.path().filename(), "evil.db") << item.path();
  }
}

TEST_F(BckRestoreTest, LinkOnAnEntrysWayIsRefusedNamingIt) {
  ASSERT_EQ(Bck("backup", {"A:\\v.bck", "C:\\Data\\*.db"}).status, 0);
  drives_.WriteFile("C:\\Elsewhere\\keep", "kept");
  const std::string out = drives_.Root() + "/drive_c/Out";
  std::filesystem::create_directories(out);
  std::filesystem::create_directory_symlink(drives_.Root() + "/drive_c/Elsewhere", out + "/data");
  const BckResult result = Bck("restore", {"--full-path", "A:\\v.bck", "C:\\Out"});
  EXPECT_EQ(result.status, 1);
  for (const char* name : {"a.db", "b.db", "e.db"}) {
    EXPECT_THAT(result.err, HasSubstr(std::string("refused c:\\data\\") + name + ": " + out +
                                      "/data is a link, which restore does not follow below "
                                      "TARGET_DIR\n"));
  }
  EXPECT_THAT(result.err, HasSubstr("Cannot read file"));
  std::vector<std::string> elsewhere;
  for (const auto& item :
       std::filesystem::directory_iterator(drives_.Root() + "/drive_c/Elsewhere")) {
    elsewhere.push_back(item.path().filename().string());
  }
  EXPECT_EQ(elsewhere, std::vector<std::string>{"keep"});
}

TEST_F(BckRestoreTest, HostRootIsReachedOnlyWhenMappedExplicitly) {
  const std::string host_file = drives_.Root() + "/z/h.txt";
  // A stored name on Z:, the drive that names host paths.
  Put("A:\\z.bck", Cat({Header("", 2, 1), Entry("z:\\h.txt", kDate),
                        CurrentBlockOf(TextBytes("hi")), EndMarker()}));
  const BckResult refused = Bck("restore", {"A:\\z.bck"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_THAT(refused.err, HasSubstr("refused z:\\h.txt"));
  EXPECT_FALSE(std::filesystem::exists(host_file));
  EXPECT_FALSE(std::filesystem::exists("/h.txt"));

  std::filesystem::create_directories(drives_.Root() + "/z");
  const BckResult mapped = Bck("restore", {"--drive", "Z=" + drives_.Root() + "/z", "A:\\z.bck"});
  EXPECT_EQ(mapped.status, 0) << mapped.err;
  EXPECT_EQ(ReadHostFile(host_file), "hi");

  std::filesystem::remove(host_file);
  bck_.WriteSettings("[Drives]\nZ=" + drives_.Root() + "/z\n");
  const BckResult by_settings = Bck("restore", {"A:\\z.bck"});
  EXPECT_EQ(by_settings.status, 0) << by_settings.err;
  EXPECT_EQ(ReadHostFile(host_file), "hi");
}

TEST_F(BckRestoreTest, MissingVolumeWithYesEndsTheRunNamingTheFile) {
  ASSERT_EQ(Bck("backup", {"--yes", "--max-size", "20000", "A:\\v.bck", "C:\\Data\\b.db"}).status,
            0);
  ASSERT_TRUE(drives_.Exists("A:\\v.003"));
  ASSERT_OK(drives_.fs().DeleteFile("A:\\v.003"));
  const BckResult result = Bck("restore", {"--yes", "A:\\v.bck", "C:\\Out"});
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.err, HasSubstr("volume 3 is missing: " + drives_.HostPath("A:\\v.003")));
}

// A chain that leads anywhere but to the next volume ends the run as an
// unreadable archive, with the reason, before it can loop.
TEST_F(BckRestoreTest, ChainThatLeadsBackEndsTheRun) {
  drives_.WriteFile("C:\\Data\\c.db", AsString(Noise(80000, 3)), kDate);
  ASSERT_EQ(Bck("backup", {"--yes", "--max-size", "20000", "A:\\v.bck", "C:\\Data\\c.db"}).status,
            0);
  const std::string third = drives_.ReadFile("A:\\v.003");
  const size_t at = third.rfind("NEXT:DISK004");
  ASSERT_NE(at, std::string::npos);
  drives_.WriteFile("A:\\v.003", third.substr(0, at) + "NEXT:DISK002" + third.substr(at + 12));
  const BckResult result = Bck("restore", {"--yes", "A:\\v.bck", "C:\\Out"});
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.err, HasSubstr("bck: Cannot read archive\nbck: volume 3 names volume 002"));
  EXPECT_FALSE(drives_.Exists("C:\\Out\\c.db"));
}

// A further volume whose earlier ones are lost: the file carried over into
// it is not written at all, the files that begin there and after are; the
// start is told once, no count is held against a header, and the run exits
// 1. The summary counts the volumes read, from the one given on.
TEST_F(BckRestoreTest, FurtherVolumeRestoresTheFilesThatBeginThere) {
  ASSERT_EQ(Bck("backup", {"--yes", "--max-size", "20000", "A:\\v.bck", "C:\\Data\\b.db",
                           "C:\\Data\\a.db", "C:\\Data\\e.db"})
                .status,
            0);
  int volumes = 1;
  size_t bytes_in = 0;
  for (int n = 2; drives_.Exists("A:\\v.00" + std::to_string(n)); ++n) {
    ++volumes;
    bytes_in += drives_.ReadFile("A:\\v.00" + std::to_string(n)).size();
  }
  ASSERT_GE(volumes, 3);
  const BckResult result = Bck("restore", {"--yes", "A:\\v.002", "C:\\Out"});
  EXPECT_EQ(result.status, 1);
  const std::string told = "bck: " + drives_.HostPath("A:\\v.002") +
                           " is volume 2: it begins inside a file of an earlier volume, whose data "
                           "is passed over; the restore starts from the next file, without the "
                           "header (no percentage, no check of the counts)\n";
  EXPECT_THAT(result.err, HasSubstr(told));
  EXPECT_EQ(result.err.find(told), result.err.rfind(told));
  EXPECT_THAT(result.err, testing::Not(HasSubstr("announces")));
  std::vector<std::string> written;
  for (const auto& file : std::filesystem::directory_iterator(drives_.HostPath("C:\\Out"))) {
    written.push_back(file.path().filename().string());
  }
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written, (std::vector<std::string>{"a.db", "e.db"}));
  EXPECT_EQ(drives_.ReadFile("C:\\Out\\a.db"), drives_.ReadFile("C:\\Data\\a.db"));
  EXPECT_EQ(drives_.fs().FileAge("C:\\Out\\a.db"), kDate);
  EXPECT_EQ(drives_.ReadFile("C:\\Out\\e.db"), "");
  EXPECT_THAT(result.err,
              HasSubstr("restored 2 files: " + std::to_string(bytes_in) +
                        " bytes in, 70000 bytes out, " + std::to_string(volumes - 1) + " volumes"));
}

TEST_F(BckRestoreTest, VolumeQuestionOnTheTerminal) {
  ASSERT_EQ(Bck("backup", {"--yes", "--max-size", "20000", "A:\\v.bck", "C:\\Data\\b.db"}).status,
            0);
  const BckResult declined = Bck("restore", {"A:\\v.bck", "C:\\Out"}, "c\n");
  EXPECT_EQ(declined.status, 1);
  EXPECT_THAT(declined.err, HasSubstr("Please insert disk 2 and click OK to continue."));
  EXPECT_THAT(declined.err, HasSubstr("stopped"));
  const BckResult accepted = Bck("restore", {"A:\\v.bck", "C:\\Ok"}, "o\no\no\no\no\n");
  EXPECT_EQ(accepted.status, 0) << accepted.err;
  EXPECT_EQ(drives_.ReadFile("C:\\Ok\\b.db"), drives_.ReadFile("C:\\Data\\b.db"));
}

// Volumes that stand side by side in a folder need no question, whatever
// standard input is; a missing one is still asked for, and input that is
// closed declines it.
TEST_F(BckRestoreTest, VolumesInAFolderAreReadWithStandardInputClosed) {
  std::filesystem::create_directories(drives_.HostPath("C:\\Vol"));
  ASSERT_EQ(
      Bck("backup", {"--yes", "--max-size", "20000", "C:\\Vol\\v.bck", "C:\\Data\\*.db"}).status,
      0);
  ASSERT_TRUE(drives_.Exists("C:\\Vol\\v.003"));
  const auto restore_without_input = [this](const std::string& option, const std::string& target) {
    return bck_.Run(
        {"restore", option, "--drive", "C=" + drives_.HostPath("C:\\"), "C:\\Vol\\v.bck", target},
        "", "", "exec 0<&-");
  };
  const BckResult result = restore_without_input("--verbose", "C:\\Out");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_THAT(result.err, testing::Not(HasSubstr("Please insert")));
  ExpectRestored("C:\\Out");

  ASSERT_OK(drives_.fs().DeleteFile("C:\\Vol\\v.003"));
  // --quiet does not hide it.
  const BckResult missing = restore_without_input("--quiet", "C:\\Missing");
  EXPECT_EQ(missing.status, 1);
  EXPECT_THAT(missing.err, HasSubstr("Please insert disk 3 and click OK to continue."));
  EXPECT_THAT(missing.err, HasSubstr("Cancel (end of input)"));
}

TEST_F(BckRestoreTest, LegacyArchiveRestoresExactly) {
  const Bytes data = Cat({Prose(40000), Noise(5000, 9)});
  Put("A:\\old.bck", Cat({Header("", 45000, 1), Entry("c:\\data\\old.db", kDate),
                          LegacyBlockOf(data, 20000), EndMarker()}));
  const BckResult result = Bck("restore", {"A:\\old.bck", "C:\\Out"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(drives_.ReadFile("C:\\Out\\old.db"), AsString(data));
  EXPECT_EQ(drives_.fs().FileAge("C:\\Out\\old.db"), kDate);
}

TEST_F(BckRestoreTest, DirectoryThatCannotBeMadeIsReported) {
  drives_.WriteFile("C:\\Out\\data", "a file in the directory's place");
  ASSERT_EQ(Bck("backup", {"A:\\v.bck", "C:\\Data\\*.db"}).status, 0);
  const BckResult result = Bck("restore", {"--full-path", "A:\\v.bck", "C:\\Out"});
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.err, HasSubstr("skipped c:\\data\\a.db: cannot create the directory of"));
}

TEST_F(BckRestoreTest, FailuresAndUsage) {
  const BckResult missing = Bck("restore", {"A:\\none.bck", "C:\\Out"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_THAT(missing.err, HasSubstr("does not exist"));

  Put("A:\\bad.bck", Bytes{1, 0});
  const BckResult bad = Bck("restore", {"A:\\bad.bck", "C:\\Out"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_THAT(bad.err, HasSubstr("Cannot read archive"));

  Bytes damaged = Cat(
      {Header("", 3, 1), Entry("c:\\a.db", kDate), CurrentBlockOf(TextBytes("abc")), EndMarker()});
  damaged[damaged.size() - 9] ^= 0xFF;  // the stream's check value
  Put("A:\\crc.bck", damaged);
  const BckResult crc = Bck("restore", {"A:\\crc.bck", "C:\\Out"});
  EXPECT_EQ(crc.status, 1);
  // Damage is the archive's: the archive and the entry are named, not the
  // target.
  EXPECT_THAT(crc.err,
              HasSubstr("bck: Compression error\nbck: " + drives_.HostPath("A:\\crc.bck") +
                        ", c:\\a.db: the compressed data is damaged (incorrect data check)\n"));

  EXPECT_EQ(Bck("restore", {"--mode", "sometimes", "A:\\v.bck"}).status, 2);
  EXPECT_EQ(Bck("restore", {}).status, 2);
}

// A compressed chunk is restored only when its zlib stream ends, with a
// matching check value, within the chunk and gives at most a chunk: a
// stream cut short or one that would give more fails the file (exit 1),
// as bck test finds it damaged.
TEST_F(BckRestoreTest, ChunkThatIsNotAWholeStreamFailsTheFile) {
  const Bytes whole = ZlibStream(Prose(5000));
  const struct {
    const char* name;
    Bytes stream;
    const char* why;
  } cases[] = {
      {"cut", Prefix(whole, whole.size() - 4), "the compressed data ends early"},
      {"more", ZlibStream(Prose(20000)), "the compressed data gives more than 16384 bytes"},
  };
  for (const auto& [name, stream, why] : cases) {
    SCOPED_TRACE(name);
    Put("A:\\c.bck",
        Cat({Header("", 5000, 1), Entry("c:\\a.db", kDate),
             CurrentBlock({RawChunk(static_cast<int32_t>(stream.size()), stream)}), EndMarker()}));
    const BckResult restore = Bck("restore", {"A:\\c.bck", "C:\\Out"});
    EXPECT_EQ(restore.status, 1);
    EXPECT_THAT(restore.err, HasSubstr("bck: Compression error\nbck: " +
                                       drives_.HostPath("A:\\c.bck") + ", c:\\a.db: " + why));
    EXPECT_FALSE(drives_.Exists("C:\\Out\\a.db"));
    const BckResult test = Bck("test", {"A:\\c.bck"});
    EXPECT_EQ(test.status, 1);
    EXPECT_THAT(test.out, HasSubstr("damaged: 1 fault found"));
  }
}

// A file whose data is damaged is named and passed over, the file already
// at its target left as it was, and the files after it are restored (exit
// 1); --stop-at-damage stops at it.
TEST_F(BckRestoreTest, DamagedFileIsPassedOverUnlessStopAtDamage) {
  Bytes chunk = CompressedChunk(Prose(16384));
  chunk[chunk.size() / 2] ^= 0x5a;
  const Bytes after = Cat({Noise(3000, 4), Prose(20000)});
  Put("A:\\d.bck", Cat({Header("", 0, 2), Entry("c:\\d\\a.db", kDate),
                        CurrentBlock({chunk, CompressedChunk(Prose(100))}),
                        Entry("c:\\d\\b.db", kDate), CurrentBlockOf(after), EndMarker()}));
  const std::string damaged = "bck: damaged c:\\d\\a.db: the compressed data ";

  drives_.WriteFile("C:\\Out\\a.db", "previous", kDate);
  const BckResult over = Bck("restore", {"A:\\d.bck", "C:\\Out"});
  EXPECT_EQ(over.status, 1);
  EXPECT_THAT(over.err, HasSubstr(damaged));
  EXPECT_THAT(over.err, HasSubstr("; passed over, the file already there is left as it was\n"));
  EXPECT_THAT(over.err, HasSubstr("bck: Compression error\nbck: " + drives_.HostPath("A:\\d.bck") +
                                  ", c:\\d\\a.db: "));
  EXPECT_EQ(drives_.ReadFile("C:\\Out\\a.db"), "previous");
  EXPECT_EQ(drives_.ReadFile("C:\\Out\\b.db"), AsString(after));
  // No temporary file stays beside them.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(drives_.HostPath("C:\\Out")),
                          std::filesystem::directory_iterator()),
            2);

  const BckResult fresh = Bck("restore", {"A:\\d.bck", "C:\\Fresh"});
  EXPECT_EQ(fresh.status, 1);
  EXPECT_THAT(fresh.err, HasSubstr(damaged));
  EXPECT_THAT(fresh.err, HasSubstr("; passed over, nothing is written\n"));
  EXPECT_FALSE(drives_.Exists("C:\\Fresh\\a.db"));
  EXPECT_EQ(drives_.ReadFile("C:\\Fresh\\b.db"), AsString(after));

  const BckResult stop = Bck("restore", {"--stop-at-damage", "A:\\d.bck", "C:\\Stop"});
  EXPECT_EQ(stop.status, 1);
  EXPECT_THAT(stop.err, HasSubstr("bck: Compression error\n"));
  EXPECT_THAT(stop.err, testing::Not(HasSubstr("bck: damaged")));
  EXPECT_FALSE(drives_.Exists("C:\\Stop\\a.db"));
  EXPECT_FALSE(drives_.Exists("C:\\Stop\\b.db"));
}

// An archive cut off after a file's block still gives that file.
TEST_F(BckRestoreTest, ArchiveCutAfterAFileGivesThatFile) {
  Put("A:\\c.bck",
      Cat({Header("", 8, 2), Entry("c:\\a.db", kDate), CurrentBlockOf(TextBytes("abc")),
           Entry("c:\\b.db", kDate), CurrentBlockOf(TextBytes("hello"))}));
  const BckResult result = Bck("restore", {"A:\\c.bck", "C:\\Out"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(drives_.ReadFile("C:\\Out\\a.db"), "abc");
  EXPECT_EQ(drives_.ReadFile("C:\\Out\\b.db"), "hello");
}

// The file-ID list is never restored: one that cannot be decoded is told
// once, every file is restored, and the run exits 1 for the damage.
TEST_F(BckRestoreTest, DamagedFileIdListIsToldAndTheFilesAreRestored) {
  ASSERT_EQ(Bck("backup", {"--file-ids", "A:\\v.bck", "C:\\Data\\*.db"}).status, 0);
  std::string archive = drives_.ReadFile("A:\\v.bck");
  // The list's first chunk: after the header (18 bytes), the entry (4 + 9 +
  // 4), the magic and the chunk's length; its zlib header made wrong.
  const size_t chunk = 18 + 17 + 4 + 4;
  ASSERT_EQ(archive.substr(18 + 4, 9), "FILE:LIST");
  archive[chunk + 1] = static_cast<char>(archive[chunk + 1] ^ 0x01);
  drives_.WriteFile("A:\\v.bck", archive);
  const BckResult result = Bck("restore", {"A:\\v.bck", "C:\\Out"});
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.err, HasSubstr("bck: the file-ID list is damaged (the compressed data is "
                                    "damaged (incorrect header check)); the files are restored "
                                    "without it\n"));
  ExpectRestored("C:\\Out");
}

// A volume that the host cannot read (here the program's own memory at
// offset 0, which every read fails with EIO, as a failing disk does) is not
// damage: bck test ends "could not be read to its end" with the host's
// words, list and restore say so, and the JSON has no damage finding.
TEST_F(BckRestoreTest, ReadErrorIsNotDamage) {
  {
    std::FILE* probe = std::fopen("/proc/self/mem", "rb");
    char byte;
    const bool eio = probe != nullptr && std::fread(&byte, 1, 1, probe) == 0 && errno == EIO;
    if (probe != nullptr) std::fclose(probe);
    if (!eio) GTEST_SKIP() << "no read of /proc/self/mem that fails with EIO here";
  }
  const std::vector<std::string> drive = {"--drive", "P=/proc/self"};
  const auto with = [&drive](std::vector<std::string> args) {
    args.insert(args.begin(), drive.begin(), drive.end());
    return args;
  };
  const BckResult test = Bck("test", with({"P:\\mem"}));
  EXPECT_EQ(test.status, 1);
  EXPECT_EQ(test.out, "could not be read to its end: Input/output error\n");
  EXPECT_THAT(test.err, testing::Not(HasSubstr("damage")));

  const BckResult list = Bck("list", with({"P:\\mem"}));
  EXPECT_EQ(list.status, 1);
  EXPECT_THAT(list.err, HasSubstr("could not be read to its end: Input/output error\n"));

  const BckResult json = Bck("test", with({"--json", "P:\\mem"}));
  EXPECT_EQ(json.status, 1);
  EXPECT_THAT(json.out, HasSubstr("\"reason\":\"Input/output error\""));
  EXPECT_THAT(json.out, HasSubstr("\"damage\":0"));
  EXPECT_THAT(json.out, testing::Not(HasSubstr("\"kind\":\"damage\"")));

  const BckResult restore = Bck("restore", with({"P:\\mem", "C:\\Out"}));
  EXPECT_EQ(restore.status, 1);
  EXPECT_THAT(restore.err, HasSubstr("bck: Cannot read archive\nbck: Input/output error\n"));
}

// Entries from two directories that share a file name, restored into one
// directory: the later replaces the earlier, both are named, exit 1.
TEST_F(BckRestoreTest, FileWrittenTwiceIsNamedAndExitsOne) {
  drives_.WriteFile("C:\\Data\\sub\\a.db", "the other a.db", kDate);
  ASSERT_EQ(Bck("backup", {"A:\\v.bck", "C:\\Data\\a.db", "C:\\Data\\sub\\a.db"}).status, 0);
  const BckResult flat = Bck("restore", {"A:\\v.bck", "C:\\Out"});
  EXPECT_EQ(flat.status, 1);
  EXPECT_THAT(flat.err, HasSubstr("bck: c:\\data\\sub\\a.db replaced c:\\data\\a.db at " +
                                  drives_.HostPath("C:\\Out\\a.db") +
                                  ": both have that file name (--full-path keeps both)\n"));
  // The tree kept, nothing is replaced.
  const BckResult tree = Bck("restore", {"--full-path", "A:\\v.bck", "C:\\Tree"});
  EXPECT_EQ(tree.status, 0) << tree.err;
  EXPECT_EQ(drives_.ReadFile("C:\\Tree\\data\\sub\\a.db"), "the other a.db");
  EXPECT_EQ(drives_.ReadFile("C:\\Tree\\data\\a.db"), drives_.ReadFile("C:\\Data\\a.db"));
}

// The header's counts are announcements; an archive that holds less is
// restored, reported with both numbers, and exits 1.
TEST_F(BckRestoreTest, CountsThatDifferFromTheHeaderExitOne) {
  Put("A:\\short.bck", Cat({Header("", 10, 3), Entry("c:\\d\\a.db", kDate),
                            CurrentBlockOf(TextBytes("abc")), EndMarker()}));
  const BckResult result = Bck("restore", {"A:\\short.bck", "C:\\Out"});
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.err, HasSubstr("bck: the archive does not hold what its header announces: "
                                    "1 files, announced 3; 3 bytes, announced 10\n"));
  EXPECT_EQ(drives_.ReadFile("C:\\Out\\a.db"), "abc");
}

// A failure names the target by its host path, with the host's reason.
TEST_F(BckRestoreTest, FailureNamesTheTargetAndTheHostsReason) {
  ASSERT_EQ(Bck("backup", {"A:\\v.bck", "C:\\Data\\a.db"}).status, 0);
  std::filesystem::create_directories(drives_.HostPath("C:\\Out") + "/a.db");
  const BckResult result = Bck("restore", {"A:\\v.bck", "C:\\Out"});
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.err,
              HasSubstr("bck: Cannot read file\nbck: " + drives_.HostPath("C:\\Out\\a.db") + ": "));
}

// When the archive gives out inside an entry, the archive (by its host path,
// or standard input) and the entry are named with what is wrong, under the
// engine's message; the target, which is not at fault, is not named.
TEST_F(BckRestoreTest, ArchiveFaultsNameTheArchiveAndTheEntry) {
  Bytes damaged = Cat({Header("", 3, 1), Entry("c:\\d\\a.db", kDate),
                       CurrentBlockOf(TextBytes("abc")), EndMarker()});
  damaged[damaged.size() - 9] ^= 0xFF;  // the stream's check value
  const struct {
    const char* name;
    Bytes archive;
    std::string lines;  // after "bck: ", the archive's name in place of @
  } cases[] = {
      {"cut inside a chunk",
       Cat({Header("", 4, 1), Entry("c:\\d\\a.db", kDate), Bytes{'E', 'C', '2', 0},
            StoredChunk(TextBytes("part")), Int32(-9)}),
       "Cannot read file\nbck: @, c:\\d\\a.db: the archive ends inside a chunk\n"},
      {"damaged chunk", damaged,
       "Compression error\nbck: @, c:\\d\\a.db: the compressed data is damaged (incorrect data "
       "check)\n"},
      {"unknown block",
       Cat({Header("", 4, 1), Entry("c:\\d\\a.db", kDate), TextBytes("EC3"), Bytes{0}, Int32(0),
            EndMarker()}),
       "Cannot read file\nbck: @, c:\\d\\a.db: Invalid archive type\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Put("A:\\f.bck", c.archive);
    const std::string in_file = Bck("restore", {"A:\\f.bck", "C:\\Out"}).err;
    const std::string from_stdin = Bck("restore", {"-", "C:\\Out"}, AsString(c.archive)).err;
    for (const auto& [err, archive] : {std::pair{in_file, drives_.HostPath("A:\\f.bck")},
                                       std::pair{from_stdin, std::string("standard input")}}) {
      std::string lines = "bck: " + c.lines;
      lines.replace(lines.find('@'), 1, archive);
      EXPECT_THAT(err, HasSubstr(lines));
      EXPECT_THAT(err, Not(HasSubstr(drives_.HostPath("C:\\Out\\a.db"))));
    }
  }
}

// -v names a file once it is in place, and the summary line counts the
// files on disk and the bytes read and written; the archive's share of the
// files' bytes only where they are the same files.
TEST_F(BckRestoreTest, VerboseAndTheSummaryTellOnlyWhatWasDone) {
  ASSERT_EQ(Bck("backup", {"A:\\v.bck", "C:\\Data\\*.db"}).status, 0);
  const std::string archive_size = std::to_string(drives_.ReadFile("A:\\v.bck").size());
  // The last line of standard error.
  const auto summary = [](const std::string& err) {
    const size_t start = err.rfind('\n', err.size() - 2);
    return start == std::string::npos ? err : err.substr(start + 1);
  };

  // b.db cannot be put in place: a directory stands there.
  std::filesystem::create_directories(drives_.HostPath("C:\\Out\\b.db"));
  const BckResult failed = Bck("restore", {"-v", "A:\\v.bck", "C:\\Out"});
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.out, "restored " + drives_.HostPath("C:\\Out\\a.db") + "\n");
  EXPECT_THAT(summary(failed.err), testing::StartsWith("restored 1 file: "));
  EXPECT_THAT(summary(failed.err), HasSubstr(" bytes in, 70000 bytes out, 1 volume"));

  // Damage in the second file: the bytes read are not the archive's size,
  // and no share is made of them.
  const std::string whole = drives_.ReadFile("A:\\v.bck");
  const Bytes damaged(whole.begin(), whole.end());
  Bytes cut = Prefix(damaged, damaged.size() - 30000);
  Put("A:\\cut.bck", cut);
  const BckResult short_read = Bck("restore", {"A:\\cut.bck", "C:\\Cut"});
  EXPECT_EQ(short_read.status, 1);
  EXPECT_THAT(
      summary(short_read.err),
      testing::ContainsRegex("^restored 1 file: [0-9]+ bytes in, 70000 bytes out, 1 volume"));
  EXPECT_THAT(summary(short_read.err), Not(HasSubstr("%")));

  // Two entries for one target: one file on disk, both written.
  drives_.WriteFile("C:\\Data\\sub\\a.db", "the other a.db", kDate);
  ASSERT_EQ(Bck("backup", {"A:\\two.bck", "C:\\Data\\a.db", "C:\\Data\\sub\\a.db"}).status, 0);
  const BckResult twice = Bck("restore", {"A:\\two.bck", "C:\\Twice"});
  EXPECT_EQ(twice.status, 1);
  EXPECT_THAT(
      summary(twice.err),
      testing::ContainsRegex("^restored 1 file: [0-9]+ bytes in, 70014 bytes out, 1 volume"));

  // Entries passed over: no share either.
  const BckResult picked = Bck("restore", {"-i", "a.db", "A:\\v.bck", "C:\\Picked"});
  EXPECT_EQ(picked.status, 0) << picked.err;
  EXPECT_THAT(summary(picked.err), testing::ContainsRegex("^restored 1 file: " + archive_size +
                                                          " bytes in, 70000 bytes out, 1 volume"));
}

TEST_F(BckRestoreTest, SignalAtAVolumeQuestionStopsTheRestore) {
  ASSERT_EQ(Bck("backup", {"--yes", "--max-size", "20000", "A:\\v.bck", "C:\\Data\\b.db"}).status,
            0);
  auto bck = bck_.Start({"restore", "--drive", "C=" + drives_.HostPath("C:\\"), "--drive",
                         "A=" + drives_.HostPath("A:\\"), "A:\\v.bck", "C:\\Out"});
  ASSERT_TRUE(bck->WaitForErr("Please insert disk 2")) << bck->ErrSoFar();
  bck->Signal(SIGTERM);
  const BckResult result = bck->Wait();
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.status, 143);
  EXPECT_THAT(result.err, HasSubstr("bck: stopped by SIGTERM; not every file was restored\n"));
}

TEST_F(BckRestoreTest, HelpSaysHowToKeepTheTree) {
  const BckResult help = bck_.Run({"restore", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_THAT(help.out, HasSubstr("--full-path"));
  EXPECT_THAT(help.out, HasSubstr("keeps the tree"));
  EXPECT_THAT(help.out, HasSubstr("130 or 143"));
}

}  // namespace
}  // namespace bck_test
