// Which drives the erasing of a diskette refuses, now that A: may be mapped
// to any folder.
#include "app/wipe_guard.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/code_page.h"
#include "platform/errors.h"
#include "tests/support/test_drives.h"

namespace app_test {
namespace {

// Tests change settings_ and then ask Refusal, which builds a new guard from it each time. The
// members are initialised in the order declared, so root_ can rely on drives_ and the settings on
// root_.
class WipeGuardTest : public ::testing::Test {
 protected:
  WipeGuardTest() : root_(drives_.Root()) {
    // Z: stands for the whole host and so contains A:'s folder as well. The guard must not take
    // that for an overlap, or the first test would be refused.
    settings_.drives = {{'C', root_ + "/drive_c"}, {'A', root_ + "/drive_a"}, {'Z', "/"}};
    settings_.aliases = {{"Data", "C:\\Program Files\\Vastor\\Data"},
                         {"Ciselniky", "C:\\Program Files\\Vastor\\Ciselniky"}};
  }

  // The message of the refusal (UTF-8), or "" when the guard lets A: be erased.
  std::string Refusal() {
    try {
      app::WipeGuard(settings_, root_ + "/home").Check("A:\\");
    } catch (const platform::Exception& error) {
      // The message is in the program's code page, while the expected texts here are UTF-8.
      return platform::CodePage::Current().ToUtf8(error.what());
    }
    return "";
  }

  test_support::TestDrives drives_;
  std::string root_;
  platform::Settings settings_;
};

TEST_F(WipeGuardTest, DriveOfItsOwnFolderMayBeErased) {
  EXPECT_EQ(Refusal(), "");
  // Nothing creates this folder: a drive mapped to a missing folder passes too.
  settings_.drives['A'] = root_ + "/elsewhere/diskette";
  EXPECT_EQ(Refusal(), "");
}

TEST_F(WipeGuardTest, FoldersHoldingOtherDataAreRefused) {
  const struct {
    const char* name;
    std::string folder;
    const char* reason;
  } kCases[] = {
      {"host root", "/", "je koreňový priečinok počítača"},
      {"home folder", root_ + "/home", "je domovský priečinok používateľa"},
      {"home folder spelled otherwise", root_ + "/home/../home/", "je domovský priečinok"},
      {"same folder as C:", root_ + "/drive_c", "sa prekrýva s jednotkou C:"},
      {"inside C:", root_ + "/drive_c/Temp", "sa prekrýva s jednotkou C:"},
      {"inside C: in other case", root_ + "/DRIVE_C/temp", "sa prekrýva s jednotkou C:"},
      {"holding C:", root_, "sa prekrýva s jednotkou C:"},
  };
  // Only A: changes from case to case. The message must name the drive and hold the case's reason,
  // which may be just a part of the sentence.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    settings_.drives['A'] = c.folder;
    const std::string refusal = Refusal();
    EXPECT_NE(refusal.find("Nemôžem mazať jednotku A:"), std::string::npos) << refusal;
    EXPECT_NE(refusal.find(c.reason), std::string::npos) << refusal;
  }
}

TEST_F(WipeGuardTest, AliasDirectoriesAreRefused) {
  const std::string data = root_ + "/srv/vastor/data";
  // Written through Z:, which is mapped to "/", so the alias resolves to the very host folder in
  // data. The loop then tries that folder, one inside it and one above it.
  settings_.aliases["Data"] = "Z:" + data;
  for (const std::string& folder :
       std::vector<std::string>{data, data + "/diskette", root_ + "/srv"}) {
    SCOPED_TRACE(folder);
    settings_.drives['A'] = folder;
    EXPECT_NE(Refusal().find("sa prekrýva s adresárom databázy Data"), std::string::npos)
        << Refusal();
  }
}

TEST_F(WipeGuardTest, LinkToAnotherDrivesFolderIsRefused) {
  // As text, the link's path shares nothing with drive_c beyond the root, so the refusal depends
  // on the link being followed.
  std::filesystem::create_directory_symlink(root_ + "/drive_c", root_ + "/link");
  settings_.drives['A'] = root_ + "/link";
  EXPECT_NE(Refusal().find("sa prekrýva s jednotkou C:"), std::string::npos);
}

TEST_F(WipeGuardTest, PathsWithoutAMappedDriveLetterPass) {
  app::WipeGuard guard(settings_, root_ + "/home");
  // E: is not in the settings and "\" has no drive letter, so there is no host folder to compare.
  EXPECT_NO_THROW(guard.Check("E:\\"));
  EXPECT_NO_THROW(guard.Check("\\"));
}

}  // namespace
}  // namespace app_test
