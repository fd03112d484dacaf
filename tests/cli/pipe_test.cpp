// ARCHIVE "-": bck backup writes the archive to standard output and bck
// restore, list and test read it from standard input, through a real pipe
// between two processes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fat_time.h"
#include "reader_commands_fixture.h"

namespace bck_test {
namespace {

using namespace testing_support;
using testing::HasSubstr;

// An even second, as FAT times count in steps of two seconds; an odd one could not come back
// unchanged when ages are compared after a restore.
const int32_t kDate = platform::MakeFatTime(2001, 3, 15, 10, 30, 0);

// Each test makes an archive from the four files of SetUp, or from some it adds, and lets it cross
// a pipe. Command builds the argument lists for both ends, FromBackup uses a live backup as the
// writer, and tests that need an altered archive or a single volume write it to A: first and send
// it with cat. ExpectSame then compares copies with sources still on the drive.
class BckPipeTest : public ReaderCommandsTest {
 protected:
  void SetUp() override {
    // 100000 bytes that cross from compressible text into noise: with chunks of 16384 bytes the
    // text ends 4464 bytes into the fifth, so one archive holds both kinds of data.
    drives_.WriteFile("C:\\Data\\a.db", AsString(Cat({Prose(70000), Noise(30000, 3)})), kDate);
    drives_.WriteFile("C:\\Data\\b.db", AsString(Noise(45000, 2)),
                      platform::MakeFatTime(2003, 1, 2, 3, 4, 6));
    // An empty file has an entry but no content, and must still be created on restore.
    drives_.WriteFile("C:\\Data\\e.db", "", kDate);
    drives_.WriteFile("C:\\Data\\sub\\c.db", AsString(Prose(20000)), kDate);
  }
  // bck <command> args with the test drives mapped, as a program to run.
  std::vector<std::string> Command(const std::string& command,
                                   const std::vector<std::string>& args) const {
    // The drive options come before args, so a test's own options and the "-" follow them in the
    // order given. A full argument list is returned rather than a result, because a pipe needs two
    // programs described before either is run.
    std::vector<std::string> all = {command, "--drive", "C=" + drives_.HostPath("C:\\"), "--drive",
                                    "A=" + drives_.HostPath("A:\\")};
    all.insert(all.end(), args.begin(), args.end());
    return BckRunner::BckArgs(all);
  }
  // bck backup - C:\Data piped into the reader.
  std::pair<BckResult, BckResult> FromBackup(const std::vector<std::string>& reader) {
    // The first result is the writer's and the second the reader's; callers unpack them in that
    // order.
    return bck_.RunPipe(Command("backup", {"-", "C:\\Data"}), reader);
  }
  // Compares with the source as it is now, so a test that changes the source after the backup has
  // to keep the old bytes itself. The age is compared too: a restore must bring back the date as
  // well as the content.
  void ExpectSame(const std::string& copy, const std::string& source) {
    EXPECT_TRUE(drives_.Exists(copy)) << copy;
    EXPECT_EQ(drives_.ReadFile(copy), drives_.ReadFile(source)) << copy;
    EXPECT_EQ(drives_.fs().FileAge(copy), drives_.fs().FileAge(source)) << copy;
  }
};

TEST_F(BckPipeTest, ArchiveOnStandardOutputIsTheArchiveOfAFile) {
  ASSERT_EQ(Bck("backup", {"A:\\v.bck", "C:\\Data"}).status, 0);
  // The names that -v prints go to standard error, beside the archive.
  const BckResult piped = Bck("backup", {"-v", "-", "C:\\Data"});
  EXPECT_EQ(piped.status, 0) << piped.err;
  // Byte equality also shows that -v changes nothing in the archive, since the first run went
  // without it.
  EXPECT_EQ(piped.out, drives_.ReadFile("A:\\v.bck"));
  EXPECT_THAT(piped.err, HasSubstr("added " + drives_.HostPath("C:\\Data\\sub\\c.db")));
  EXPECT_THAT(piped.err, HasSubstr("archived 4 files"));
}

struct RoundTrip {
  const char* name;
  std::vector<std::string> args;  // of bck restore, around ARCHIVE "-"
  // Drive path of each restored copy and of its source.
  std::vector<std::pair<std::string, std::string>> restored;
  std::vector<std::string> absent;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RoundTrip. Without it a failing case would be printed as raw bytes of the struct.
void PrintTo(const RoundTrip& trip, std::ostream* out) { *out << trip.name; }

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class BckPipeRoundTripTest : public BckPipeTest, public testing::WithParamInterface<RoundTrip> {};

TEST_P(BckPipeRoundTripTest, RestoresByteForByte) {
  const auto [backup, restore] = FromBackup(Command("restore", GetParam().args));
  EXPECT_EQ(backup.status, 0) << backup.err;
  EXPECT_EQ(restore.status, 0) << restore.err;
  for (const auto& [copy, source] : GetParam().restored) ExpectSame(copy, source);
  for (const std::string& path : GetParam().absent) EXPECT_FALSE(drives_.Exists(path)) << path;
}

// Without --full-path the folders are dropped, so sub\c.db lands directly in C:\Out; with it the
// path below the drive is kept, in lower case. The last argument turns each name into part of a
// test name, so names must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Targets, BckPipeRoundTripTest,
    testing::Values(
        RoundTrip{"IntoATarget",
                  {"-", "C:\\Out"},
                  {{"C:\\Out\\a.db", "C:\\Data\\a.db"},
                   {"C:\\Out\\b.db", "C:\\Data\\b.db"},
                   {"C:\\Out\\e.db", "C:\\Data\\e.db"},
                   {"C:\\Out\\c.db", "C:\\Data\\sub\\c.db"}},
                  {}},
        RoundTrip{"FullPathWithoutWorkers",
                  {"--full-path", "--threads", "1", "-", "C:\\Out"},
                  {{"C:\\Out\\data\\a.db", "C:\\Data\\a.db"},
                   {"C:\\Out\\data\\b.db", "C:\\Data\\b.db"},
                   {"C:\\Out\\data\\sub\\c.db", "C:\\Data\\sub\\c.db"}},
                  {}},
        // The entries before the one picked are passed over by reading them.
        RoundTrip{"IncludeSkipsTheRest",
                  {"--include", "data/sub/c.db", "-", "C:\\Out"},
                  {{"C:\\Out\\c.db", "C:\\Data\\sub\\c.db"}},
                  {"C:\\Out\\a.db", "C:\\Out\\b.db", "C:\\Out\\e.db"}},
        RoundTrip{"IncludeWithoutWorkers",
                  {"--threads", "1", "-i", "e.db", "-i", "sub", "-", "C:\\Out"},
                  {{"C:\\Out\\e.db", "C:\\Data\\e.db"}, {"C:\\Out\\c.db", "C:\\Data\\sub\\c.db"}},
                  {"C:\\Out\\a.db", "C:\\Out\\b.db"}},
        RoundTrip{"DryRunWritesNothing", {"--dry-run", "-", "C:\\Out"}, {}, {"C:\\Out"}}),
    [](const testing::TestParamInfo<RoundTrip>& info) { return info.param.name; });

TEST_F(BckPipeTest, WithoutATargetFilesGoBackToTheirPaths) {
  ASSERT_EQ(Bck("backup", {"A:\\v.bck", "C:\\Data"}).status, 0);
  const std::string original = drives_.ReadFile("C:\\Data\\b.db");
  // Read the original before this line. The overwrite makes the test mean something: with b.db
  // untouched, a restore that did nothing would pass.
  drives_.WriteFile("C:\\Data\\b.db", "changed", kDate);
  const auto [cat, restore] =
      bck_.RunPipe({"cat", drives_.HostPath("A:\\v.bck")}, Command("restore", {"-"}));
  EXPECT_EQ(restore.status, 0) << restore.err;
  EXPECT_EQ(drives_.ReadFile("C:\\Data\\b.db"), original);
}

// Standard input cannot be read twice: the entry that wrote a target first
// is not named when a later one replaces it.
TEST_F(BckPipeTest, TargetWrittenTwiceFromStandardInputTellsAnEarlierEntry) {
  // Shares its file name with C:\Data\a.db, so without --full-path both entries go to C:\Out\a.db.
  // The entry archived second wins, and the run exits 1 although both were written.
  drives_.WriteFile("C:\\Data\\sub\\a.db", "the other a.db", kDate);
  ASSERT_EQ(Bck("backup", {"A:\\v.bck", "C:\\Data\\a.db", "C:\\Data\\sub\\a.db"}).status, 0);
  const auto [cat, restore] =
      bck_.RunPipe({"cat", drives_.HostPath("A:\\v.bck")}, Command("restore", {"-", "C:\\Out"}));
  EXPECT_EQ(restore.status, 1);
  EXPECT_THAT(restore.err, HasSubstr("bck: c:\\data\\sub\\a.db replaced an earlier entry at " +
                                     drives_.HostPath("C:\\Out\\a.db") +
                                     ": both have that file name (--full-path keeps both)\n"));
  EXPECT_EQ(drives_.ReadFile("C:\\Out\\a.db"), "the other a.db");
}

TEST_F(BckPipeTest, ListAndTestPrintWhatTheyPrintForAFile) {
  ASSERT_EQ(Bck("backup", {"A:\\v.bck", "C:\\Data"}).status, 0);
  for (const char* command : {"list", "test"}) {
    SCOPED_TRACE(command);
    const BckResult from_file = Bck(command, {"A:\\v.bck"});
    ASSERT_EQ(from_file.status, 0) << from_file.err;
    // The piped archive is made afresh, not copied from v.bck, so equal output also needs both
    // backups to agree.
    const auto [backup, piped] = FromBackup(Command(command, {"-"}));
    EXPECT_EQ(backup.status, 0) << backup.err;
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(piped.out, from_file.out);
  }
}

TEST_F(BckPipeTest, DamagedArchiveThroughAPipeIsReportedAndExitsOne) {
  ASSERT_EQ(Bck("backup", {"A:\\v.bck", "C:\\Data\\sub\\c.db"}).status, 0);
  std::string bytes = drives_.ReadFile("A:\\v.bck");
  // A byte inside the compressed data of the one entry.
  bytes[bytes.size() - 20] ^= 0x40;
  drives_.WriteFile("A:\\v.bck", bytes, kDate);
  struct Case {
    const char* command;
    std::vector<std::string> args;
    const char* told;  // on standard output or error
  };
  for (const Case& c :
       {Case{"restore", {"-", "C:\\Out"}, "Compression error"},
        Case{"test", {"-"}, "volume 1 (standard input), c:\\data\\sub\\c.db: chunk 2"},
        Case{"test", {"--threads", "1", "-"}, "damaged: 1 fault"}}) {
    SCOPED_TRACE(c.told);
    const auto [cat, reader] =
        bck_.RunPipe({"cat", drives_.HostPath("A:\\v.bck")}, Command(c.command, c.args));
    EXPECT_EQ(cat.status, 0);
    EXPECT_EQ(reader.status, 1);
    EXPECT_THAT(reader.out + reader.err, HasSubstr(c.told));
  }
  // The failed restore must not leave a partial file under the final name.
  EXPECT_FALSE(drives_.Exists("C:\\Out\\c.db"));
}

TEST_F(BckPipeTest, ReaderThatClosesThePipeFailsTheBackupWithAWord) {
  // Far more than a pipe holds, so that writes meet the closed pipe.
  drives_.WriteFile("C:\\Big\\noise.db", AsString(Noise(2000000, 9)), kDate);
  const auto [backup, reader] =
      bck_.RunPipe(Command("backup", {"--level", "none", "-", "C:\\Big"}), {"true"});
  EXPECT_EQ(reader.status, 0);
  // A write to a closed pipe raises SIGPIPE, which ends a process by default. Zero here means the
  // backup lived on to report the error itself.
  EXPECT_EQ(backup.signal, 0);
  EXPECT_EQ(backup.status, 1);
  EXPECT_THAT(backup.err, HasSubstr("Cannot write to archive\nbck: standard output: Broken pipe"));
}

TEST_F(BckPipeTest, TerminalCarriesNoArchive) {
  struct Case {
    std::vector<std::string> argv;
    bool terminal_input;
    const char* told;
  };
  for (const Case& c :
       {Case{Command("backup", {"-", "C:\\Data"}), false, "not written to a terminal"},
        Case{Command("restore", {"-", "C:\\Out"}), true, "not read from a terminal"},
        Case{Command("list", {"-"}), true, "not read from a terminal"},
        Case{Command("test", {"-"}), true, "not read from a terminal"}}) {
    SCOPED_TRACE(c.argv[1]);
    const BckResult result = bck_.RunOnTerminal(c.argv, c.terminal_input);
    // Status 2 is the one for usage errors, unlike the 1 of a failed run.
    EXPECT_EQ(result.status, 2);
    EXPECT_THAT(result.err, HasSubstr(c.told));
  }
  EXPECT_FALSE(drives_.Exists("C:\\Out"));
}

TEST_F(BckPipeTest, VolumeSetOnStandardInputEndsAtTheFirstVolume) {
  ASSERT_EQ(Bck("backup", {"--max-size", "40000", "--yes", "A:\\v.bck", "C:\\Data"}).status, 0);
  ASSERT_TRUE(drives_.Exists("A:\\v.002"));
  // No question is read from standard input, which carries the archive.
  const auto [cat, restore] =
      bck_.RunPipe({"cat", drives_.HostPath("A:\\v.bck")}, Command("restore", {"-", "C:\\Out"}));
  EXPECT_EQ(restore.status, 1);
  EXPECT_THAT(restore.err, HasSubstr("standard input holds only the first volume of a set"));
  EXPECT_THAT(restore.err, testing::Not(HasSubstr("Please insert disk")));
  // The 45000 bytes of noise in b.db cannot fit in one volume of 40000, so the first volume alone
  // can never complete it.
  EXPECT_FALSE(drives_.Exists("C:\\Out\\b.db"));
}

// A further volume on standard input: the file carried over into it is
// passed over and the files that begin there are restored; one that goes
// on into a next volume ends the run there.
TEST_F(BckPipeTest, FurtherVolumeOnStandardInput) {
  ASSERT_EQ(Bck("backup",
                {"--max-size", "20000", "--yes", "A:\\v.bck", "C:\\Data\\b.db", "C:\\Data\\e.db"})
                .status,
            0);
  // Pins the layout the rest relies on: b.db's chunks of 16384, 16384 and 12232 bytes go one to a
  // volume, and the empty e.db begins in the third.
  ASSERT_TRUE(drives_.Exists("A:\\v.003"));
  ASSERT_FALSE(drives_.Exists("A:\\v.004"));
  const std::string told =
      "bck: standard input is a further volume: it begins inside a file of an earlier volume";
  const auto [cat, last] =
      bck_.RunPipe({"cat", drives_.HostPath("A:\\v.003")}, Command("restore", {"-", "C:\\Out"}));
  EXPECT_EQ(last.status, 1);
  EXPECT_THAT(last.err, HasSubstr(told));
  ExpectSame("C:\\Out\\e.db", "C:\\Data\\e.db");
  EXPECT_FALSE(drives_.Exists("C:\\Out\\b.db"));

  // Volume 2 holds only the middle of b.db and no entry begins there, so nothing is restored. A
  // separate target lets the test check that not even the folder is made.
  const auto [cat2, middle] =
      bck_.RunPipe({"cat", drives_.HostPath("A:\\v.002")}, Command("restore", {"-", "C:\\Mid"}));
  EXPECT_EQ(middle.status, 1);
  EXPECT_THAT(middle.err, HasSubstr(told));
  EXPECT_THAT(middle.err, HasSubstr("standard input holds only one volume of a set"));
  EXPECT_FALSE(drives_.Exists("C:\\Mid"));
}

}  // namespace
}  // namespace bck_test
