// bck backup, run as the built program on test drives.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "bck_runner.h"
#include "engine/format.h"
#include "platform/fat_time.h"
#include "platform/file_system.h"
#include "tests/engine/writer/archive_image.h"
#include "tests/support/incompressible.h"
#include "tests/support/test_drives.h"

namespace {

using bck_test::BckResult;
using test_support::Incompressible;
using testing::ElementsAre;
using testing::HasSubstr;

// FAT time packs the date into the high 16 bits and the time into the low 16. Here (2001 - 1980) *
// 512 + 3 * 32 + 15 = 10863 = 0x2A6F, and 10 * 2048 + 30 * 32 + 0 = 21440 = 0x53C0. In decimal the
// whole value is 711939008, the number that the file-id list test expects in its text.
constexpr int32_t kExampleDate = 0x2A6F53C0;

// Gives every test a fresh pair of drives, with a.txt (3 bytes) and b.txt (5 bytes) in C:\Data,
// and a runner for the built program. A test adds what files it needs, runs the command through
// Backup or bck_, and then judges the exit status, the two output streams and the files on the
// drives. The statuses told apart are 0 for success, 1 for a failed or stopped run, 2 for a usage
// error, 3 for an archive that lacks something asked for, and 128 plus the signal number.
class BckBackupTest : public testing::Test {
 protected:
  void SetUp() override {
    // Ties the constant to the platform's own conversion before anything relies on it. A fatal
    // failure in SetUp keeps the test body from running, so a wrong date shows up here and not as
    // a puzzling byte difference in an archive.
    ASSERT_EQ(platform::MakeFatTime(2001, 3, 15, 10, 30, 0), kExampleDate);
    // The date is fixed because it ends up in the archive: with the time of the run instead, the
    // comparisons with TwoFileArchive() could not hold.
    drives_.WriteFile("C:\\Data\\a.txt", "abc", kExampleDate);
    drives_.WriteFile("C:\\Data\\b.txt", "hello", kExampleDate);
  }

  // bck backup with C: and A: mapped to the test drives.
  BckResult Backup(std::vector<std::string> args, const std::string& stdin_text = "",
                   const std::string& cwd = "") {
    // The drive mappings go in before the caller's arguments, so a test can put its own options,
    // then the archive name, then the specifications, in the order a user would type them.
    std::vector<std::string> all = {"backup", "--drive", "C=" + drives_.HostPath("C:\\"), "--drive",
                                    "A=" + drives_.HostPath("A:\\")};
    all.insert(all.end(), args.begin(), args.end());
    return bck_.Run(all, stdin_text, cwd);
  }

  // Must stay declared before bck_: members are initialised in the order of declaration, and the
  // initialiser of bck_ calls drives_.Root(). Destruction runs the other way, so the runner goes
  // first.
  test_support::TestDrives drives_;
  bck_test::BckRunner bck_{drives_.Root()};
};

// A mask and a list of two names must give the same bytes. The specifications differ in letter
// case (c:\data, C:\Data\B.TXT), so equal archives also show that the spelling on the command line
// does not reach the stored names.
TEST_F(BckBackupTest, TwoFileArchiveByteForByte) {
  const std::vector<std::vector<std::string>> runs = {
      {"C:\\out1.bck", "c:\\data\\*.txt"},
      {"C:\\out2.bck", "c:\\data\\a.txt", "C:\\Data\\B.TXT"},
  };
  for (const auto& run : runs) {
    SCOPED_TRACE(run[0]);
    std::vector<std::string> args = {"--quiet"};
    args.insert(args.end(), run.begin(), run.end());
    const BckResult result = Backup(args);
    EXPECT_EQ(result.status, 0) << result.err;
    // With --quiet a successful run leaves standard error empty, so any stray warning fails the
    // test.
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(drives_.ReadFile(run[0]), testing_archive::TwoFileArchive());
  }
}

// The relative names work only because the third argument makes C:\'s host folder the working
// directory. The result has to equal the archive made from drive paths, so no host path may leak
// into the stored names.
TEST_F(BckBackupTest, HostPathsAreTurnedIntoDrivePaths) {
  // From C:\'s host folder: a relative archive name and specifications.
  const BckResult result =
      Backup({"out.bck", "Data/a.txt", "Data/b.txt"}, "", drives_.HostPath("C:\\"));
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(drives_.ReadFile("C:\\out.bck"), testing_archive::TwoFileArchive());
  // A mask with a switch given as a host path.
  drives_.WriteFile("C:\\Data\\sub\\c.txt", "c");
  // The mask and its /s switch travel in one argument, so the program has to split off the switch
  // before it maps the host part to C:\Data.
  const BckResult recursive =
      Backup({drives_.HostPath("A:\\") + "/r.bck", drives_.HostPath("C:\\Data") + "/*.* /s"});
  EXPECT_EQ(recursive.status, 0) << recursive.err;
  const auto image = testing_archive::Parse(drives_.ReadFile("A:\\r.bck"));
  // Fatal, because the next line reads entries[2]. The three are a.txt, b.txt and then the file in
  // the subfolder.
  ASSERT_EQ(image.entries.size(), 3u);
  EXPECT_EQ(image.entries[2].name, "c:\\data\\sub\\c.txt");
}

// The specification carries no /s here; the third entry, sub\c.txt, can come only from -r.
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
  // Each level is paired with the two bytes its zlib stream must start with. The empty string for
  // "none" marks the case with no zlib header to look for and selects the other branch below.
  const std::vector<std::pair<std::string, std::string>> levels = {
      {"fastest", "\x78\x01"}, {"default", "\x78\x9C"}, {"max", "\x78\xDA"}, {"none", ""}};
  for (const auto& [level, header] : levels) {
    SCOPED_TRACE(level);
    const std::string archive = "C:\\" + level + ".bck";
    const BckResult result = Backup({"--level", level, archive, "c:\\data\\x.db"});
    ASSERT_EQ(result.status, 0) << result.err;
    // The archive has one entry, whose name c:\data\x.db is 12 characters long. That fixes the
    // offsets: 18 + 20 + 4 = 42 for the chunk length, and 42 + 4 = 46 for the first byte of its
    // data. A longer file name would move both.
    const std::string bytes = drives_.ReadFile(archive);
    // Header (18), entry (4 + 12 + 4), magic (4): the first chunk's length.
    const int32_t length = testing_archive::Int32At(bytes, 42);
    if (header.empty()) {
      // A negative length marks a chunk stored as it is, its size being the absolute value. The
      // 40000 bytes fill two chunks of 16384 and leave 7232, so the first one is full.
      EXPECT_EQ(length, -16384);
    } else {
      // A positive length marks a compressed chunk. A run of one repeated letter shrinks at any of
      // the three compressing levels, so the chunk cannot fall back to being stored.
      EXPECT_GT(length, 0);
      EXPECT_EQ(bytes.substr(46, 2), header);
    }
  }
}

