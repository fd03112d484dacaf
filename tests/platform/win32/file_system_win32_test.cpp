// What only the Windows layer shows: names on disk in UTF-16, names the code
// page cannot spell, read-only files as the system keeps them, and drive
// paths that are the machine's own paths.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>

#include "platform/errors.h"
#include "platform/file_system.h"
#include "platform/services.h"
#include "tests/support/status_assertions.h"
#include "tests/support/test_drives.h"

namespace {

using namespace platform;
namespace fs = std::filesystem;

class FileSystemWin32Test : public ::testing::Test {
 protected:
  // The drive C: of the tests as the system spells it.
  fs::path C() const { return fs::path(drives_.Root()) / "drive_c"; }
  // The method shares its name with the namespace alias. fs::path still finds the alias, since a
  // name before :: is looked up only among namespaces and types.
  FileSystem& fs() { return drives_.fs(); }

  test_support::TestDrives drives_;
};

TEST_F(FileSystemWin32Test, NamesOnDiskAreUtf16) {
  // The literal is split after \xC8 because the a that follows is itself a hex digit and would
  // lengthen the escape.
  drives_.WriteFile(
      "C:\\Data\\\xC8"
      "as.db",
      "x");  // Čas.db in 1250
  EXPECT_TRUE(fs::exists(C() / L"Data" / L"\u010Cas.db"));
  std::ofstream(C() / L"Data" / L"\u010C\u00CD\u0160LO.DB") << "y";  // ČÍŠLO.DB
  // Case is matched beyond ASCII: bytes E8 ED 9A must find the C8 CD 8A that the upper-case name
  // has in 1250.
  EXPECT_TRUE(fs().FileExists("C:\\data\\\xE8\xED\x9Alo.db"));       // číšlo.db
  const std::vector<SearchRec> found = fs().FindFiles("C:\\Data\\*.db", kFaAnyFile);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].Name,
            "\xC8"
            "as.db");
  EXPECT_EQ(found[1].Name, "\xC8\xCD\x8ALO.DB");
  // Name holds one code-page byte for each letter, HostName the UTF-8 of the same name: Č is C8 in
  // the one and C4 8C in the other.
  EXPECT_EQ(found[1].HostName, "\xC4\x8C\xC3\x8D\xC5\xA0LO.DB");
}

TEST_F(FileSystemWin32Test, AHostNameTheCodePageCannotSpellCannotBeOpened) {
  std::ofstream(C() / L"\u65E5\u672C.db") << "x";  // 日本.db
  const std::vector<SearchRec> found = fs().FindFiles("C:\\*.db", kFaAnyFile);
  ASSERT_EQ(found.size(), 1u);
  // Each of the two characters without a byte in 1250 turns into a question mark, so this name can
  // be shown but does not lead back to the file.
  EXPECT_EQ(found[0].Name, "??.db");
  EXPECT_EQ(found[0].HostName, "\xE6\x97\xA5\xE6\x9C\xAC.db");
  // The question marks must not act as wildcards either, or the name would match the file it was
  // made from.
  EXPECT_FALSE(fs().FileExists("C:\\??.db"));
  try {
    fs().Open("C:\\??.db", OpenMode::kRead);
    ADD_FAILURE() << "opened";
  } catch (const EFOpenError& e) {
    EXPECT_STREQ(e.what(), "Cannot open file C:\\??.db");
  }
  EXPECT_THROW(fs().Open("C:\\??.db", OpenMode::kCreate), EFCreateError);
  // Counts entries of every kind, folders too, so a file left by the refused create would show
  // here. Anything more that the fixture puts in the root changes the number.
  EXPECT_EQ(std::distance(fs::directory_iterator(C()), fs::directory_iterator()), 2);
}

