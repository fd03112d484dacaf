/*
 * Checks the process-wide default services and the building of a host file system from settings.
 * The tests change state shared by the whole process, the defaults and XDG_DATA_HOME, and put it
 * back before they end.
 */
#include "platform/services.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/scripted_message_boxes.h"
#include "tests/support/test_drives.h"

namespace {

using namespace platform;

TEST(ServicesTest, SetServicesAreReturnedAndMissingOnesAreMadeOnce) {
  // This has to be a copy: DefaultServices returns a reference, and the calls below change what it
  // refers to.
  const Services saved = DefaultServices();
  test_support::TestDrives drives;
  SetDefaultServices({&drives.fs(), nullptr, nullptr});
  Services& services = DefaultServices();
  EXPECT_EQ(services.fs, &drives.fs());
  ASSERT_NE(services.boxes, nullptr);
  ASSERT_NE(services.loop, nullptr);
  MessageBoxes* boxes = services.boxes;
  EXPECT_EQ(DefaultServices().boxes, boxes);
  services.loop->ProcessMessages();

  SetDefaultServices(drives.services());
  EXPECT_EQ(DefaultServices().boxes, &drives.boxes());
  // The defaults still point into drives, which is destroyed when the test returns.
  SetDefaultServices(saved);
}

TEST(ServicesTest, TheHostFileSystemStartsWhereTheProcessIs) {
  test_support::TestDrives drives;
  Settings settings = drives.settings();
  HostOptions options;
  options.state_dir = drives.Root() + "/state";
  EXPECT_EQ(NewHostFileSystem(settings, options)->GetCurrentDir(), "C:\\");
  // With the working directory as the root of W:, the file system starts at that drive's root
  // instead of C:\.
  settings.drives['W'] = std::filesystem::current_path().string();
  EXPECT_EQ(NewHostFileSystem(settings, options)->GetCurrentDir(), "W:\\");
}

TEST(ServicesTest, DefaultDriveFoldersAreMadeOnFirstUse) {
  test_support::TestDrives drives;
  const char* saved = std::getenv("XDG_DATA_HOME");
  // Copied before setenv, which may invalidate the pointer getenv returned.
  const std::string saved_value = saved == nullptr ? "" : saved;
  // Set before Settings::Defaults, which derives the folders of A: and C: from it.
  setenv("XDG_DATA_HOME", (drives.Root() + "/data").c_str(), 1);
  const Settings settings = Settings::Defaults();
  HostOptions options;
  options.state_dir = drives.Root() + "/state";
  auto fs = NewHostFileSystem(settings, options);
  // An unset variable is not the same as an empty one, so each is restored in its own way.
  if (saved == nullptr) {
    unsetenv("XDG_DATA_HOME");
  } else {
    setenv("XDG_DATA_HOME", saved_value.c_str(), 1);
  }
  EXPECT_TRUE(std::filesystem::is_directory(drives.Root() + "/data/vastor-backup/drive_c"));
  EXPECT_TRUE(std::filesystem::is_directory(drives.Root() + "/data/vastor-backup/drive_a"));
  EXPECT_TRUE(fs->DirectoryExists("C:\\"));
  EXPECT_TRUE(fs->DirectoryExists("A:\\"));
  EXPECT_TRUE(fs->DirectoryExists("Z:\\"));
}

}  // namespace