// The runs depend on each other: the full backup clears the archive attribute of both files, the
// second run therefore finds nothing, and rewriting b.txt sets the attribute again so that the
// third run takes that file alone.
TEST_F(BckBackupTest, ClearArchiveThenIncremental) {
  ASSERT_EQ(Backup({"--clear-archive", "C:\\full.bck", "c:\\data\\*.txt"}).status, 0);
  EXPECT_EQ(drives_.fs().GetAttributes("C:\\Data\\a.txt") & platform::kFaArchive, 0);
  // A quiet night: an empty archive, said so, and no warning.
  const BckResult quiet = Backup({"--incremental", "C:\\none.bck", "c:\\data\\*.txt"});
  EXPECT_EQ(quiet.status, 0) << quiet.err;
  EXPECT_THAT(quiet.out, HasSubstr("nothing changed since the last backup"));
  // A mask whose files are merely unchanged must not be reported like a mask that matches nothing,
  // which elsewhere gives a warning and status 3.
  EXPECT_THAT(quiet.err, testing::Not(HasSubstr("selects no file")));
  EXPECT_TRUE(testing_archive::Parse(drives_.ReadFile("C:\\none.bck")).entries.empty());
  drives_.WriteFile("C:\\Data\\b.txt", "changed");
  ASSERT_EQ(Backup({"--incremental", "C:\\incr.bck", "c:\\data\\*.txt"}).status, 0);
  const auto image = testing_archive::Parse(drives_.ReadFile("C:\\incr.bck"));
  ASSERT_EQ(image.entries.size(), 1u);
  EXPECT_EQ(image.entries[0].name, "c:\\data\\b.txt");
  // --incremental clears what it archived.
  EXPECT_EQ(drives_.fs().GetAttributes("C:\\Data\\b.txt") & platform::kFaArchive, 0);
}

// A differential run takes what changed since the full backup and leaves
// it to be taken again; it cannot be combined with clearing.
TEST_F(BckBackupTest, DifferentialTakesTheChangesAndLeavesTheirAttributes) {
  ASSERT_EQ(Backup({"--clear-archive", "C:\\full.bck", "c:\\data\\*.txt"}).status, 0);
  drives_.WriteFile("C:\\Data\\b.txt", "changed");
  // Two runs in a row over the same change: had the first cleared the attribute, the second would
  // find no entry.
  for (const char* archive : {"C:\\diff1.bck", "C:\\diff2.bck"}) {
    const BckResult result = Backup({"--differential", archive, "c:\\data\\*.txt"});
    ASSERT_EQ(result.status, 0) << result.err;
    const auto image = testing_archive::Parse(drives_.ReadFile(archive));
    ASSERT_EQ(image.entries.size(), 1u) << archive;
    EXPECT_EQ(image.entries[0].name, "c:\\data\\b.txt");
    EXPECT_NE(drives_.fs().GetAttributes("C:\\Data\\b.txt") & platform::kFaArchive, 0);
  }
  // Both options clear the archive attribute, which a differential run must leave set. The refusal
  // is a usage error, so it comes before an archive is created.
  for (const char* other : {"--incremental", "--clear-archive"}) {
    const BckResult refused = Backup({"--differential", other, "C:\\diff3.bck", "c:\\data\\*.txt"});
    EXPECT_EQ(refused.status, 2) << other;
    EXPECT_FALSE(drives_.Exists("C:\\diff3.bck"));
  }
}

