/*
 * Checks which files FileSelection picks for given file specs, backup mode and archive name, and
 * in what order. The fixture lays out a small tree on test drives, and Select runs specs through a
 * new FileSelection and returns the chosen names. A table of cases covers the syntax of specs,
 * while the single tests after it cover attributes, leaving out the archive and its volumes, and
 * letters outside ASCII. Expected names are written with ASCII letters in lower case, although
 * some files are created in upper case.
 */
#include "engine/writer/file_selection.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "tests/support/status_assertions.h"
#include "tests/support/test_drives.h"

namespace engine {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class FileSelectionTest : public testing::Test {
 protected:
  // Many expected lists depend on this exact tree: a file added here would also turn up in the
  // cases with wide masks such as *.* or ?.db.
  void SetUp() override {
    drives_.WriteFile("C:\\Data\\A.DB", "a");
    drives_.WriteFile("C:\\Data\\a.px", "p");
    drives_.WriteFile("C:\\Data\\z.db", "z");
    // A folder that *.db matches, holding a file that *.db does not.
    drives_.WriteFile("C:\\Data\\x.db\\inner.db", "i");
    drives_.WriteFile("C:\\Data\\x.db\\inner.txt", "n");
    drives_.WriteFile("C:\\Data\\sub\\deep.db", "d");
    drives_.WriteFile("C:\\Data\\sub\\deep.txt", "t");
  }

  // Each call builds its own selection, so duplicates are dropped among the specs of one call and
  // nothing carries over to the next. The default archive lies outside C:\Data, so leaving out the
  // archive does not affect tests that pass none.
  std::vector<std::string> Select(const std::vector<std::string>& specs, TBackupMode mode = bmAll,
                                  const std::string& archive = "c:\\out\\x.bck") {
    FileSelection selection(drives_.fs(), mode, archive);
    for (const std::string& spec : specs) selection.AddFileSpec(spec);
    std::vector<std::string> names;
    for (const SelectedFile& file : selection.TakeFiles()) names.push_back(file.name);
    return names;
  }

