// Attributes on Windows are the file system's own: what the layer sets the
// system shows, and what another program sets the layer reads. (Wine keeps
// no archive attribute of its own: it reports it on every file.)
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>

#include "platform/file_system.h"
#include "tests/support/status_assertions.h"
#include "tests/support/test_drives.h"

namespace {

using namespace platform;
namespace fs = std::filesystem;

constexpr DWORD kShown = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

class AttributesWin32Test : public ::testing::Test {
 protected:
  DWORD Host(const char* name) {
    return GetFileAttributesW((fs::path(drives_.Root()) / "drive_c" / name).c_str());
  }
  FileSystem& fs() { return drives_.fs(); }

  test_support::TestDrives drives_;
};

TEST_F(AttributesWin32Test, WhatTheLayerSetsTheSystemShows) {
  drives_.WriteFile("C:\\a.db", "a");
  ASSERT_OK(fs().CreateDir("C:\\Dir"));
  const int cases[] = {kFaHidden, kFaSysFile, kFaReadOnly | kFaHidden, kFaHidden | kFaSysFile, 0};
  for (const int bits : cases) {
    ASSERT_OK(fs().SetAttributes("C:\\a.db", bits)) << bits;
    EXPECT_EQ(Host("a.db") & kShown, static_cast<DWORD>(bits)) << bits;
    EXPECT_EQ(fs().GetAttributes("C:\\a.db") & ~kFaArchive, bits) << bits;
    EXPECT_EQ((fs().GetAttributes("C:\\a.db") & kFaArchive) != 0,
              (Host("a.db") & FILE_ATTRIBUTE_ARCHIVE) != 0);
  }
  // A directory takes hidden and system, never read-only.
  ASSERT_OK(fs().SetAttributes("C:\\Dir", kFaHidden | kFaReadOnly | kFaDirectory));
  EXPECT_EQ(Host("Dir") & (kShown | FILE_ATTRIBUTE_DIRECTORY),
            static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DIRECTORY));
  EXPECT_EQ(fs().GetAttributes("C:\\Dir") & ~kFaArchive, kFaHidden | kFaDirectory);
  EXPECT_EQ(fs().GetAttributes("C:\\missing.db"), -1);
  EXPECT_EQ(fs().SetAttributes("C:\\missing.db", kFaHidden).code(), kErrorFileNotFound);
  EXPECT_EQ(fs().SetAttributes("C:\\no\\missing.db", kFaHidden).code(), kErrorPathNotFound);
}

TEST_F(AttributesWin32Test, WhatAnotherProgramSetsTheLayerReads) {
  drives_.WriteFile("C:\\s.db", "s");
  ASSERT_TRUE(SetFileAttributesW((fs::path(drives_.Root()) / "drive_c" / "s.db").c_str(),
                                 FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_HIDDEN));
  EXPECT_EQ(fs().GetAttributes("C:\\s.db") & ~kFaArchive, kFaHidden | kFaSysFile);
  const std::vector<SearchRec> plain = fs().FindFiles("C:\\*.db", 0);
  EXPECT_TRUE(plain.empty());
  EXPECT_EQ(fs().FindFiles("C:\\*.db", kFaHidden | kFaSysFile).size(), 1u);
  // A hidden file is rewritten in place, as a restore writes it.
  fs().Open("C:\\s.db", OpenMode::kCreate)->WriteBuffer("new", 3);
  EXPECT_EQ(drives_.ReadFile("C:\\s.db"), "new");
}

}  // namespace