// The list of files is an entry of its own, placed first. It counts towards the total size but not
// towards the number of files, hence 2 files and 3 entries.
TEST_F(BckBackupTest, FileIdsLeadTheArchive) {
  const BckResult result = Backup({"--file-ids", "C:\\ids.bck", "c:\\data\\*.txt"});
  EXPECT_EQ(result.status, 0) << result.err;
  const auto image = testing_archive::Parse(drives_.ReadFile("C:\\ids.bck"));
  // One list line is 13 characters of path, a tab, 9 digits of date, an equals sign, 1 digit of
  // size and CR LF: 27 bytes. Two lines make 54, and the contents of the files add 3 + 5, which
  // gives 62.
  EXPECT_EQ(image.total_size, 62);
  EXPECT_EQ(image.file_count, 2);
  ASSERT_EQ(image.entries.size(), 3u);
  EXPECT_EQ(image.entries[0].name, "FILE:LIST");
  // Each line holds the stored path, a tab, the FAT date as a decimal number, and the file size
  // after the equals sign.
  EXPECT_EQ(image.entries[0].Content(),
            "c:\\data\\a.txt\t711939008=3\r\nc:\\data\\b.txt\t711939008=5\r\n");
  EXPECT_EQ(image.entries[1].name, "c:\\data\\a.txt");
  EXPECT_EQ(image.entries[2].Content(), "hello");
  EXPECT_TRUE(image.end_marker);
}

TEST_F(BckBackupTest, DisketteVolumesWithYes) {
  // Two volumes hold at most 2880000 bytes, too few for 3000000 that do not compress, while three
  // hold up to 4320000. So the set has exactly three volumes. Compressible data would make that
  // number depend on the compressor.
  const std::string data = Incompressible(3000000, 11);
  drives_.WriteFile("C:\\Data\\big.db", data);
  const BckResult result =
      Backup({"--max-size", "1440000", "--yes", "A:\\Vastor.bck", "c:\\data\\big.db"});
  EXPECT_EQ(result.status, 0) << result.err;
  std::vector<std::string> volumes;
  // The first volume keeps the name it was given; the later ones replace the extension with their
  // number in three digits.
  for (const char* name : {"A:\\Vastor.bck", "A:\\Vastor.002", "A:\\Vastor.003"}) {
    ASSERT_TRUE(drives_.Exists(name)) << name;
    volumes.push_back(drives_.ReadFile(name));
    EXPECT_LE(volumes.back().size(), 1440000u) << name;
  }
  EXPECT_FALSE(drives_.Exists("A:\\Vastor.004"));
  const auto image = testing_archive::Parse(volumes);
  EXPECT_THAT(image.continuations, ElementsAre("NEXT:DISK002", "NEXT:DISK003"));
  EXPECT_EQ(image.entries[0].Content(), data);
  // On the diskette drive --yes answers the question but does not hide it; the text still goes to
  // standard error.
  EXPECT_THAT(result.err, HasSubstr("Please insert disk 3 and click OK to continue."));
}

// 100000 incompressible bytes at 40000 a volume need three volumes, so there are two questions.
// Each answer is one line on standard input.
TEST_F(BckBackupTest, VolumeQuestionsAreAnsweredOnStandardInput) {
  drives_.WriteFile("C:\\Data\\big.db", Incompressible(100000, 11));
  const std::vector<std::string> args = {"--max-size", "40000", "A:\\v.bck", "c:\\data\\big.db"};
  // OK for disk 2, Cancel for disk 3.
  BckResult result = Backup(args, "o\nc\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.err, HasSubstr("Please insert disk 2 and click OK to continue."));
  EXPECT_THAT(result.err, HasSubstr("Please insert disk 3 and click OK to continue."));
  // Cancelling at disk 3 leaves the second volume in place, because it was finished before the
  // question was asked. The set stays behind incomplete and the status is 1.
  EXPECT_TRUE(drives_.Exists("A:\\v.002"));
  EXPECT_FALSE(drives_.Exists("A:\\v.003"));
  EXPECT_THAT(result.err, HasSubstr("bck: stopped; the archive is not complete\n"));
  // End of input counts as Cancel.
  result = Backup(args, "");
  EXPECT_EQ(result.status, 1);
  // The input ends at the question for disk 2, so disk 3 is never reached. The volumes are not
  // checked for here, since A:\v.002 is still there from the first run.
  EXPECT_THAT(result.err, testing::Not(HasSubstr("disk 3")));
}

// Only the diskette drive has a diskette to change: in a folder the next
// volume goes beside the one before, with no question (a run from cron has
// no one to answer it); on A: --yes --quiet takes each as put in, silently.
TEST_F(BckBackupTest, VolumesInAFolderAreWrittenWithoutAQuestion) {
  drives_.WriteFile("C:\\Data\\big.db", Incompressible(100000, 11));
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--max-size", "40000", "C:\\Sets\\v.bck", "c:\\data\\big.db"},
        std::vector<std::string>{"--yes", "--quiet", "--max-size", "40000", "A:\\v.bck",
                                 "c:\\data\\big.db"}}) {
    // The archive name is the last argument but one in both lists. Dropping its 4-character
    // extension turns C:\Sets\v.bck into C:\Sets\v, the stem for the volume names below.
    const std::string first = args[args.size() - 2];
    const std::string base = first.substr(0, first.size() - 4);
    drives_.WriteFile(base + ".keep", "");  // the folder exists
    // Standard input is empty, and end of input counts as Cancel. A question that still waited for
    // an answer would therefore turn the status into 1.
    const BckResult result = Backup(args, "");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_THAT(result.err, testing::Not(HasSubstr("insert disk")));
    for (const char* extension : {".002", ".003"}) {
      EXPECT_TRUE(drives_.Exists(base + extension)) << base + extension;
    }
  }
}

