// bck backup, run as the built program on test drives.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>

#include "bck_runner.h"
#include "platform/fat_time.h"
#include "platform/file_system.h"
#include "tests/engine/writer/archive_image.h"
#include "tests/support/test_drives.h"

namespace {

using bck_test::BckResult;
using testing::ElementsAre;
using testing::HasSubstr;

constexpr int32_t kExampleDate = 0x2A6F53C0;

std::string Incompressible(size_t n) {
  std::mt19937 random(11);
  std::string bytes(n, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

class BckBackupTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(platform::MakeFatTime(2001, 3, 15, 10, 30, 0), kExampleDate);
    drives_.WriteFile("C:\\Data\\a.txt", "abc", kExampleDate);
    drives_.WriteFile("C:\\Data\\b.txt", "hello", kExampleDate);
  }

  // bck backup with C: and A: mapped to the test drives.
  BckResult Backup(std::vector<std::string> args, const std::string& stdin_text = "",
                   const std::string& cwd = "") {
    std::vector<std::string> all = {"backup", "--drive", "C=" + drives_.HostPath("C:\\"),
                                    "--drive", "A=" + drives_.HostPath("A:\\")};
    all.insert(all.end(), args.begin(), args.end());
    return bck_.Run(all, stdin_text, cwd);
  }

  test_support::TestDrives drives_;
  bck_test::BckRunner bck_{drives_.Root()};
};

TEST_F(BckBackupTest, WorkedExampleByteForByte) {
  const std::vector<std::vector<std::string>> runs = {
      {"C:\\out1.bck", "c:\\data\\*.txt"},
      {"C:\\out2.bck", "c:\\data\\a.txt", "C:\\Data\\B.TXT"},
  };
  for (const auto& run : runs) {
    SCOPED_TRACE(run[0]);
    const BckResult result = Backup(run);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(drives_.ReadFile(run[0]), testing_archive::WorkedExample());
  }
}

TEST_F(BckBackupTest, HostPathsAreTurnedIntoDrivePaths) {
  // From C:\'s host folder: a relative archive name and specifications.
  const BckResult result =
      Backup({"out.bck", "Data/a.txt", "Data/b.txt"}, "", drives_.HostPath("C:\\"));
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(drives_.ReadFile("C:\\out.bck"), testing_archive::WorkedExample());
  // A mask with a switch given as a host path.
  drives_.WriteFile("C:\\Data\\sub\\c.txt", "c");
  const BckResult recursive =
      Backup({drives_.HostPath("A:\\") + "/r.bck", drives_.HostPath("C:\\Data") + "/*.* /s"});
  EXPECT_EQ(recursive.status, 0) << recursive.err;
  const auto image = testing_archive::Parse(drives_.ReadFile("A:\\r.bck"));
  ASSERT_EQ(image.entries.size(), 3u);
  EXPECT_EQ(image.entries[2].name, "c:\\data\\sub\\c.txt");
}

TEST_F(BckBackupTest, RecursiveOptionAddsTheSwitch) {
  drives_.WriteFile("C:\\Data\\sub\\c.txt", "c");
  const BckResult result = Backup({"-r", "A:\\r.bck", "c:\\data\\*.*"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(testing_archive::Parse(drives_.ReadFile("A:\\r.bck")).entries.size(), 3u);
}

TEST_F(BckBackupTest, LevelNamesSelectTheirZlibLevels) {
  // The second byte of a zlib stream tells its level: 01 fastest, 9C
  // default, DA max. At none a full chunk is stored.
  drives_.WriteFile("C:\\Data\\x.db", std::string(40000, 'x'));
  const std::vector<std::pair<std::string, std::string>> levels = {
      {"fastest", "\x78\x01"}, {"default", "\x78\x9C"}, {"max", "\x78\xDA"}, {"none", ""}};
  for (const auto& [level, header] : levels) {
    SCOPED_TRACE(level);
    const std::string archive = "C:\\" + level + ".bck";
    const BckResult result = Backup({"--level", level, archive, "c:\\data\\x.db"});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string bytes = drives_.ReadFile(archive);
    // Header (18), entry (4 + 12 + 4), magic (4): the first chunk's length.
    const int32_t length = testing_archive::Int32At(bytes, 42);
    if (header.empty()) {
      EXPECT_EQ(length, -16384);
    } else {
      EXPECT_GT(length, 0);
      EXPECT_EQ(bytes.substr(46, 2), header);
    }
  }
}

TEST_F(BckBackupTest, ClearArchiveThenIncremental) {
  ASSERT_EQ(Backup({"--clear-archive", "C:\\full.bck", "c:\\data\\*.txt"}).status, 0);
  EXPECT_EQ(drives_.fs().GetAttributes("C:\\Data\\a.txt") & platform::kFaArchive, 0);
  drives_.WriteFile("C:\\Data\\b.txt", "changed");
  ASSERT_EQ(Backup({"--incremental", "C:\\incr.bck", "c:\\data\\*.txt"}).status, 0);
  const auto image = testing_archive::Parse(drives_.ReadFile("C:\\incr.bck"));
  ASSERT_EQ(image.entries.size(), 1u);
  EXPECT_EQ(image.entries[0].name, "c:\\data\\b.txt");
  // --incremental clears what it archived.
  EXPECT_EQ(drives_.fs().GetAttributes("C:\\Data\\b.txt") & platform::kFaArchive, 0);
}

TEST_F(BckBackupTest, FileIdsLeadTheArchive) {
  const BckResult result = Backup({"--file-ids", "C:\\ids.bck", "c:\\data\\*.txt"});
  EXPECT_EQ(result.status, 0) << result.err;
  const auto image = testing_archive::Parse(drives_.ReadFile("C:\\ids.bck"));
  EXPECT_EQ(image.total_size, 62);
  EXPECT_EQ(image.file_count, 2);
  ASSERT_EQ(image.entries.size(), 3u);
  EXPECT_EQ(image.entries[0].name, "FILE:LIST");
  EXPECT_EQ(image.entries[0].Content(),
            "c:\\data\\a.txt\t711939008=3\r\nc:\\data\\b.txt\t711939008=5\r\n");
  EXPECT_EQ(image.entries[1].name, "c:\\data\\a.txt");
  EXPECT_EQ(image.entries[2].Content(), "hello");
  EXPECT_TRUE(image.end_marker);
}

TEST_F(BckBackupTest, DisketteVolumesWithYes) {
  const std::string data = Incompressible(3000000);
  drives_.WriteFile("C:\\Data\\big.db", data);
  const BckResult result =
      Backup({"--max-size", "1440000", "--yes", "A:\\Vastor.bck", "c:\\data\\big.db"});
  EXPECT_EQ(result.status, 0) << result.err;
  std::vector<std::string> volumes;
  for (const char* name : {"A:\\Vastor.bck", "A:\\Vastor.002", "A:\\Vastor.003"}) {
    ASSERT_TRUE(drives_.Exists(name)) << name;
    volumes.push_back(drives_.ReadFile(name));
    EXPECT_LE(volumes.back().size(), 1440000u) << name;
  }
  EXPECT_FALSE(drives_.Exists("A:\\Vastor.004"));
  const auto image = testing_archive::Parse(volumes);
  EXPECT_THAT(image.continuations, ElementsAre("NEXT:DISK002", "NEXT:DISK003"));
  EXPECT_EQ(image.entries[0].Content(), data);
  EXPECT_THAT(result.err, HasSubstr("Please insert disk 3 and click OK to continue."));
}

TEST_F(BckBackupTest, VolumeQuestionsAreAnsweredOnStandardInput) {
  drives_.WriteFile("C:\\Data\\big.db", Incompressible(100000));
  const std::vector<std::string> args = {"--max-size", "40000", "A:\\v.bck", "c:\\data\\big.db"};
  // OK for disk 2, Cancel for disk 3.
  BckResult result = Backup(args, "o\nc\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.err, HasSubstr("Please insert disk 2 and click OK to continue."));
  EXPECT_THAT(result.err, HasSubstr("Please insert disk 3 and click OK to continue."));
  EXPECT_TRUE(drives_.Exists("A:\\v.002"));
  EXPECT_FALSE(drives_.Exists("A:\\v.003"));
  EXPECT_THAT(result.err, HasSubstr("bck: stopped; the archive is not complete\n"));
  // End of input counts as Cancel.
  result = Backup(args, "");
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.err, testing::Not(HasSubstr("disk 3")));
}

TEST_F(BckBackupTest, FailingRunExitsOneWithTheEngineMessage) {
  const BckResult result = Backup({"C:\\missing\\x.bck", "c:\\data\\*.txt"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "bck: Cannot write to archive\n");
}

TEST_F(BckBackupTest, FileSizeLimitFailsTheWriteInsteadOfKillingTheProcess) {
  drives_.WriteFile("C:\\Data\\big.db", Incompressible(300000));
  drives_.WriteFile("C:\\x.bck", "previous");
  const BckResult result =
      bck_.Run({"backup", "--drive", "C=" + drives_.HostPath("C:\\"), "C:\\x.bck",
                "c:\\data\\big.db"},
               "", "", "ulimit -f 100");
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "bck: Cannot write to archive\n");
  EXPECT_EQ(drives_.ReadFile("C:\\x.bck"), "previous");
}

TEST_F(BckBackupTest, HelpDocumentsEveryOption) {
  const BckResult top = bck_.Run({"--help"});
  EXPECT_EQ(top.status, 0);
  EXPECT_THAT(top.out, HasSubstr("backup"));
  const BckResult help = bck_.Run({"backup", "--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* option : {"--title", "--level", "--max-size", "--incremental",
                             "--clear-archive", "--file-ids", "--drive", "--yes",
                             "--recursive", "--quiet"}) {
    EXPECT_THAT(help.out, HasSubstr(option));
  }
}

struct UsageCase {
  const char* name;
  std::vector<std::string> args;
  const char* message;  // part of what standard error says
};

class BckUsageTest : public BckBackupTest, public testing::WithParamInterface<UsageCase> {};

TEST_P(BckUsageTest, ExitsTwo) {
  // Z: unmapped, so that some host paths lie on no drive.
  bck_.WriteSettings("[Drives]\nZ=\n");
  const BckResult result = Backup(GetParam().args);
  EXPECT_EQ(result.status, 2);
  EXPECT_THAT(result.err, HasSubstr(GetParam().message));
  EXPECT_FALSE(drives_.Exists("C:\\x.bck"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BckUsageTest,
    testing::Values(
        UsageCase{"NoSpec", {"C:\\x.bck"}, "SPEC"},
        UsageCase{"UnknownLevel", {"--level", "ultra", "C:\\x.bck", "c:\\data"}, "--level"},
        UsageCase{"TooSmallMaxSize", {"--max-size", "16488", "C:\\x.bck", "c:\\data"},
                  "--max-size"},
        UsageCase{"NegativeMaxSize", {"--max-size", "-1", "C:\\x.bck", "c:\\data"},
                  "--max-size"},
        UsageCase{"UnknownOption", {"--fast", "C:\\x.bck", "c:\\data"}, "--fast"},
        UsageCase{"MalformedDrive", {"--drive", "nonsense", "C:\\x.bck", "c:\\data"},
                  "--drive nonsense"},
        UsageCase{"TitleOutsideCodePage",
                  {"--title", "\xE6\x97\xA5", "C:\\x.bck", "c:\\data"},
                  "--title"},
        UsageCase{"SpecOutsideCodePage", {"C:\\x.bck", "c:\\\xE6\x97\xA5"}, "SPEC"},
        UsageCase{"HostPathOnNoDrive", {"/nowhere/x.bck", "c:\\data"}, "/nowhere/x.bck"}),
    [](const testing::TestParamInfo<UsageCase>& info) { return info.param.name; });

TEST(BckMainTest, NoSubcommandIsAUsageError) {
  test_support::TestDrives drives;
  bck_test::BckRunner bck(drives.Root());
  EXPECT_EQ(bck.Run({}).status, 2);
  EXPECT_EQ(bck.Run({"frobnicate"}).status, 2);
}

}  // namespace