TEST_F(FileSystemWin32Test, ReadOnlyFilesAreProtected) {
  drives_.WriteFile("C:\\R.DB", "keep");
  drives_.WriteFile("C:\\other.db", "other");
  ASSERT_OK(fs().SetAttributes("c:\\r.db", kFaReadOnly));
  EXPECT_NE(GetFileAttributesW((C() / L"R.DB").c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
  EXPECT_EQ(fs().DeleteFile("C:\\R.DB").code(), kErrorAccessDenied);
  EXPECT_EQ(fs().RenameFile("C:\\R.DB", "C:\\S.DB").code(), kErrorAccessDenied);
  // The attribute protects a file on both sides of a replacement: here as the target, in the next
  // check as the source.
  EXPECT_EQ(fs().ReplaceFile("C:\\other.db", "C:\\R.DB").code(), kErrorAccessDenied);
  EXPECT_EQ(fs().ReplaceFile("C:\\R.DB", "C:\\T.DB").code(), kErrorAccessDenied);
  EXPECT_THROW(fs().Open("C:\\R.DB", OpenMode::kCreate), EFCreateError);
  // The mode decides the exception: kCreate fails with EFCreateError, kWrite with EFOpenError.
  EXPECT_THROW(fs().Open("C:\\r.db", OpenMode::kWrite), EFOpenError);
  EXPECT_EQ(drives_.ReadFile("C:\\R.DB"), "keep");
  // The deletion refused above succeeds only once the attribute is cleared, which shows that
  // nothing else held it back.
  ASSERT_OK(fs().SetAttributes("C:\\R.DB", 0));
  EXPECT_EQ(GetFileAttributesW((C() / L"R.DB").c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
  EXPECT_OK(fs().DeleteFile("C:\\R.DB"));
}

TEST_F(FileSystemWin32Test, HostPathsAreDrivePaths) {
  Settings settings = drives_.settings();
  const struct {
    const char* host;  // UTF-8
    const char* drive;
  } cases[] = {
      {"T:\\Data\\A.DB", "T:\\Data\\A.DB"},
      {"t:/data/../x.db", "t:\\x.db"},
      {"T:\\Data\\", "T:\\Data"},
      {"T:\\", "T:\\"},
      {"T:\\\xC4\x8C"
       "as.db",
       "T:\\\xC8"
       "as.db"},                    // Čas.db
      {"T:\\\xE6\x97\xA5.db", ""},  // no byte for it in 1250
      {"\\\\server\\share\\x.db", ""},
  };
  // Slashes and dot-dot are resolved and a trailing backslash goes, except after a root, while the
  // drive letter keeps its case: t:/data/../x.db gives t:\x.db. A path with no drive spelling
  // gives an empty string.
  for (const auto& c : cases) {
    EXPECT_EQ(HostToDrivePath(settings, c.host), c.drive) << c.host;
  }
  // The same name that converted under 1250 has no spelling here, as 1252 lacks Č.
  settings.code_page = 1252;
  EXPECT_EQ(HostToDrivePath(settings,
                            "T:\\\xC4\x8C"
                            "as.db"),
            "");
  wchar_t saved[MAX_PATH];
  ASSERT_GT(GetCurrentDirectoryW(MAX_PATH, saved), 0u);
  // Made on the tests' C:, the folder must be there as T:\Data for the process to enter it in the
  // next step.
  ASSERT_OK(fs().ForceDirectories("C:\\Data\\Sub"));
  ASSERT_TRUE(SetCurrentDirectoryW(L"T:\\Data"));
  const std::string relative = HostToDrivePath(settings, "Sub\\x.db");
  // A new file system starts where the process is.
  const std::string current = NewHostFileSystem(settings)->GetCurrentDir();
  // Put back before the answers are checked: the current directory belongs to the whole process,
  // and Windows does not remove a folder while it is a process's current one.
  SetCurrentDirectoryW(saved);
  EXPECT_EQ(relative, "T:\\Data\\Sub\\x.db");
  EXPECT_EQ(current, "T:\\Data");
}

TEST_F(FileSystemWin32Test, TheTemporaryDirectoryIsTheSystems) {
  wchar_t buffer[MAX_PATH + 1];
  const DWORD n = GetTempPathW(MAX_PATH + 1, buffer);
  ASSERT_GT(n, 0u);
  auto host = NewHostFileSystem(drives_.settings());
  EXPECT_EQ(fs::path(host->TempPath()), fs::path(std::wstring(buffer, n)));
  // The call creates the file as well as naming it, and this is the user's real temporary folder,
  // so the test has to delete it itself.
  const std::string name = host->CreateTempFile(host->TempPath(), "FID");
  ASSERT_FALSE(name.empty());
  EXPECT_TRUE(host->FileExists(name));
  EXPECT_OK(host->DeleteFile(name));
}

}  // namespace
