/*
 * Runs the platform's file system against temporary drives and compares what it reports with what
 * lies on the host. Tests reach a file in two ways: by a drive path through fs(), or by a host
 * path through C(), ReadHost and HostNames, which shows the real spelling and content. Many tests
 * prepare a state by one way and check it by the other, so that an error in name lookup cannot
 * hide itself. Failures are expected as Windows codes, exceptions, empty strings or -1, depending
 * on the call. The tests inside the _WIN32 guards need a POSIX host.
 */
#include "platform/file_system.h"

#include <gtest/gtest.h>

#include "platform/errors.h"
#include "platform/fat_time.h"
#include "platform/testing/faulty_file_system.h"
#include "tests/platform/host_files.h"
#include "tests/support/status_assertions.h"
#include "tests/support/test_drives.h"

namespace {

using namespace platform;
using namespace platform_test;

using Names = std::vector<std::string>;

class FileSystemTest : public ::testing::Test {
 protected:
  // Gives the host path of something in drive C:, with forward slashes and exact case, so a check
  // does not depend on the lookup under test.
  std::string C(const std::string& rest = "") const { return drives_.Root() + "/drive_c" + rest; }
  FileSystem& fs() { return drives_.fs(); }

  // GoogleTest builds a new fixture for each test, so drives, files and the current directory do
  // not carry over.
  test_support::TestDrives drives_;
};

TEST_F(FileSystemTest, ExpandFileNameStaysInTheDriveNamespace) {
  ASSERT_OK(fs().ForceDirectories("C:\\Data"));
  ASSERT_OK(fs().SetCurrentDir("C:\\Data"));
  const struct {
    const char* path;
    const char* expanded;
  } cases[] = {
      {"x.db", "C:\\Data\\x.db"},
      {".", "C:\\Data"},
      {"..\\..\\..\\x", "C:\\x"},
      {"x\\..\\..\\..\\..\\y", "C:\\y"},
      {"\\x", "C:\\x"},
      {"/a/b\\c", "C:\\a\\b\\c"},
      {"C:\\Data\\.\\sub\\\\x", "C:\\Data\\sub\\x"},
      {"c:\\DATA\\x\\", "c:\\DATA\\x\\"},
      {"A:\\..\\y", "A:\\y"},
      {"A:y", "A:\\y"},
      {"C:y", "C:\\Data\\y"},
      {"C:", "C:\\Data"},
      {"C:\\", "C:\\"},
      {"Q:\\x", "Q:\\x"},
      {"\xC8"
       "as\\\xE8.db",
       "C:\\Data\\\xC8"
       "as\\\xE8.db"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fs().ExpandFileName(c.path), c.expanded) << c.path;
  }
}

TEST_F(FileSystemTest, DotDotNeverClimbsAboveADrivesRoot) {
  // The folder of A: lies beside that of C: on the host, so a ".." passed on to the host would
  // reach this file.
  drives_.WriteFile("A:\\secret.txt", "a");
  EXPECT_FALSE(fs().FileExists("C:\\..\\drive_a\\secret.txt"));
  EXPECT_THROW(fs().Open("C:\\..\\..\\drive_a\\secret.txt", OpenMode::kRead), EFOpenError);
  drives_.WriteFile("C:\\..\\..\\x.txt", "x");
  // The surplus ".." steps were dropped, and the file landed in the root of C:.
  EXPECT_EQ(ReadHost(C("/x.txt")), "x");
}

TEST_F(FileSystemTest, NamesAreFoundWithoutRegardToCase) {
  // Written on the host, so the upper-case spelling is certain.
  WriteHost(C("/Data/A.DB"), "upper");
  EXPECT_TRUE(fs().FileExists("c:\\data\\a.db"));
  EXPECT_TRUE(fs().DirectoryExists("C:\\DATA"));
  // The name matches, but the kind must match too: a file is no directory, and below a directory
  // is no file.
  EXPECT_FALSE(fs().DirectoryExists("C:\\DATA\\A.DB"));
  EXPECT_FALSE(fs().FileExists("C:\\DATA"));
  EXPECT_EQ(drives_.ReadFile("c:\\dAtA\\a.Db"), "upper");

  // Creating "a.db" where "A.DB" exists opens A.DB.
  fs().Open("c:\\data\\a.db", OpenMode::kCreate)->WriteBuffer("new", 3);
  EXPECT_EQ(HostNames(C("/Data")), Names{"A.DB"});
  // The old content is cut off first; writing three bytes over "upper" would have left "newer".
  EXPECT_EQ(ReadHost(C("/Data/A.DB")), "new");

  // A new entry gets the spelling it was given.
  fs().Open("C:\\data\\New.Txt", OpenMode::kCreate);
  ASSERT_OK(fs().CreateDir("c:\\DATA\\Sub"));
  // The folder is still "Data" although it was addressed as "data" and "DATA"; just the new last
  // part takes the caller's spelling.
  EXPECT_EQ(HostNames(C("/Data")), (Names{"A.DB", "New.Txt", "Sub"}));
}

TEST_F(FileSystemTest, DeleteFile) {
  drives_.WriteFile("C:\\Data\\A.DB", "a");
  // A missing file in an existing folder and a missing folder give different codes, and a
  // directory is refused.
  EXPECT_EQ(fs().DeleteFile("C:\\Data\\B.DB").code(), kErrorFileNotFound);
  EXPECT_EQ(fs().DeleteFile("C:\\Nowhere\\B.DB").code(), kErrorPathNotFound);
  EXPECT_EQ(fs().DeleteFile("C:\\Data").code(), kErrorAccessDenied);
  EXPECT_OK(fs().DeleteFile("c:\\data\\a.db"));
  EXPECT_TRUE(HostNames(C("/Data")).empty());
}

// A flush changes nothing that can be seen; it refuses what is no file.
TEST_F(FileSystemTest, FlushFile) {
  drives_.WriteFile("C:\\Data\\A.DB", "a");
  // Taken before the flush, to show that flushing does not count as a write.
  const int32_t age = fs().FileAge("C:\\Data\\A.DB");
  EXPECT_OK(fs().FlushFile("c:\\data\\a.db"));
  EXPECT_EQ(ReadHost(C("/Data/A.DB")), "a");
  EXPECT_EQ(fs().FileAge("C:\\Data\\A.DB"), age);
  EXPECT_EQ(fs().FlushFile("C:\\Data\\B.DB").code(), kErrorFileNotFound);
  EXPECT_EQ(fs().FlushFile("C:\\Data").code(), kErrorAccessDenied);
}

// A locked file keeps out a second lock, of this program too, until the
// first goes; the file is made when missing.
TEST_F(FileSystemTest, LockFile) {
  ASSERT_OK(fs().ForceDirectories("C:\\Data"));
  std::unique_ptr<FileLock> first;
  ASSERT_OK(fs().LockFile("C:\\Data\\X.LCK", first));
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(fs().FileExists("C:\\Data\\X.LCK"));
  std::unique_ptr<FileLock> second;
  // Another spelling of the name reaches the same file, so it meets the same lock.
  EXPECT_EQ(fs().LockFile("c:\\data\\x.lck", second).code(), kErrorSharingViolation);
  EXPECT_EQ(second, nullptr);
  // The lock lasts as long as its FileLock object; destroying it frees the file for the next
  // caller.
  first.reset();
  EXPECT_OK(fs().LockFile("C:\\Data\\X.LCK", second));
  EXPECT_NE(second, nullptr);
  std::unique_ptr<FileLock> other;
  // Just the file itself is made when missing: a directory cannot be locked, and a missing folder
  // is not created.
  EXPECT_EQ(fs().LockFile("C:\\Data", other).code(), kErrorAccessDenied);
  EXPECT_EQ(fs().LockFile("C:\\Nowhere\\X.LCK", other).code(), kErrorPathNotFound);
}

TEST_F(FileSystemTest, RenameFileNeverReplaces) {
  drives_.WriteFile("C:\\a.txt", "a");
  drives_.WriteFile("C:\\B.TXT", "b");
  // The target exists as B.TXT, so the clash has to be found without regard to case; a plain POSIX
  // rename would see no clash here.
  EXPECT_EQ(fs().RenameFile("C:\\a.txt", "C:\\b.txt").code(), kErrorAlreadyExists);
  EXPECT_EQ(ReadHost(C("/B.TXT")), "b");
  EXPECT_EQ(fs().RenameFile("C:\\missing", "C:\\c.txt").code(), kErrorFileNotFound);
  EXPECT_EQ(fs().RenameFile("C:\\a.txt", "C:\\no\\c.txt").code(), kErrorPathNotFound);
  // A new spelling of the same name is a rename, not a clash.
  ASSERT_OK(fs().RenameFile("C:\\a.txt", "C:\\A.Txt"));
  // Temp is there from the start, made with the test drives. The names are expected in byte order,
  // so lower-case "a.TXT" comes last further down.
  EXPECT_EQ(HostNames(C()), (Names{"A.Txt", "B.TXT", "Temp"}));
  ASSERT_OK(fs().SetCurrentDir("C:\\"));
  ASSERT_OK(fs().RenameFile("a.txt", "a.TXT"));  // relative names
  EXPECT_EQ(HostNames(C()), (Names{"B.TXT", "Temp", "a.TXT"}));
  // A rename may also move the file to another folder.
  ASSERT_OK(fs().RenameFile("c:\\a.txt", "C:\\Temp\\moved.txt"));
  EXPECT_EQ(ReadHost(C("/Temp/moved.txt")), "a");
  ASSERT_OK(fs().ForceDirectories("C:\\Dir\\Sub"));
  EXPECT_OK(fs().RenameFile("C:\\dir", "C:\\Folder"));
  // A renamed directory takes its contents along.
  EXPECT_TRUE(fs().DirectoryExists("C:\\Folder\\Sub"));
}

TEST_F(FileSystemTest, ReplaceFileTakesTheExistingNamesPlace) {
  drives_.WriteFile("C:\\Restore\\A.DB", "staged");
  drives_.WriteFile("C:\\Data\\A.DB", "live");
  ASSERT_OK(fs().ReplaceFile("C:\\restore\\a.db", "C:\\data\\a.db"));
  // The existing entry keeps its spelling A.DB although the call said a.db, and no second entry
  // appears beside it.
  EXPECT_EQ(HostNames(C("/Data")), Names{"A.DB"});
  EXPECT_EQ(ReadHost(C("/Data/A.DB")), "staged");
  EXPECT_TRUE(HostNames(C("/Restore")).empty());
  drives_.WriteFile("C:\\Restore\\new.db", "n");
  // With no file to replace, the call acts as a move and the new entry gets the spelling given.
  ASSERT_OK(fs().ReplaceFile("C:\\Restore\\new.db", "C:\\Data\\New.DB"));
  EXPECT_EQ(ReadHost(C("/Data/New.DB")), "n");
  EXPECT_EQ(fs().ReplaceFile("C:\\Restore\\gone.db", "C:\\Data\\x.db").code(), kErrorFileNotFound);
  // A directory cannot be replaced by a file.
  EXPECT_EQ(fs().ReplaceFile("C:\\Data\\A.DB", "C:\\Restore").code(), kErrorAccessDenied);
}

TEST_F(FileSystemTest, Directories) {
  EXPECT_TRUE(fs().DirectoryExists("C:\\"));
  EXPECT_TRUE(fs().DirectoryExists("c:"));
  // CreateDir makes the last part alone, so a missing parent is an error; ForceDirectories below
  // makes the whole chain.
  EXPECT_EQ(fs().CreateDir("C:\\a\\b").code(), kErrorPathNotFound);
  EXPECT_EQ(fs().ForceDirectories("").code(), kErrorInvalidParameter);
  ASSERT_OK(fs().ForceDirectories("C:\\a\\b\\c"));
  ASSERT_OK(fs().ForceDirectories("c:\\A\\B\\c\\D"));  // goes on in the existing spelling
  EXPECT_TRUE(std::filesystem::is_directory(C("/a/b/c/D")));
  // An entry in another case counts as existing, and so does a plain file of that name further
  // down.
  EXPECT_EQ(fs().CreateDir("C:\\A").code(), kErrorAlreadyExists);
  drives_.WriteFile("C:\\file", "f");
  // A file in the middle of the path cannot serve as a parent.
  EXPECT_FALSE(fs().ForceDirectories("C:\\file\\x").ok());
  EXPECT_EQ(fs().CreateDir("C:\\file").code(), kErrorAlreadyExists);

  // Directories are removed one at a time and just when empty; C:\a still holds b.
  EXPECT_EQ(fs().RemoveDir("C:\\a").code(), kErrorDirNotEmpty);
  EXPECT_EQ(fs().RemoveDir("C:\\file").code(), kErrorDirectory);
  EXPECT_EQ(fs().RemoveDir("C:\\nothing").code(), kErrorFileNotFound);
  // The root of a drive cannot be removed.
  EXPECT_FALSE(fs().RemoveDir("C:\\").ok());
  EXPECT_OK(fs().RemoveDir("C:\\A\\B\\C\\D"));
  EXPECT_FALSE(fs().DirectoryExists("C:\\a\\b\\c\\d"));
}

TEST_F(FileSystemTest, CurrentDirectory) {
  ASSERT_OK(fs().ForceDirectories("C:\\Data\\Sub"));
  EXPECT_EQ(fs().SetCurrentDir("C:\\Missing").code(), kErrorFileNotFound);
  // The failed change left the current directory as it was.
  EXPECT_EQ(fs().GetCurrentDir(), "C:\\");
  ASSERT_OK(fs().SetCurrentDir("c:\\data\\"));
  // The caller's spelling is kept and the last backslash dropped; for a root, as below, the
  // backslash stays.
  EXPECT_EQ(fs().GetCurrentDir(), "c:\\data");
  drives_.WriteFile("Sub\\x.db", "x");
  EXPECT_EQ(ReadHost(C("/Data/Sub/x.db")), "x");
  ASSERT_OK(fs().SetCurrentDir(".."));
  EXPECT_EQ(fs().GetCurrentDir(), "c:\\");
  ASSERT_OK(fs().SetCurrentDir("A:\\"));
  EXPECT_EQ(fs().GetCurrentDir(), "A:\\");
  EXPECT_EQ(fs().ExpandFileName("x"), "A:\\x");
}

TEST_F(FileSystemTest, TemporaryFilesAreNewUniqueAndUnpredictable) {
  EXPECT_EQ(fs().TempPath(), "C:\\Temp\\");
  std::vector<std::string> names;
  for (int i = 0; i < 20; ++i) {
    const std::string name = fs().CreateTempFile(fs().TempPath(), "FID");
    // rfind from position 0 can match just at the start, so this tests the prefix.
    ASSERT_EQ(name.rfind("C:\\Temp\\FID", 0), 0u) << name;
    EXPECT_TRUE(fs().FileExists(name));
#ifndef _WIN32
    // The mask 077 picks the permission bits of group and others.
    EXPECT_EQ(HostMode(drives_.HostPath(name)) & 077,
              0u);  // only the owner may look
#endif
    names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  // std::unique finds equal neighbours, hence the sort before it; returning end() means there were
  // no duplicates.
  EXPECT_EQ(std::unique(names.begin(), names.end()), names.end());
  // Failure is an empty name, here for a missing folder, an empty folder and a prefix with a
  // character no file name may have.
  EXPECT_EQ(fs().CreateTempFile("C:\\Missing", "FID"), "");
  EXPECT_EQ(fs().CreateTempFile("", "FID"), "");
  EXPECT_EQ(fs().CreateTempFile("C:\\Temp", "F?D"), "");
}

// A temporary file opened as it is made: restore writes each file so.
TEST_F(FileSystemTest, ATemporaryFileOpenedAsItIsMadeIsNewAndWritable) {
  std::string first;
  std::string second;
  std::unique_ptr<FileStream> a = fs().OpenTempFile("C:\\Temp", "~vst", first);
  // Opened while the first stream is still open, so the two must get different names.
  std::unique_ptr<FileStream> b = fs().OpenTempFile("C:\\Temp", "~vst", second);
  ASSERT_TRUE(a != nullptr && b != nullptr);
  EXPECT_EQ(first.rfind("C:\\Temp\\~vst", 0), 0u) << first;
  EXPECT_NE(first, second);
  a->WriteBuffer("abc", 3);
  // Closes the stream, so that the content is complete before it is read and the file is moved.
  a.reset();
  EXPECT_EQ(drives_.ReadFile(first), "abc");
#ifndef _WIN32
  EXPECT_EQ(HostMode(drives_.HostPath(first)) & 077, 0u);  // only the owner may look
#endif
  ASSERT_OK(fs().ReplaceFile(first, "C:\\Temp\\a.db"));
  EXPECT_EQ(drives_.ReadFile("C:\\Temp\\a.db"), "abc");
  EXPECT_FALSE(fs().FileExists(first));

  for (const char* dir : {"C:\\Missing", ""}) {
    // Starts with a value, to show that a failed call clears it.
    std::string none = "stale";
    EXPECT_EQ(fs().OpenTempFile(dir, "~vst", none), nullptr) << dir;
    EXPECT_EQ(none, "");
  }
}

// Where a file system makes and opens the file in two steps, a file that is
// made but cannot be opened does not stay.
TEST_F(FileSystemTest, ATemporaryFileThatCannotBeOpenedIsRemovedAgain) {
  // Wraps the real file system and lets calls through unless a rule makes them fail.
  platform::testing::FaultyFileSystem faulty(fs());
  // The first creation makes the file, the second (its opening) fails.
  faulty.AddRule(platform::testing::FaultRule::Fail({platform::testing::FsOp::kCreate}).From(2));
  std::string path = "stale";
  EXPECT_THROW(faulty.OpenTempFile("C:\\Temp", "~vst", path), EFCreateError);
  EXPECT_EQ(path, "");
  // Asked of the real file system, so the rule cannot affect the answer.
  EXPECT_TRUE(fs().FindFiles("C:\\Temp\\~vst*", kFaAnyFile).empty());
}

TEST_F(FileSystemTest, FileAgeIsTheLastWriteTime) {
  // An even second, which a FAT time holds exactly.
  const int32_t date = MakeFatTime(1999, 12, 31, 23, 59, 58);
  drives_.WriteFile("C:\\old.db", "x", date);
  EXPECT_EQ(fs().FileAge("c:\\OLD.DB"), date);
  EXPECT_EQ(fs().FileAge("C:\\missing.db"), -1);
  // A directory has no age here; it answers -1 as a missing file does.
  EXPECT_EQ(fs().FileAge("C:\\Temp"), -1);
}

#ifndef _WIN32
// What only a POSIX host shows: drives mapped by the settings, host names
// the code page cannot spell or that differ only in case, mode bits and
// symbolic links made on the host.

TEST_F(FileSystemTest, UnmappedAndMissingDrivesDoNotExist) {
  EXPECT_FALSE(fs().DirectoryExists("Z:\\"));
  EXPECT_FALSE(fs().FileExists("Z:\\etc\\passwd"));
  EXPECT_EQ(fs().GetAttributes("Q:\\"), -1);
  // The exception follows the mode: kCreate gives EFCreateError, kRead and kWrite give
  // EFOpenError.
  EXPECT_THROW(fs().Open("Q:\\x", OpenMode::kCreate), EFCreateError);
  EXPECT_EQ(fs().CreateDir("Q:\\x").code(), kErrorPathNotFound);
  EXPECT_EQ(fs().ForceDirectories("Q:\\x\\y").code(), kErrorPathNotFound);
  EXPECT_TRUE(fs().FindFiles("Q:\\*.*", kFaAnyFile).empty());

  // A mapped folder that is missing (an unmounted medium) is a drive that
  // is not ready; nothing is created for it.
  Settings settings = drives_.settings();
  // The folder is named in the settings but not made.
  settings.drives['B'] = drives_.Root() + "/no-medium";
  HostOptions options;
  options.state_dir = drives_.Root() + "/state";
  // A second file system over the same root, as the changed drive map applies to this one alone.
  auto other = NewHostFileSystem(settings, options);
  EXPECT_FALSE(other->DirectoryExists("B:\\"));
  EXPECT_FALSE(other->ForceDirectories("B:\\x").ok());
  EXPECT_FALSE(std::filesystem::exists(drives_.Root() + "/no-medium"));
}

TEST_F(FileSystemTest, NamesWindowsCannotHaveAreInvalid) {
  // POSIX allows these names, so the files do exist; the refusals below come from the rules for
  // names, not from a missing file.
  WriteHost(C("/a?.db"), "q");
  WriteHost(C("/a*.db"), "s");
  for (const char* name :
       {"C:\\a?.db", "C:\\a*.db", "C:\\a<b", "C:\\a|b", "C:\\a\"b", "C:\\x:y", "C:\\a\x01"}) {
    EXPECT_FALSE(fs().FileExists(name)) << name;
    EXPECT_THROW(fs().Open(name, OpenMode::kRead), EFOpenError) << name;
    EXPECT_THROW(fs().Open(name, OpenMode::kCreate), EFCreateError) << name;
    EXPECT_EQ(fs().CreateDir(name).code(), kErrorInvalidName) << name;
  }
}

TEST_F(FileSystemTest, AHostNameTheCodePageCannotWriteCannotBeOpened) {
  WriteHost(C("/\xE6\x97\xA5\xE6\x9C\xAC.db"), "x");  // 日本.db
  const std::vector<SearchRec> found = fs().FindFiles("C:\\*.db", kFaAnyFile);
  ASSERT_EQ(found.size(), 1u);
  // Each of the two characters takes three bytes in UTF-8 but shows as one '?'.
  EXPECT_EQ(found[0].Name, "??.db");
  // The name a search reports cannot be used to open the file, since '?' is not valid in a path.
  EXPECT_FALSE(fs().FileExists("C:\\??.db"));
  try {
    fs().Open("C:\\??.db", OpenMode::kRead);
    ADD_FAILURE() << "opened";
  } catch (const EFOpenError& e) {
    EXPECT_STREQ(e.what(), "Cannot open file C:\\??.db");
  }
  // Nothing may be created under another spelling either.
  EXPECT_THROW(fs().Open("C:\\??.db", OpenMode::kCreate), EFCreateError);
  EXPECT_EQ(HostNames(C()).size(), 2u);  // the file and Temp
}

TEST_F(FileSystemTest, SlovakLettersMatchWithoutRegardToCase) {
  WriteHost(C("/\xC4\x8C\xC3\x8D\xC5\xA0LO.DB"), "x");    // ČÍŠLO.DB
  EXPECT_TRUE(fs().FileExists("C:\\\xE8\xED\x9Alo.db"));  // číšlo.db in 1250
  // Case is ignored but accents are not: C and Č are different letters.
  EXPECT_FALSE(fs().FileExists("C:\\CISLO.DB"));
}

TEST_F(FileSystemTest, AnExactSpellingWinsOverOtherCases) {
  WriteHost(C("/x.db"), "lower");
  WriteHost(C("/X.DB"), "upper");
  // Both files match either name without regard to case, so the exact spelling has to decide.
  EXPECT_EQ(drives_.ReadFile("C:\\x.db"), "lower");
  EXPECT_EQ(drives_.ReadFile("C:\\X.DB"), "upper");
  // Without an exact match the first in search order is taken.
  EXPECT_EQ(drives_.ReadFile("C:\\X.db"), "upper");
}

TEST_F(FileSystemTest, ReadOnlyFilesAreProtectedEvenForRoot) {
  drives_.WriteFile("C:\\R.DB", "keep");
  drives_.WriteFile("C:\\other.db", "other");
  ASSERT_OK(fs().SetAttributes("c:\\r.db", kFaReadOnly | kFaArchive));
  // All three write bits are cleared, not just the owner's.
  EXPECT_EQ(HostMode(C("/R.DB")) & (S_IWUSR | S_IWGRP | S_IWOTH), 0u);
  EXPECT_EQ(fs().GetAttributes("C:\\R.DB") & kFaReadOnly, kFaReadOnly);

  // POSIX lets a file be deleted or renamed by the rights on its folder, and root passes the mode
  // bits, so the file system has to check the attribute itself.
  EXPECT_EQ(fs().DeleteFile("C:\\R.DB").code(), kErrorAccessDenied);
  EXPECT_EQ(fs().RenameFile("C:\\R.DB", "C:\\S.DB").code(), kErrorAccessDenied);
  EXPECT_EQ(fs().ReplaceFile("C:\\other.db", "C:\\R.DB").code(), kErrorAccessDenied);
  EXPECT_EQ(fs().ReplaceFile("C:\\R.DB", "C:\\T.DB").code(), kErrorAccessDenied);
  EXPECT_THROW(fs().Open("C:\\R.DB", OpenMode::kCreate), EFCreateError);
  EXPECT_THROW(fs().Open("C:\\r.db", OpenMode::kWrite), EFOpenError);
  EXPECT_EQ(drives_.ReadFile("C:\\R.DB"), "keep");
  // None of the refused calls left anything behind: no S.DB or T.DB, and other.db is still there.
  EXPECT_EQ(HostNames(C()), (Names{"R.DB", "Temp", "other.db"}));

  // Setting attributes without kFaReadOnly gives the owner's write bit back.
  ASSERT_OK(fs().SetAttributes("C:\\R.DB", kFaArchive));
  EXPECT_NE(HostMode(C("/R.DB")) & S_IWUSR, 0u);
  EXPECT_OK(fs().DeleteFile("C:\\R.DB"));
  EXPECT_FALSE(fs().FileExists("C:\\R.DB"));
}

// Links inside a drive that point elsewhere: deleting one removes the link,
// and no removal reaches what it points to.
TEST_F(FileSystemTest, LinksAreRemovedThemselvesNeverWhatTheyPointTo) {
  drives_.WriteFile("C:\\Elsewhere\\F.DB", "target file");
  drives_.WriteFile("C:\\Elsewhere\\RO.DB", "read-only target");
  drives_.WriteFile("C:\\Elsewhere\\Dir\\IN.DB", "inside the target directory");
  ASSERT_OK(fs().SetAttributes("C:\\Elsewhere\\RO.DB", kFaReadOnly));
  // The folder and its links are made on the host, with targets that are a file, a read-only file,
  // a directory and nothing.
  std::filesystem::create_directories(C("/A"));
  const struct {
    const char* link;
    const char* target;  // host path below drive C:'s folder
  } kLinks[] = {
      {"FILE.LNK", "/Elsewhere/F.DB"},
      {"RO.LNK", "/Elsewhere/RO.DB"},
      {"DIR.LNK", "/Elsewhere/Dir"},
      {"GONE.LNK", "/Elsewhere/missing"},
  };
  for (const auto& l : kLinks) {
    std::filesystem::create_symlink(C(l.target), C("/A/") + l.link);
  }
  // Even a link to a directory counts as no directory here; DeleteFile is the call that removes
  // it.
  EXPECT_EQ(fs().RemoveDir("C:\\A\\DIR.LNK").code(), kErrorDirectory);
  EXPECT_TRUE(std::filesystem::is_symlink(C("/A/DIR.LNK")));
  for (const auto& l : kLinks) {
    SCOPED_TRACE(l.link);
    // The read-only target does not protect its link, and a link that leads nowhere can still be
    // deleted.
    EXPECT_OK(fs().DeleteFile(std::string("C:\\A\\") + l.link));
  }
  EXPECT_TRUE(HostNames(C("/A")).empty());
  EXPECT_EQ(ReadHost(C("/Elsewhere/F.DB")), "target file");
  EXPECT_EQ(ReadHost(C("/Elsewhere/RO.DB")), "read-only target");
  EXPECT_EQ(ReadHost(C("/Elsewhere/Dir/IN.DB")), "inside the target directory");
}

TEST_F(FileSystemTest, TempPathFollowsTheDriveMap) {
  Settings settings = drives_.settings();
  HostOptions options;
  options.state_dir = drives_.Root() + "/state";
  options.temp_dir = drives_.Root() + "/drive_a/tmp";
  // The host folder lies inside the folder of A:, so it is translated to a path on that drive.
  EXPECT_EQ(NewHostFileSystem(settings, options)->TempPath(), "A:\\tmp\\");
  options.temp_dir = "/var/tmp";
  // No mapped drive contains /var/tmp, so there is no path to give until Z: is mapped to the
  // host's root below.
  EXPECT_EQ(NewHostFileSystem(settings, options)->TempPath(), "");
  settings.drives['Z'] = "/";
  EXPECT_EQ(NewHostFileSystem(settings, options)->TempPath(), "Z:\\var\\tmp\\");
}
#endif  // _WIN32

}  // namespace