// The engine's message stays as it is; a line under it says which file
// (host path) and the host's reason.
TEST_F(BckBackupTest, FailingRunExitsOneWithTheEngineMessageAndItsCause) {
  // The whole of standard error is compared, so the order is fixed as well: first the engine's
  // message, then the cause with the host path.
  const BckResult result = Backup({"--quiet", "C:\\missing\\x.bck", "c:\\data\\*.txt"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "bck: Cannot write to archive\nbck: " + drives_.HostPath("C:\\missing\\x.bck") +
                ": its directory does not exist\n");
}

// The last argument of Run is shell text that takes effect before the program starts. 100 blocks
// are 51200 or 102400 bytes, depending on the shell's block size, and either is below the 300000
// bytes to be written. Passing the limit raises SIGXFSZ, which by default ends the process; only
// if the signal is held off does the write return an error that can be reported.
TEST_F(BckBackupTest, FileSizeLimitFailsTheWriteInsteadOfKillingTheProcess) {
  drives_.WriteFile("C:\\Data\\big.db", Incompressible(300000, 11));
  drives_.WriteFile("C:\\x.bck", "previous");
  const BckResult result =
      bck_.Run({"backup", "--quiet", "--drive", "C=" + drives_.HostPath("C:\\"), "C:\\x.bck",
                "c:\\data\\big.db"},
               "", "", "ulimit -f 100");
  // Zero means that the program ended by itself; death by SIGXFSZ would show here.
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "bck: Cannot write to archive\nbck: " + drives_.HostPath("C:\\x.bck") +
                            ": File too large\n");
  // The old archive survives a write that fails midway, so the new one must not be written over it
  // in place.
  EXPECT_EQ(drives_.ReadFile("C:\\x.bck"), "previous");
}

TEST_F(BckBackupTest, UnknownCommandIsNamed) {
  const BckResult result = bck_.Run({"frobnicate", "x"});
  EXPECT_EQ(result.status, 2);
  EXPECT_THAT(result.err, HasSubstr("unknown command \"frobnicate\""));
  EXPECT_EQ(bck_.Run({}).status, 2);
}

