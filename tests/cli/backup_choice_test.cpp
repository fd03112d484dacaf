// What goes into an archive by bck backup's own choice: --exclude and
// --exclude-from patterns, and --dry-run, which writes nothing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "bck_runner.h"
#include "platform/file_system.h"
#include "tests/engine/writer/archive_image.h"
#include "tests/support/test_drives.h"

namespace {

using bck_test::BckResult;
using testing::HasSubstr;
using testing::Not;

// Every file of the tree, by its stored name.
const std::set<std::string> kTree = {
    "c:\\data\\a.db",
    "c:\\data\\b.txt",
    "c:\\data\\notes.txt",
    "c:\\data\\sub\\c.db",
    "c:\\data\\sub\\deep\\d.db",
    "c:\\data\\sub\\deep\\e.txt",
    "c:\\data\\other\\sub\\f.db",
    "c:\\data\\build\\x.o",
    "c:\\data\\build\\y.db",
};

// Fills C: with the files of kTree, runs bck with C: and A: mapped to the test folders, and reads
// the result back from the drives. Each file's content is its own stored name, so its size is the
// length of that name.
class BckBackupChoiceTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const std::string& name : kTree) {
      // The first 7 characters, "c:\data", are replaced by the spelling on disk:
      // "c:\data\sub\c.db" becomes "C:\Data\sub\c.db".
      std::string path = "C:\\Data" + name.substr(7);
      // This file has capitals on disk but is stored in lower case, so patterns and expected names
      // meet a difference in case.
      if (name == "c:\\data\\notes.txt") path = "C:\\Data\\Notes.TXT";
      drives_.WriteFile(path, name);
    }
  }
  BckResult Backup(std::vector<std::string> args) {
    std::vector<std::string> all = {"backup", "--drive", "C=" + drives_.HostPath("C:\\"), "--drive",
                                    "A=" + drives_.HostPath("A:\\")};
    all.insert(all.end(), args.begin(), args.end());
    return bck_.Run(all, "", drives_.HostPath("C:\\"));
  }
  // Parses the archive itself and does not rely on what bck prints. Being a set, the result shows
  // neither the order of the entries nor a name stored twice.
  std::set<std::string> Archived(const std::string& archive) {
    std::set<std::string> names;
    for (const auto& entry : testing_archive::Parse(drives_.ReadFile(archive)).entries) {
      names.insert(entry.name);
    }
    return names;
  }
  // Every file and folder on the drives, with the sizes of the files.
  std::set<std::string> Drives() const {
    // A snapshot to compare before and after a run. A file appears as its host path and size, a
    // folder as its path alone, so a change of content that keeps the size does not show.
    std::set<std::string> names;
    for (const char* drive : {"C:\\", "A:\\"}) {
      for (const auto& item :
           std::filesystem::recursive_directory_iterator(drives_.HostPath(drive))) {
        names.insert(item.path().string() +
                     (item.is_regular_file() ? " " + std::to_string(item.file_size()) : ""));
      }
    }
    return names;
  }

  // Must stay above bck_, which is constructed from its root.
  test_support::TestDrives drives_;
  bck_test::BckRunner bck_{drives_.Root()};
};

// The last element of args is always the folder or mask; the test takes it off the end, so args
// must not be empty. left_out holds stored names, in lower case.
struct ExcludeCase {
  const char* name;
  std::vector<std::string> args;  // options and the folder or mask to back up
  std::set<std::string> left_out;
  std::string selected_folder = "c:\\data\\";  // the folder the run backs up
};

class BckExcludeTest : public BckBackupChoiceTest,
                       public testing::WithParamInterface<ExcludeCase> {};

TEST_P(BckExcludeTest, LeavesOutWhatThePatternsMatch) {
  std::vector<std::string> args = {"A:\\x.bck"};
  // Puts the options before the archive name and the folder after it: {"--exclude", "*.TXT",
  // "Data"} becomes --exclude *.TXT A:\x.bck Data.
  args.insert(args.begin(), GetParam().args.begin(), GetParam().args.end() - 1);
  args.push_back(GetParam().args.back());
  const BckResult result = Backup(args);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_THAT(result.err, Not(HasSubstr("left out")));
  std::set<std::string> expected;
  for (const std::string& name : kTree) {
    // For the folder "c:\data\sub\" the prefix keeps c.db, d.db and e.txt, but not
    // "c:\data\other\sub\f.db". Taking e.txt away through left_out leaves two names expected.
    if (name.starts_with(GetParam().selected_folder) && !GetParam().left_out.contains(name)) {
      expected.insert(name);
    }
  }
  EXPECT_EQ(Archived("A:\\x.bck"), expected);
}