  test_support::TestDrives drives_;
};

// The name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores. The order of selected matters, as the lists are compared element by element.
struct SpecCase {
  const char* name;
  std::vector<std::string> specs;
  std::vector<std::string> selected;
};

class FileSpecTest : public FileSelectionTest, public testing::WithParamInterface<SpecCase> {};

// Files and folders share one order, and a folder's content comes at the folder's own place: for
// *.* with /s, sub\deep.db and x.db\inner.db both stand between a.px and z.db.
TEST_P(FileSpecTest, SelectsInSearchOrderDepthFirst) {
  EXPECT_EQ(Select(GetParam().specs), GetParam().selected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileSpecTest,
    testing::Values(
        SpecCase{"DuplicateInOtherCase", {"C:\\Data\\A.DB", "c:\\data\\a.db"}, {"c:\\data\\a.db"}},
        // A folder the mask matches is entered, and there too only the
        // mask's files are taken.
        SpecCase{"SwitchInLowerCase",
                 {"c:\\data\\*.db /s"},
                 {"c:\\data\\a.db", "c:\\data\\x.db\\inner.db", "c:\\data\\z.db"}},
        SpecCase{"SwitchInUpperCase",
                 {"C:\\Data\\*.DB /S"},
                 {"c:\\data\\a.db", "c:\\data\\x.db\\inner.db", "c:\\data\\z.db"}},
        SpecCase{"SpacesBeforeSwitchAreTrimmed",
                 {"c:\\data\\*.db   /s"},
                 {"c:\\data\\a.db", "c:\\data\\x.db\\inner.db", "c:\\data\\z.db"}},
        SpecCase{"DirectoryMatchingMaskNotEnteredWithoutSwitch",
                 {"c:\\data\\*.db"},
                 {"c:\\data\\a.db", "c:\\data\\z.db"}},
        SpecCase{"EveryDirectoryEnteredWithStarStar",
                 {"c:\\data\\*.* /s"},
                 {"c:\\data\\a.db", "c:\\data\\a.px", "c:\\data\\sub\\deep.db",
                  "c:\\data\\sub\\deep.txt", "c:\\data\\x.db\\inner.db",
                  "c:\\data\\x.db\\inner.txt", "c:\\data\\z.db"}},
        SpecCase{"MissingDirectoryAddsNothing", {"c:\\nothere\\*.db /s"}, {}},
        SpecCase{"MaskMatchingNothing", {"c:\\data\\*.xyz"}, {}},
        SpecCase{"DirectoryWithoutMask", {"c:\\data"}, {}},
        SpecCase{"RelativeSpecIsExpanded", {"data\\z.db"}, {"c:\\data\\z.db"}},
        SpecCase{"QuestionMark", {"c:\\data\\?.db"}, {"c:\\data\\a.db", "c:\\data\\z.db"}},
        // "/" separates as "\" does; /s is the switch only before white space
        // or at the end.
        SpecCase{"ForwardSlashesSplitPathAndMask",
                 {"C:/Data/*.DB"},
                 {"c:\\data\\a.db", "c:\\data\\z.db"}},
        SpecCase{"ComponentBeginningWithSIsNoSwitch",
                 {"c:/data/sub/*.db", "c:/data/sub/deep.txt"},
                 {"c:\\data\\sub\\deep.db", "c:\\data\\sub\\deep.txt"}},
        SpecCase{"SwitchAfterAForwardSlashPath",
                 {"c:/data/*.db /s"},
                 {"c:\\data\\a.db", "c:\\data\\x.db\\inner.db", "c:\\data\\z.db"}},
        SpecCase{"SwitchEndingTheText", {"c:\\data\\x.db\\*.db/S"}, {"c:\\data\\x.db\\inner.db"}}),
    [](const testing::TestParamInfo<SpecCase>& info) { return info.param.name; });

// Each file gets one of the two attributes, so a search that passed over either kind would lose
// one name.
TEST_F(FileSelectionTest, HiddenAndSystemFilesAreSelected) {
  ASSERT_OK(drives_.fs().SetAttributes("C:\\Data\\A.DB", platform::kFaHidden));
  ASSERT_OK(drives_.fs().SetAttributes("C:\\Data\\z.db", platform::kFaSysFile));
  EXPECT_THAT(Select({"c:\\data\\*.db"}), ElementsAre("c:\\data\\a.db", "c:\\data\\z.db"));
}

// The two files differ in the attribute alone: A.DB has it cleared and z.db has it set. The second
// selection, with bmAll, shows that the mask matches both and that the mode is what drops a.db.
// This needs a host that keeps the attribute, hence the skip.
TEST_F(FileSelectionTest, IncrementalSelectsOnlyFilesWithTheArchiveAttribute) {
  if (!drives_.KeepsArchiveAttribute()) GTEST_SKIP() << "the host keeps no archive attribute";
  ASSERT_OK(drives_.fs().SetAttributes("C:\\Data\\A.DB", 0));
  ASSERT_OK(drives_.fs().SetAttributes("C:\\Data\\z.db", platform::kFaArchive));
  EXPECT_THAT(Select({"c:\\data\\*.db"}, bmIncremental), ElementsAre("c:\\data\\z.db"));
  EXPECT_THAT(Select({"c:\\data\\*.db"}, bmAll), ElementsAre("c:\\data\\a.db", "c:\\data\\z.db"));
}

// The mask matches the old backup.bck, so an empty result means it was recognised as the archive,
// whatever the letter case and with either kind of slash.
TEST_F(FileSelectionTest, ArchiveNamedByFullPathIsNotSelected) {
  drives_.WriteFile("C:\\Data\\backup.bck", "old");
  EXPECT_THAT(Select({"c:\\data\\*.bck"}, bmAll, "C:\\Data\\Backup.BCK"), IsEmpty());
  EXPECT_THAT(Select({"c:\\data\\*.bck"}, bmAll, "C:/Data/Backup.BCK"), IsEmpty());
  // A relative name is not expanded, so it never matches.
  ASSERT_OK(drives_.fs().SetCurrentDir("C:\\Data"));
  EXPECT_THAT(Select({"c:\\data\\*.bck"}, bmAll, "backup.bck"),
              ElementsAre("c:\\data\\backup.bck"));
}

// An archive written in volumes never takes in its own further volumes,
// nor those of an older set it is about to overwrite.
TEST_F(FileSelectionTest, FurtherVolumesOfAVolumeSetAreNotSelected) {
  // These names sit at the edges of the rule. For the archive v.bck, the extensions 002 and 999
  // count as further volumes, while v.001, v.1000 with its four digits and w.002 with another base
  // name remain ordinary files.
  for (const char* name : {"C:\\Data\\v.bck", "C:\\Data\\v.002", "C:\\Data\\V.999",
                           "C:\\Data\\v.1000", "C:\\Data\\w.002", "C:\\Data\\v.001"}) {
    drives_.WriteFile(name, "old");
  }
  // Built by hand because Select has no way to call SetVolumeSet.
  FileSelection selection(drives_.fs(), bmAll, "C:\\Data\\v.bck");
  selection.SetVolumeSet(true);
  // One character before the dot takes in the fixture's a.db, a.px and z.db besides the files
  // written above. The folder x.db matches too, but without /s it is not entered.
  selection.AddFileSpec("c:\\data\\?.*");
  std::vector<std::string> names;
  for (const SelectedFile& file : selection.TakeFiles()) names.push_back(file.name);
  // v.bck is absent as well, being the archive itself.
  EXPECT_THAT(names, testing::UnorderedElementsAre("c:\\data\\a.db", "c:\\data\\a.px",
                                                   "c:\\data\\z.db", "c:\\data\\v.1000",
                                                   "c:\\data\\w.002", "c:\\data\\v.001"));
  // A single archive has no further volumes: a file so named is a file.
  EXPECT_THAT(Select({"c:\\data\\v.002"}, bmAll, "C:\\Data\\v.bck"),
              ElementsAre("c:\\data\\v.002"));
}

// Lower-casing applies to the ASCII letters of a name only, so the byte C8 comes back as it was
// stored.
TEST_F(FileSelectionTest, NonAsciiLettersKeepTheirCaseButCompareWithout) {
  // "Č" and "č" in code page 1250.
  drives_.WriteFile("C:\\Data\\\xC8.db", "c");
  // Both specs mean the same file, so it is listed once. The dot after each hex escape matters: an
  // escape runs on through any hex digits that follow, and a letter such as d or b directly behind
  // it would become part of it.
  EXPECT_THAT(Select({"c:\\data\\\xC8.db", "c:\\data\\\xE8.db"}), ElementsAre("c:\\data\\\xC8.db"));
}

}  // namespace
}  // namespace engine