// The options are listed by hand, so a new option has to be added here too before its help text is
// covered.
TEST_F(BckBackupTest, HelpDocumentsEveryOption) {
  const BckResult top = bck_.Run({"--help"});
  EXPECT_EQ(top.status, 0);
  EXPECT_THAT(top.out, HasSubstr("backup"));
  const BckResult help = bck_.Run({"backup", "--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* option :
       {"--title", "--level", "--max-size", "--incremental", "--clear-archive", "--differential",
        "--file-ids", "--drive", "--yes", "--recursive", "--quiet"}) {
    EXPECT_THAT(help.out, HasSubstr(option));
  }
  EXPECT_THAT(help.out, HasSubstr("130 or 143"));
  EXPECT_THAT(help.out, HasSubstr("whole tree"));
}

// One wrong command line with the words its error must contain. The name becomes part of the
// test's name, so it has to be unique and made of letters, digits and underscores.
struct UsageCase {
  const char* name;
  std::vector<std::string> args;
  const char* message;  // part of what standard error says
};

// Inherits the drives, the two files and Backup, so each case starts from a source that could be
// backed up; the command line alone is at fault.
class BckUsageTest : public BckBackupTest, public testing::WithParamInterface<UsageCase> {};

TEST_P(BckUsageTest, ExitsTwo) {
  // Z: unmapped, so that some host paths lie on no drive.
  bck_.WriteSettings("[Drives]\nZ=\n");
  const BckResult result = Backup(GetParam().args);
  EXPECT_EQ(result.status, 2);
  // Only a fragment is compared, mostly the option or argument at fault, so the wording of a
  // message can change as long as it still names the culprit.
  EXPECT_THAT(result.err, HasSubstr(GetParam().message));
  // Most cases name C:\x.bck as the archive: a usage error has to be noticed before that file is
  // created.
  EXPECT_FALSE(drives_.Exists("C:\\x.bck"));
}

// The generator at the end turns each case's name into the suffix of its test. The bytes E6 97 A5
// are one Chinese character in UTF-8, which a Central European code page does not contain; it is
// tried once in the title and once in a specification.
INSTANTIATE_TEST_SUITE_P(
    Cases, BckUsageTest,
    testing::Values(
        UsageCase{"NoSpec", {"C:\\x.bck"}, "SPEC"},
        UsageCase{"UnknownLevel", {"--level", "ultra", "C:\\x.bck", "c:\\data"}, "--level"},
        UsageCase{
            "TooSmallMaxSize", {"--max-size", "16488", "C:\\x.bck", "c:\\data"}, "--max-size"},
        UsageCase{"NegativeMaxSize", {"--max-size", "-1", "C:\\x.bck", "c:\\data"}, "--max-size"},
        UsageCase{"MaxSizeOnStandardOutput",
                  {"--max-size", "100000", "-", "c:\\data"},
                  "--max-size cannot be used with ARCHIVE \"-\""},
        UsageCase{"VerifyOnStandardOutput",
                  {"--verify", "-", "c:\\data"},
                  "--verify cannot be used with ARCHIVE \"-\""},
        UsageCase{"UnknownOption", {"--fast", "C:\\x.bck", "c:\\data"}, "--fast"},
        UsageCase{
            "MalformedDrive", {"--drive", "nonsense", "C:\\x.bck", "c:\\data"}, "--drive nonsense"},
        UsageCase{"TitleOutsideCodePage",
                  {"--title", "\xE6\x97\xA5", "C:\\x.bck", "c:\\data"},
                  "--title"},
        UsageCase{"SpecOutsideCodePage", {"C:\\x.bck", "c:\\\xE6\x97\xA5"}, "SPEC"},
        UsageCase{"HostPathOnNoDrive", {"/nowhere/x.bck", "c:\\data"}, "/nowhere/x.bck"}),
    [](const testing::TestParamInfo<UsageCase>& info) { return info.param.name; });

// Further volumes take the names .002 to .999: a first volume so named
// would be overwritten by its own set.
TEST_F(BckBackupTest, VolumeNameAsArchiveIsAUsageErrorWithVolumes) {
  // Both ends of the reserved range and a value within it. The source files total 8 bytes and
  // would never need a second volume, so the name is refused on its form and not because a clash
  // has come about.
  for (const char* name : {"C:\\x.002", "C:\\x.999", "C:\\x.500"}) {
    SCOPED_TRACE(name);
    const BckResult result = Backup({"--max-size", "20000", name, "c:\\data\\*.txt"});
    EXPECT_EQ(result.status, 2);
    EXPECT_THAT(result.err, HasSubstr("cannot end in .002 to .999"));
    EXPECT_FALSE(drives_.Exists(name));
  }
  // Without volumes, and for .001, any name will do.
  EXPECT_EQ(Backup({"C:\\y.002", "c:\\data\\*.txt"}).status, 0);
  // The name .001 is free because the numbering of further volumes starts at 2.
  EXPECT_EQ(Backup({"--max-size", "20000", "C:\\y.001", "c:\\data\\*.txt"}).status, 0);
}

// A folder named for backup takes its whole tree, whichever way it is
// written.
TEST_F(BckBackupTest, DirectorySpecTakesTheWholeTree) {
  // Two levels down and with another extension than the other files, so that neither a search of
  // one level nor one limited to *.txt finds it.
  drives_.WriteFile("C:\\Data\\sub\\deep\\c.db", "c");
  const std::string host = drives_.HostPath("C:\\Data");
  // Relative, host and drive spellings, with and without a trailing separator, and with the switch
  // given as an option or inside the specification. In each list the last item is the
  // specification and what precedes it are options.
  const std::vector<std::vector<std::string>> forms = {
      {"Data"}, {"Data/"}, {"-r", "Data"}, {host}, {"C:\\Data"}, {"c:\\data\\"}, {"C:\\Data /s"}};
  for (const auto& form : forms) {
    SCOPED_TRACE(form.back());
    std::vector<std::string> args = {"A:\\t.bck"};
    // Puts the options before the archive name and the specification after it: {"-r", "Data"}
    // becomes -r A:\t.bck Data. The archive lies on A: and so outside the tree being read.
    args.insert(args.begin(), form.begin(), form.end() - 1);
    args.push_back(form.back());
    const BckResult result = Backup(args, "", drives_.HostPath("C:\\"));
    ASSERT_EQ(result.status, 0) << result.err;
    const auto image = testing_archive::Parse(drives_.ReadFile("A:\\t.bck"));
    std::vector<std::string> names;
    for (const auto& entry : image.entries) names.push_back(entry.name);
    // Compared without regard to order, since only the selection matters here.
    EXPECT_THAT(names, testing::UnorderedElementsAre("c:\\data\\a.txt", "c:\\data\\b.txt",
                                                     "c:\\data\\sub\\deep\\c.db"));
  }
}

// The archive is whole, but not all that was asked for is in it: 3.
TEST_F(BckBackupTest, SpecThatSelectsNothingIsNamedAndExitsThree) {
  // The first specification selects two files and the second none. Status 3 sets this apart from a
  // full success (0) and from a missing folder (1).
  const BckResult result = Backup({"C:\\n.bck", "c:\\data\\*.txt", "c:\\data\\*.xyz"});
  EXPECT_EQ(result.status, 3);
  EXPECT_THAT(result.err, HasSubstr("bck: SPEC \"c:\\data\\*.xyz\" selects no file\n"));
  // What was selected is archived all the same.
  EXPECT_EQ(testing_archive::Parse(drives_.ReadFile("C:\\n.bck")).entries.size(), 2u);
}

// A folder (or a named file) that is not there is a failure named with its
// host path: the other SPECs are archived; with none left, the archive
// already there stays.
TEST_F(BckBackupTest, SpecInAMissingFolderIsAFailureAndKeepsTheLastArchive) {
  const BckResult some = Backup({"C:\\k.bck", "c:\\data\\*.txt", "C:\\Vastor"});
  // A missing folder counts as a failure, unlike a mask without matches, even though the archive
  // is written with the files of the other specification.
  EXPECT_EQ(some.status, 1);
  EXPECT_THAT(some.err, HasSubstr("bck: SPEC \"C:\\Vastor\": " + drives_.HostPath("C:\\Vastor") +
                                  " does not exist\n"));
  EXPECT_EQ(testing_archive::Parse(drives_.ReadFile("C:\\k.bck")).entries.size(), 2u);

  // The bytes of the archive just made serve as the reference: the runs below name the same file,
  // and it must come out unchanged.
  const std::string good = drives_.ReadFile("C:\\k.bck");
  // The second list covers a mask inside a missing folder and a missing folder with a switch, both
  // in one run, so that no specification is left to archive.
  for (const std::vector<std::string>& specs :
       {std::vector<std::string>{"C:\\Vastor"},
        std::vector<std::string>{"C:\\Vastor\\*.db", "C:\\Gone\\Sub /s"}}) {
    std::vector<std::string> args = {"C:\\k.bck"};
    args.insert(args.end(), specs.begin(), specs.end());
    const BckResult none = Backup(args);
    EXPECT_EQ(none.status, 1);
    EXPECT_THAT(none.err, HasSubstr("does not exist"));
    EXPECT_THAT(none.err, HasSubstr("no archive was written; " + drives_.HostPath("C:\\k.bck") +
                                    " is as it was\n"));
    EXPECT_EQ(drives_.ReadFile("C:\\k.bck"), good);
  }
}

// An archive never takes in itself: not through standard output redirected
// into the folder it backs up, nor the volumes of its own set there.
TEST_F(BckBackupTest, ArchiveNeverTakesInItself) {
  // The shell opens this file before the program starts, so it already exists when C:\Data is
  // searched. The command line says only "-", so the program has to recognise its own output
  // without being given its name.
  const std::string piped = drives_.HostPath("C:\\Data\\piped.bck");
  const BckResult result =
      bck_.Run({"backup", "--drive", "C=" + drives_.HostPath("C:\\"), "-", "C:\\Data"}, "", "",
               "exec >'" + piped + "'");
  EXPECT_EQ(result.status, 0) << result.err;
  std::vector<std::string> names;
  for (const auto& entry :
       testing_archive::Parse(drives_.ReadFile("C:\\Data\\piped.bck")).entries) {
    names.push_back(entry.name);
  }
  EXPECT_THAT(names, testing::UnorderedElementsAre("c:\\data\\a.txt", "c:\\data\\b.txt"));

  drives_.WriteFile("C:\\Data\\big.db", Incompressible(60000, 11));
  // Has the name that the new set's second volume will take. It exists when the folder is
  // searched, so it would be archived and then overwritten if the set's own names were not left
  // out.
  drives_.WriteFile("C:\\Data\\set.002", "an older set's volume");
  const BckResult volumes =
      Backup({"--max-size", "20000", "C:\\Data\\set.bck", "C:\\Data\\*.* /s"});
  EXPECT_EQ(volumes.status, 0) << volumes.err;
  std::vector<std::string> set_volumes;
  // Collects the volumes in order until the first number that does not exist, because their count
  // is not fixed here. Parse gets them together, as one set.
  for (int number = 1; drives_.Exists(engine::VolumeFileName("C:\\Data\\set.bck", number));
       ++number) {
    set_volumes.push_back(drives_.ReadFile(engine::VolumeFileName("C:\\Data\\set.bck", number)));
  }
  names.clear();
  for (const auto& entry : testing_archive::Parse(set_volumes).entries) names.push_back(entry.name);
  // piped.bck from the first half is expected: to this run it is an ordinary file. Only set.bck
  // and its numbered volumes are left out.
  EXPECT_THAT(names, testing::UnorderedElementsAre("c:\\data\\a.txt", "c:\\data\\b.txt",
                                                   "c:\\data\\big.db", "c:\\data\\piped.bck"));
}

TEST_F(BckBackupTest, OlderVolumesBesideANewSetAreNamed) {
  // 30000 incompressible bytes at 20000 a volume make two volumes, so A:\v.002 is the last of the
  // new set.
  drives_.WriteFile("C:\\Data\\big.db", Incompressible(30000, 11));
  drives_.WriteFile("A:\\v.005", "from an older set");
  drives_.WriteFile("A:\\v.002", "overwritten");
  drives_.WriteFile("A:\\w.003", "another archive");
  const BckResult result =
      Backup({"--yes", "--max-size", "20000", "A:\\v.bck", "c:\\data\\big.db"});
  EXPECT_EQ(result.status, 0) << result.err;
  // Only v.005 is left over: v.002 has become part of the new set, and w.003 has another stem and
  // so is no concern of this one.
  EXPECT_THAT(result.err, HasSubstr("bck: warning: " + drives_.HostPath("A:\\v.005") +
                                    " belong to another set; this one ends with " +
                                    drives_.HostPath("A:\\v.002") + "\n"));
  EXPECT_THAT(result.err, testing::Not(HasSubstr("w.003")));
}

// A tree with what the format cannot keep: every file left out is named
// with its reason, the run exits 3, and the rest restores byte for byte.
TEST_F(BckBackupTest, TreeWithUnkeepableNamesNamesExactlyWhatIsLeftOut) {
  namespace fs = std::filesystem;
  const fs::path c_root = drives_.HostPath("C:\\");
  const fs::path tree = c_root / "tree";
  // Creates missing parent folders first, because ofstream does not. The stream is a temporary, so
  // the file is closed and its bytes written out before the lambda returns.
  const auto put = [](const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  };
  // File i holds i * 37 copies of one letter: f0 is empty, f3 has 111 times 'd', f29 has 1073
  // bytes. The differing lengths and letters let a mix-up between files show.
  for (int i = 0; i < 30; ++i) {
    put(tree / "small" / ("f" + std::to_string(i)),
        std::string(static_cast<size_t>(i) * 37, 'a' + i % 26));
  }
  put(tree / "empty", "");
  // These letters exist in code page 1250, so this name must be kept, unlike the four that follow.
  put(tree / "ľščťž.txt", "slovak");
  put(tree / "кириллица.txt", "cyrillic");
  put(tree / "中文.txt", "chinese");
  put(tree / "😀.txt", "emoji");
  put(tree / "日本" / "x.txt", "in a directory the code page cannot spell");
  // The two names differ only in case, so the host's file system must be case-sensitive for both
  // files to exist.
  put(tree / "README", "upper");
  put(tree / "readme", "lower");
  fs::create_directories(tree / "sub");
  // Points back to the tree itself: a search that entered it would go round in a loop.
  fs::create_directory_symlink("..", tree / "sub" / "up");
  // The target is relative to the folder of the link and does exist, so the link is archived as a
  // file with the content of f3.
  fs::create_symlink("../small/f3", tree / "sub" / "link.txt");
  fs::create_symlink("gone.txt", tree / "sub" / "dangling.txt");
  // Opening a pipe for reading waits until someone writes to it, so a backup that tried to read
  // this one would hang.
  ASSERT_EQ(mkfifo((tree / "sub" / "pipe").c_str(), 0600), 0);

  const BckResult backup = Backup({"A:\\t.bck", "tree"}, "", c_root.string());
  EXPECT_EQ(backup.status, 3);
  std::set<std::string> left_out;
  std::istringstream lines(backup.err);
  for (std::string line; std::getline(lines, line);) {
    // The prefix is 14 characters long, so the rest is the host path and its reason. The closing
    // line, which begins with the number of files, does not match and stays out of the set.
    if (line.starts_with("bck: left out ")) left_out.insert(line.substr(14));
  }
  const std::string t = tree.string();
  const std::string spell = ": code page 1250 cannot spell its name";
  // Seven entries, and the clash added below makes eight, as in the closing line. The folder 日本
  // counts once and the file inside it gets no line of its own.
  std::set<std::string> expected = {t + "/кириллица.txt" + spell,
                                    t + "/中文.txt" + spell,
                                    t + "/😀.txt" + spell,
                                    t + "/日本" + spell,
                                    t + "/sub/up: a link to a directory, which is not entered",
                                    t + "/sub/dangling.txt: a link that leads nowhere",
                                    t + "/sub/pipe: neither a file nor a directory (a device, "
                                        "a pipe or a socket)"};
  // Which of the two spellings comes second is the directory's order.
  std::string clash_dropped = "readme";
  std::string clash_kept = "README";
  // The file met first is archived and the other is left out. The output shows which it was, and
  // the pair is swapped to fit; the rest of the test goes by these two names.
  if (left_out.contains(t + "/README: its name differs only in letter case from " + t +
                        "/readme, which is archived")) {
    std::swap(clash_dropped, clash_kept);
  }
  expected.insert(t + "/" + clash_dropped + ": its name differs only in letter case from " + t +
                  "/" + clash_kept + ", which is archived");
  // Comparing whole sets finds a missing line as well as a file left out without need.
  EXPECT_EQ(left_out, expected) << backup.err;
  EXPECT_THAT(backup.err, HasSubstr("bck: 8 files left out; the archive holds the rest\n"));

  // The archive of the rest is sound and restores exactly.
  const BckResult test =
      bck_.Run({"test", "--drive", "A=" + drives_.HostPath("A:\\"), "A:\\t.bck"});
  EXPECT_EQ(test.status, 0) << test.out;
  // With --full-path the stored folders are rebuilt below C:\Out, so tree\small\f0 comes back as
  // Out/tree/small/f0.
  const BckResult restore =
      bck_.Run({"restore", "--drive", "C=" + c_root.string(), "--drive",
                "A=" + drives_.HostPath("A:\\"), "--full-path", "A:\\t.bck", "C:\\Out"});
  EXPECT_EQ(restore.status, 0) << restore.err;
  size_t kept = 0;
  for (auto it = fs::recursive_directory_iterator(tree); it != fs::recursive_directory_iterator();
       ++it) {
    // is_directory follows the link while is_symlink does not, so the two together pick out
    // sub/up, which was left out of the archive.
    if (it->is_symlink() && it->is_directory()) {
      it.disable_recursion_pending();
      continue;
    }
    // Follows links too: sub/link.txt passes because its target is a file, while folders, the
    // dangling link and the pipe do not.
    if (!it->is_regular_file()) continue;
    std::string relative = fs::relative(it->path(), c_root).string();
    // Skips what the backup reported as left out. The search covers the whole relative path, so
    // x.txt is dropped on account of its folder 日本.
    if (relative.find("日本") != std::string::npos ||
        relative.find("кириллица") != std::string::npos ||
        relative.find("中文") != std::string::npos || relative.find("😀") != std::string::npos ||
        it->path().filename() == clash_dropped) {
      continue;
    }
    // Archived names are in lower case, so the copy has to be looked up that way. In the C locale
    // tolower changes ASCII letters only, which leaves the UTF-8 bytes of ľščťž.txt alone. The
    // cast to unsigned char is needed because a negative char is not a valid argument.
    for (char& c : relative) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const fs::path copy = c_root / "Out" / relative;
    EXPECT_EQ(bck_test::ReadHostFile(copy.string()), bck_test::ReadHostFile(it->path().string()))
        << copy;
    // Checked apart from the contents, so that the empty files f0 and "empty" are shown to exist
    // too.
    EXPECT_TRUE(fs::exists(copy)) << copy;
    ++kept;
  }
  EXPECT_EQ(kept, 30u + 4u);  // small/*, empty, ľščťž.txt, the kept readme, sub/link.txt
  size_t restored = 0;
  for (const auto& item : fs::recursive_directory_iterator(c_root / "Out")) {
    restored += item.is_regular_file() ? 1 : 0;
  }
  // The loop above shows that each kept file came back; equal counts show that nothing else did.
  EXPECT_EQ(restored, kept);
}

// Names of the engine's temporaries left in a host folder.
std::vector<std::string> Temporaries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& item : std::filesystem::directory_iterator(folder)) {
    const std::string name = item.path().filename().string();
    if (name.starts_with("BCK") && name.ends_with(".TMP")) names.push_back(name);
  }
  return names;
}