// The cases come in pairs that differ in one point: "sub" also takes other\sub\f.db, while "/sub"
// does not. "data/a.db" matches nothing because it is looked for below Data, where there is no
// second data folder. The case names become part of the test names, so they must be unique and
// hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Rules, BckExcludeTest,
    testing::Values(
        // Without a separator: a name at any depth, in either case.
        ExcludeCase{"MaskAtAnyDepth",
                    {"--exclude", "*.TXT", "Data"},
                    {"c:\\data\\b.txt", "c:\\data\\notes.txt", "c:\\data\\sub\\deep\\e.txt"}},
        ExcludeCase{"NameInOtherCase", {"--exclude", "NOTES.txt", "Data"}, {"c:\\data\\notes.txt"}},
        ExcludeCase{"QuestionMarkIsOneCharacter",
                    {"--exclude", "?.db", "Data"},
                    {"c:\\data\\a.db", "c:\\data\\sub\\c.db", "c:\\data\\sub\\deep\\d.db",
                     "c:\\data\\other\\sub\\f.db", "c:\\data\\build\\y.db"}},
        // A directory's whole tree, wherever the name stands.
        ExcludeCase{"DirectoryNameAtAnyDepth",
                    {"--exclude", "sub", "Data"},
                    {"c:\\data\\sub\\c.db", "c:\\data\\sub\\deep\\d.db",
                     "c:\\data\\sub\\deep\\e.txt", "c:\\data\\other\\sub\\f.db"}},
        // With a separator: from the backed-up folder on; "\" and "/" alike.
        ExcludeCase{
            "LeadingSeparatorAnchors",
            {"--exclude", "/sub", "Data"},
            {"c:\\data\\sub\\c.db", "c:\\data\\sub\\deep\\d.db", "c:\\data\\sub\\deep\\e.txt"}},
        ExcludeCase{"PathOfADirectory",
                    {"--exclude", "sub/deep", "Data"},
                    {"c:\\data\\sub\\deep\\d.db", "c:\\data\\sub\\deep\\e.txt"}},
        ExcludeCase{"BackslashSeparates",
                    {"--exclude", "sub\\deep\\*.db", "Data"},
                    {"c:\\data\\sub\\deep\\d.db"}},
        ExcludeCase{
            "StarStaysWithinOneName", {"--exclude", "sub/*.db", "Data"}, {"c:\\data\\sub\\c.db"}},
        ExcludeCase{"PathBelowTheSpecsOwnFolder",
                    {"--exclude", "deep/*.txt", "C:\\Data\\sub"},
                    {"c:\\data\\sub\\deep\\e.txt"},
                    "c:\\data\\sub\\"},
        ExcludeCase{"PathFromAnotherFolderMatchesNothing", {"--exclude", "data/a.db", "Data"}, {}},
        ExcludeCase{"SeveralPatterns",
                    {"--exclude", "build", "--exclude", "*.txt", "Data"},
                    {"c:\\data\\build\\x.o", "c:\\data\\build\\y.db", "c:\\data\\b.txt",
                     "c:\\data\\notes.txt", "c:\\data\\sub\\deep\\e.txt"}}),
    [](const testing::TestParamInfo<ExcludeCase>& info) { return info.param.name; });

