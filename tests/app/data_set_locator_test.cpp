// Alias directories, table files and staging directories.
#include <filesystem>

#include "platform/errors.h"
#include "tests/app/jobs_fixture.h"

namespace app_test {
namespace {

// Most tests plant files through drives_ or fs(), call one locator method and compare the result.
// Paths the locator returns are ANSI bytes, so an á configured in UTF-8 comes back as \xE1.
class DataSetLocatorTest : public JobsTest {
 protected:
  // Reads the locator from program() on each call, so a test that runs MakeProgram midway
  // continues with the newly configured one.
  const app::DataSetLocator& locator() { return program().locator; }
};

TEST_F(DataSetLocatorTest, AliasDirectoriesComeFromTheSettings) {
  EXPECT_EQ(locator().GetAliasPath("Data"), kDataDir);
  EXPECT_EQ(locator().GetAliasPath("Ciselniky"), kCodeListDir);
  // Alias names are not case-sensitive.
  EXPECT_EQ(locator().GetAliasPath("DATA"), kDataDir);
}

TEST_F(DataSetLocatorTest, AliasDirectoryIsTakenAsConfigured) {
  platform::Settings settings = drives_.settings();
  settings.aliases["Data"] = "C:\\Dáta\\";
  // A configured but empty directory is a legal value: it comes back as "", while an alias missing
  // from the settings throws.
  settings.aliases["Ciselniky"] = "";
  MakeProgram(settings);
  EXPECT_EQ(locator().GetAliasPath("Data"), "C:\\D\xE1ta\\");
  // The configured text is neither trimmed nor normalised: the trailing backslash stays and
  // "\Restore" is appended to it, which gives two backslashes. The file system accepts the doubled
  // separator, as the next check finds the directory under the single one.
  EXPECT_EQ(locator().PrepareStagingDir("Data"), "C:\\D\xE1ta\\\\Restore");
  EXPECT_TRUE(drives_.Exists("C:\\D\xE1ta\\Restore"));
  EXPECT_EQ(locator().GetAliasPath("Ciselniky"), "");
}

TEST_F(DataSetLocatorTest, UnknownAliasRaisesAnErrorThatNamesIt) {
  try {
    locator().GetAliasPath("Faktury");
    // Without this a call that returns normally would skip the catch block and pass.
    FAIL() << "no error";
  } catch (const platform::Exception& error) {
    EXPECT_NE(std::string(error.what()).find("Faktury"), std::string::npos) << error.what();
  }
  // An unknown alias must not look like a directory without tables, so this throws too instead of
  // returning an empty list.
  EXPECT_THROW(locator().CollectTableFiles("Faktury"), platform::Exception);
  EXPECT_THROW(locator().PrepareStagingDir("Faktury"), platform::Exception);
}

TEST_F(DataSetLocatorTest, TableFilesAreEachDbFileWithItsCompanions) {
  const std::string dir = kDataDir;
  for (const char* name : {"A.DB", "A.PX", "B.DB", "B.MB", "C.TXT"}) {
    drives_.WriteFile(dir + "\\" + name, name);
  }
  // A.DB brings in A.* and B.DB brings in B.*; C.TXT has no .DB file of its name and stays out.
  // The whole vector is compared, so the order counts as well.
  EXPECT_EQ(
      locator().CollectTableFiles("Data"),
      (std::vector<std::string>{dir + "\\A.DB", dir + "\\A.PX", dir + "\\B.DB", dir + "\\B.MB"}));
}

TEST_F(DataSetLocatorTest, NamesUpToTheFirstDotFormThePattern) {
  const std::string dir = kDataDir;
  for (const char* name : {"X.Y.DB", "X.DB", "X.PX"}) drives_.WriteFile(dir + "\\" + name, name);
  // X.DB gives X.*, and so does X.Y.DB: the table's files appear twice.
  const std::vector<std::string> twice{dir + "\\X.DB", dir + "\\X.PX", dir + "\\X.Y.DB"};
  // Both .DB files cut down to X and contribute the same three names, six entries in all. Nothing
  // removes duplicates, so code that counts or copies from the list meets each file twice.
  std::vector<std::string> expected = twice;
  expected.insert(expected.end(), twice.begin(), twice.end());
  EXPECT_EQ(locator().CollectTableFiles("Data"), expected);
}

TEST_F(DataSetLocatorTest, HiddenSystemAndDirectoryEntriesAreNeverListed) {
  const std::string dir = kDataDir;
  drives_.WriteFile(dir + "\\H.DB", "h");
  drives_.WriteFile(dir + "\\S.DB", "s");
  // SUB.DB is a directory whose name looks like a table's, so only its type keeps it out. R.DB in
  // the next line shows that the search does not descend, which keeps staged files from being
  // listed with the live tables.
  drives_.WriteFile(dir + "\\SUB.DB\\IN.DB", "in");
  drives_.WriteFile(dir + "\\Restore\\R.DB", "r");
  ASSERT_OK(fs().SetAttributes(dir + "\\H.DB", platform::kFaHidden));
  ASSERT_OK(fs().SetAttributes(dir + "\\S.DB", platform::kFaSysFile));
  EXPECT_TRUE(locator().CollectTableFiles("Data").empty());
}

// A table file may be a link to a file kept elsewhere; a link to a
// directory is no table file.
TEST_F(DataSetLocatorTest, LinkedTableFilesAreListedLikeOthers) {
  const std::string dir = kDataDir;
  drives_.WriteFile(dir + "\\A.DB", "a");
  drives_.WriteFile("C:\\Elsewhere\\L.DB", "l");
  drives_.WriteFile("C:\\Elsewhere\\SUB\\IN.DB", "in");
  std::filesystem::create_symlink(drives_.HostPath("C:\\Elsewhere\\L.DB"),
                                  drives_.HostPath(dir + "\\L.DB"));
  // The link is named D.DB so that its name matches like a table's; what it leads to must rule it
  // out.
  std::filesystem::create_directory_symlink(drives_.HostPath("C:\\Elsewhere\\SUB"),
                                            drives_.HostPath(dir + "\\D.DB"));
  EXPECT_EQ(locator().CollectTableFiles("Data"),
            (std::vector<std::string>{dir + "\\A.DB", dir + "\\L.DB"}));
}

TEST_F(DataSetLocatorTest, DirectoryWithoutTablesGivesAnEmptyList) {
  // Runs before the test has written anything there; having nothing to list is no error.
  EXPECT_TRUE(locator().CollectTableFiles("Data").empty());
  drives_.WriteFile(std::string(kDataDir) + "\\README.TXT", "no tables");
  EXPECT_TRUE(locator().CollectTableFiles("Data").empty());
}

TEST_F(DataSetLocatorTest, StagingDirectoryIsCreatedOnFirstUse) {
  EXPECT_EQ(locator().PrepareStagingDir("Ciselniky"), std::string(kCodeListDir) + "\\Restore");
  EXPECT_TRUE(fs().DirectoryExists(std::string(kCodeListDir) + "\\Restore"));
}

TEST_F(DataSetLocatorTest, StagingDirectoryLosesItsFilesButKeepsSubdirectories) {
  const std::string staging = kStagingDir;
  drives_.WriteFile(staging + "\\A.DB", "a");
  drives_.WriteFile(staging + "\\B.DB", "b");
  // Only files directly in the staging directory are cleared. Code that fills it later can still
  // find older subdirectories there.
  drives_.WriteFile(staging + "\\SUB\\C.DB", "c");
  EXPECT_EQ(locator().PrepareStagingDir("Data"), staging);
  EXPECT_FALSE(drives_.Exists(staging + "\\A.DB"));
  EXPECT_FALSE(drives_.Exists(staging + "\\B.DB"));
  EXPECT_TRUE(drives_.Exists(staging + "\\SUB\\C.DB"));
}

TEST_F(DataSetLocatorTest, ReadOnlyFileStopsTheClearing) {
  const std::string staging = kStagingDir;
  for (const char* name : {"A.DB", "B.DB", "C.DB"}) drives_.WriteFile(staging + "\\" + name, name);
  ASSERT_OK(fs().SetAttributes(staging + "\\B.DB", platform::kFaReadOnly));
  // The failed deletion raises no error here. A.DB goes, B.DB refuses and C.DB is never reached,
  // so a caller cannot conclude from a normal return that the directory is empty.
  locator().PrepareStagingDir("Data");
  EXPECT_FALSE(drives_.Exists(staging + "\\A.DB"));
  EXPECT_TRUE(drives_.Exists(staging + "\\B.DB"));
  EXPECT_TRUE(drives_.Exists(staging + "\\C.DB"));
}

// Clearing never follows links: a staging directory that is a link keeps
// the files it leads to, and a link inside it goes without its target.
TEST_F(DataSetLocatorTest, ClearingTheStagingDirectoryNeverFollowsLinks) {
  const std::string staging = kStagingDir;
  drives_.WriteFile("C:\\Elsewhere\\KEEP.DB", "keep");
  drives_.WriteFile(staging + "\\A.DB", "a");
  std::filesystem::create_symlink(drives_.HostPath("C:\\Elsewhere\\KEEP.DB"),
                                  drives_.HostPath(staging + "\\K.DB"));
  locator().PrepareStagingDir("Data");
  EXPECT_TRUE(std::filesystem::is_empty(drives_.HostPath(staging)));
  EXPECT_EQ(drives_.ReadFile("C:\\Elsewhere\\KEEP.DB"), "keep");

  // The link needs this path free. remove() takes a directory only when it is empty, which the
  // first half of the test has just established.
  std::filesystem::remove(drives_.HostPath(staging));
  std::filesystem::create_directory_symlink(drives_.HostPath("C:\\Elsewhere"),
                                            drives_.HostPath(staging));
  EXPECT_EQ(locator().PrepareStagingDir("Data"), staging);
  EXPECT_EQ(drives_.ReadFile("C:\\Elsewhere\\KEEP.DB"), "keep");
}

}  // namespace
}  // namespace app_test
