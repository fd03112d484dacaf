/*
 * Checks that files written through the drives a test gets land at the expected host paths, read
 * back whatever the case of the name, and vanish with the object that owns them.
 */
#include "tests/support/test_drives.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/fat_time.h"

namespace {

using platform::kFaAnyFile;
using test_support::TestDrives;

std::string ReadHost(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST(TestDrivesTest, WritesThroughTheLayerAndReadsBack) {
  std::string root;
  {
    TestDrives drives;
    root = drives.Root();
    const int32_t date = platform::MakeFatTime(2001, 2, 3, 4, 5, 6);
    drives.WriteFile("C:\\Data\\A.DB", "table", date);
    EXPECT_EQ(ReadHost(drives.Root() + "/drive_c/Data/A.DB"), "table");
    EXPECT_EQ(drives.HostPath("C:\\Data\\A.DB"), drives.Root() + "/drive_c/Data/A.DB");
    EXPECT_EQ(drives.ReadFile("c:\\data\\a.db"), "table");
    EXPECT_TRUE(drives.Exists("C:\\DATA"));
    EXPECT_FALSE(drives.Exists("C:\\Data\\B.DB"));
    EXPECT_EQ(drives.fs().FileAge("C:\\Data\\A.DB"), date);
    EXPECT_EQ(drives.fs().GetCurrentDir(), "C:\\");
    EXPECT_FALSE(drives.fs().DirectoryExists("Z:\\"));
    EXPECT_TRUE(drives.fs().DirectoryExists("A:\\"));
    EXPECT_EQ(drives.services().fs, &drives.fs());
    EXPECT_EQ(drives.services().boxes, &drives.boxes());
    ASSERT_EQ(drives.fs().FindFiles("C:\\Data\\*.*", kFaAnyFile).size(), 1u);
  }
  // The root was copied out of the inner scope because the object is destroyed by now, and its
  // whole directory must have gone with it.
  EXPECT_FALSE(std::filesystem::exists(root));
}

TEST(TestDrivesTest, HostPathConvertsTheCodePage) {
  TestDrives drives;
  // Byte C8 is Č in code page 1250 and takes two bytes in the UTF-8 host path. The A is written as
  // \x41 because a plain A would be read as one more hex digit of the escape.
  EXPECT_EQ(drives.HostPath("A:\\\xC8\x41S.DB"), drives.Root() + "/drive_a/ČAS.DB");
}

}  // namespace