// A signal during a question for the next volume ends the wait and the run
// as a stop: exit 128 + the signal, the incomplete set named.
TEST_F(BckBackupTest, SignalAtAVolumeQuestionStopsTheRun) {
  drives_.WriteFile("C:\\Data\\big.db", Incompressible(100000, 11));
  auto bck = bck_.Start({"backup", "--drive", "C=" + drives_.HostPath("C:\\"), "--drive",
                         "A=" + drives_.HostPath("A:\\"), "--max-size", "40000", "A:\\v.bck",
                         "c:\\data\\big.db"});
  // The signal may go out only once the question is on standard error; sent earlier, it would test
  // a stop at some other point of the run.
  ASSERT_TRUE(bck->WaitForErr("Please insert disk 2")) << bck->ErrSoFar();
  bck->Signal(SIGINT);
  const BckResult result = bck->Wait();
  // The program catches the signal and exits by itself, so no signal is recorded and the status is
  // 128 + 2 = 130.
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.status, 130);
  EXPECT_THAT(result.err, HasSubstr("bck: stopped by SIGINT; the archive is not complete\n"));
  EXPECT_THAT(Temporaries(drives_.HostPath("A:\\")), testing::IsEmpty());
  EXPECT_FALSE(drives_.Exists("A:\\v.002"));
  // Allows for either outcome: the first volume may or may not remain, but if it does, the output
  // has to name it as part of an incomplete set.
  if (drives_.Exists("A:\\v.bck")) {
    EXPECT_THAT(
        result.err,
        HasSubstr("bck: the volume set is incomplete: " + drives_.HostPath("A:\\v.bck") + "\n"));
  }
}