TEST_F(BckBackupChoiceTest, ExcludeFromReadsOnePatternALine) {
  // One line ends in CR LF and one is empty: the CR must not become part of "build", nor the empty
  // line a pattern.
  std::ofstream(drives_.Root() + "/patterns") << "build\r\n\n*.txt\nsub/deep\n";
  const BckResult result = Backup(
      {"--exclude-from", drives_.Root() + "/patterns", "--exclude", "a.db", "A:\\x.bck", "Data"});
  ASSERT_EQ(result.status, 0) << result.err;
  // Of the nine files, build takes two, *.txt three, sub/deep also d.db, and --exclude a.db one
  // more. Two remain, which shows that both options apply together.
  EXPECT_EQ(Archived("A:\\x.bck"),
            (std::set<std::string>{"c:\\data\\sub\\c.db", "c:\\data\\other\\sub\\f.db"}));

  // A pattern file that cannot be read stops the run with status 2, rather than backing up files
  // the user meant to exclude.
  const BckResult missing =
      Backup({"--exclude-from", drives_.Root() + "/none", "A:\\y.bck", "Data"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_THAT(missing.err, HasSubstr("--exclude-from"));
  // A pattern of nothing but a separator names no file and is refused as well. The check below
  // covers both refused runs: neither may have begun an archive.
  EXPECT_EQ(Backup({"--exclude", "/", "A:\\y.bck", "Data"}).status, 2);
  EXPECT_FALSE(drives_.Exists("A:\\y.bck"));
}

// What the user leaves out is no loss: a name the code page cannot spell,
// a case clash, or a folder whose files are all excluded is not named, and
// the run exits 0.
TEST_F(BckBackupChoiceTest, ExcludedFilesAreNeverReportedAsLeftOut) {
  const std::string data = drives_.HostPath("C:\\Data");
  std::ofstream(data + "/中文.txt") << "chinese";
  std::ofstream(data + "/build/README") << "upper";
  // Differs from README only in case, so the two would share one stored name. This needs a host
  // whose file names are case-sensitive.
  std::ofstream(data + "/build/readme") << "lower";
  // The run without patterns proves that the setup does cause losses: the Chinese name and one
  // file of the clashing pair make the two left out.
  const BckResult kept = Backup({"A:\\all.bck", "Data"});
  ASSERT_EQ(kept.status, 3);
  EXPECT_THAT(kept.err, HasSubstr("2 files left out"));

  // *.txt covers the Chinese name and build covers the clash. The last argument selects only files
  // that are excluded, which must not be reported as a mask that found nothing.
  const BckResult result = Backup(
      {"-v", "--exclude", "*.txt", "--exclude", "build", "A:\\x.bck", "Data", "C:\\Data\\*.txt"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_THAT(result.err, Not(HasSubstr("left out")));
  EXPECT_THAT(result.err, Not(HasSubstr("selects no file")));
  // -v names what the patterns left out, as it names what it adds.
  EXPECT_THAT(result.out, HasSubstr("excluded " + data + "/build\n"));
  EXPECT_THAT(result.out, HasSubstr("added " + data + "/a.db\n"));
}

TEST_F(BckBackupChoiceTest, DryRunNamesWhatWouldHappenAndWritesNothing) {
  // Clashes with a.db, so that the dry run has a loss to foretell.
  std::ofstream(drives_.HostPath("C:\\Data") + "/A.DB") << "clash";
  drives_.WriteFile("A:\\x.bck", "previous");
  const std::set<std::string> before = Drives();
  const int attributes = drives_.fs().GetAttributes("C:\\Data\\b.txt");
  // The attribute has to be set beforehand, otherwise the check that --clear-archive left it alone
  // would prove nothing.
  ASSERT_NE(attributes & platform::kFaArchive, 0);
  // Once as a single archive and once with a volume size. The second pass also relies on the first
  // having changed nothing.
  for (const std::vector<std::string>& volumes :
       {std::vector<std::string>{}, std::vector<std::string>{"--max-size", "20000"}}) {
    std::vector<std::string> args = volumes;
    // Excluding build leaves seven of the nine files; A.DB makes eight, and the clash takes one
    // away again, hence the 7 files expected below.
    args.insert(args.end(), {"--dry-run", "--file-ids", "--clear-archive", "--exclude", "build",
                             "A:\\x.bck", "Data"});
    const BckResult result = Backup(args);
    // The clash would leave a file out: the run would exit 3, and says so.
    EXPECT_EQ(result.status, 3) << result.err;
    EXPECT_THAT(result.err, HasSubstr("its name differs only in letter case"));
    EXPECT_THAT(result.err, HasSubstr("1 file left out; the archive would hold the rest\n"));
    const std::string data = drives_.HostPath("C:\\Data");
    EXPECT_THAT(result.out, HasSubstr("excluded " + data + "/build\n"));
    // The content is the stored name, 21 characters long, so the line must say 21 bytes.
    const std::string d = "c:\\data\\sub\\deep\\d.db";  // its content
    EXPECT_THAT(result.out, HasSubstr("would add " + data + "/sub/deep/d.db (" +
                                      std::to_string(d.size()) + " bytes)\n"));
    // a.db or A.DB, whichever the directory gives first, and six others.
    EXPECT_THAT(result.out, HasSubstr("would archive 7 files, "));
    // The snapshot covers names and sizes only, so the old archive's content and the file's
    // attributes are compared separately.
    EXPECT_EQ(Drives(), before);
    EXPECT_EQ(drives_.ReadFile("A:\\x.bck"), "previous");
    EXPECT_EQ(drives_.fs().GetAttributes("C:\\Data\\b.txt"), attributes);
  }
}

}  // namespace
