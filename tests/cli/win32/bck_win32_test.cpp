// bck.exe started as Windows starts a process, on the scratch drives T: and
// U: (the tests' C: and A:): arguments in UTF-16, names in code page 1250
// across volumes and back, and what Windows does not take.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "platform/fat_time.h"
#include "tests/cli/win32/bck_process.h"
#include "tests/support/test_drives.h"

namespace {

using bck_test::BckResult;
using testing::HasSubstr;

constexpr int32_t kDate = 0x2A6F53C0;  // 2001-03-15 10:30:00

class BckWin32Test : public testing::Test {
 protected:
  BckResult Bck(const std::vector<std::string>& args) {
    return bck_test::RunBck(drives_.Root(), args);
  }

  test_support::TestDrives drives_;
};

TEST_F(BckWin32Test, SlovakNamesGoAcrossVolumesAndBack) {
  std::mt19937 random(5);
  std::string noise(150000, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  drives_.WriteFile(
      "C:\\Data\\\xC8"
      "as.db",
      "\xBE\x9A\xE8 table", kDate);  // Čas.db
  drives_.WriteFile("C:\\Data\\Sub\\noise.bin", noise, kDate);
  const BckResult backup = Bck(
      {"backup", "--max-size", "60000", "--file-ids", "--yes", "-q", "U:\\set.bck", "T:\\Data"});
  ASSERT_EQ(backup.status, 0) << backup.err;
  EXPECT_TRUE(drives_.Exists("A:\\set.003"));

  const BckResult test = Bck({"test", "-q", "U:\\set.bck"});
  EXPECT_EQ(test.status, 0) << test.out << test.err;
  EXPECT_THAT(test.out, HasSubstr("intact: "));
  const BckResult list = Bck({"list", "-q", "U:\\set.bck"});
  EXPECT_THAT(list.out, HasSubstr("t:\\data\\\xC4\x8C"
                                  "as.db"));  // UTF-8 on the console

  // The target given in UTF-16 as the user types it.
  const BckResult restore =
      Bck({"restore", "--full-path", "-q", "U:\\set.bck", "T:\\Sp\xC3\xA4\xC5\xA5"});  // Späť
  ASSERT_EQ(restore.status, 0) << restore.err;
  EXPECT_EQ(drives_.ReadFile("C:\\Sp\xE4\x9D\\data\\\xC8"
                             "as.db"),
            "\xBE\x9A\xE8 table");
  EXPECT_EQ(drives_.ReadFile("C:\\Sp\xE4\x9D\\data\\sub\\noise.bin"), noise);
  EXPECT_EQ(drives_.fs().FileAge("C:\\Sp\xE4\x9D\\data\\sub\\noise.bin"), kDate);
}

TEST_F(BckWin32Test, ANameTheCodePageCannotSpellIsLeftOutAndNamed) {
  drives_.WriteFile("C:\\Data\\a.db", "a", kDate);
  std::ofstream(std::filesystem::path(drives_.Root()) / "drive_c" / "Data" / L"\u65E5.db") << "x";
  const BckResult result = Bck({"backup", "-q", "U:\\x.bck", "T:\\Data"});
  // The archive is whole, a file left out of it: 3.
  EXPECT_EQ(result.status, 3);
  EXPECT_THAT(result.err, HasSubstr("\xE6\x97\xA5.db: code page 1250 cannot spell its name"));
  EXPECT_THAT(result.err, HasSubstr("1 file left out; the archive holds the rest"));
  EXPECT_THAT(Bck({"list", "-q", "U:\\x.bck"}).out, HasSubstr("t:\\data\\a.db"));
}

TEST_F(BckWin32Test, UsageErrors) {
  EXPECT_EQ(Bck({}).status, 2);
  const BckResult drive = Bck({"backup", "--drive", "C=D:\\x", "U:\\x.bck", "T:\\Data"});
  EXPECT_EQ(drive.status, 2);
  EXPECT_THAT(drive.err, HasSubstr("not used on Windows"));
  EXPECT_THAT(Bck({"backup", "--help"}).out, testing::Not(HasSubstr("--drive")));
  EXPECT_EQ(Bck({"restore", "U:\\missing.bck"}).status, 1);
}

}  // namespace