// SIGTERM while a large file is compressed: the run ends as a stop, its
// temporary is removed and the previous archive is kept.
TEST_F(BckBackupTest, SignalDuringTheWriteKeepsThePreviousArchive) {
  // 48 << 20 is 50331648 bytes. Together with a single thread this keeps the run busy long enough
  // for the signal to arrive while it is still writing.
  drives_.WriteFile("C:\\Data\\big.db", Incompressible(48 << 20, 11));
  drives_.WriteFile("A:\\x.bck", "previous");
  auto bck = bck_.Start({"backup", "--drive", "C=" + drives_.HostPath("C:\\"), "--drive",
                         "A=" + drives_.HostPath("A:\\"), "--threads", "1", "A:\\x.bck",
                         "c:\\data\\big.db"});
  const std::string folder = drives_.HostPath("A:\\");
  // The temporary's appearance is the sign that writing has begun. The wait is bounded at 4000 * 5
  // ms, about 20 seconds, so a run that never gets there fails the assertion below and does not
  // hang the test.
  for (int i = 0; i < 4000 && Temporaries(folder).empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_FALSE(Temporaries(folder).empty()) << bck->ErrSoFar();
  bck->Signal(SIGTERM);
  const BckResult result = bck->Wait();
  // 128 + 15, the number of SIGTERM.
  EXPECT_EQ(result.status, 143) << result.err;
  EXPECT_THAT(result.err, HasSubstr("stopped by SIGTERM; no archive was written; " +
                                    drives_.HostPath("A:\\x.bck") + " is as it was\n"));
  // The summary does not claim an archive either.
  EXPECT_THAT(result.err, HasSubstr("\nstopped after 1 file: "));
  EXPECT_THAT(result.err, testing::Not(HasSubstr("archived")));
  EXPECT_THAT(Temporaries(folder), testing::IsEmpty());
  EXPECT_EQ(drives_.ReadFile("A:\\x.bck"), "previous");
}

// Does without the fixture, as no source files are needed. The drives come first because the
// runner is built on their root folder.
TEST(BckMainTest, NoSubcommandIsAUsageError) {
  test_support::TestDrives drives;
  bck_test::BckRunner bck(drives.Root());
  EXPECT_EQ(bck.Run({}).status, 2);
  EXPECT_EQ(bck.Run({"frobnicate"}).status, 2);
}

}  // namespace
