#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <utime.h>

#include <filesystem>
#include <fstream>

#include "platform/file_system.h"
#include "platform/services.h"
#include "tests/platform/host_files.h"
#include "tests/support/status_assertions.h"
#include "tests/support/test_drives.h"

namespace {

using namespace platform;
using namespace platform_test;

std::string Xattr(const std::string& path, const char* name) {
  char buffer[256];
  const ssize_t n = getxattr(path.c_str(), name, buffer, sizeof(buffer));
  return n < 0 ? "" : std::string(buffer, static_cast<size_t>(n));
}

// Runs each test with the attributes in extended attributes and with the
// store that stands in for file systems without them.
class AttributesTest : public ::testing::TestWithParam<bool> {
 protected:
  AttributesTest() { Reopen(); }

  // A new file system on the same drives, as the next run of the program.
  void Reopen() {
    HostOptions options;
    options.use_xattrs = GetParam();
    options.state_dir = drives_.Root() + "/state";
    options.temp_dir = drives_.Root() + "/drive_c/Temp";
    fs_ = NewHostFileSystem(drives_.settings(), options);
  }

  std::string Host(const std::string& drive_path) { return drives_.HostPath(drive_path); }

  test_support::TestDrives drives_;
  std::unique_ptr<FileSystem> fs_;
};

TEST_P(AttributesTest, ANewFileHasTheArchiveAttribute) {
  fs_->Open("C:\\new.db", OpenMode::kCreate);
  EXPECT_EQ(fs_->GetAttributes("C:\\new.db"), kFaArchive);
  WriteHost(Host("C:\\host.db"), "made by another program");
  EXPECT_EQ(fs_->GetAttributes("C:\\host.db"), kFaArchive);
  EXPECT_EQ(fs_->GetAttributes("C:\\missing.db"), -1);
  EXPECT_EQ(fs_->GetAttributes("C:\\Temp"), kFaDirectory);
}

TEST_P(AttributesTest, AClearedArchiveAttributeStaysClearUntilTheFileChanges) {
  WriteHost(Host("C:\\a.db"), "first");
  ASSERT_OK(fs_->SetAttributes("C:\\a.db", 0));
  EXPECT_EQ(fs_->GetAttributes("C:\\a.db"), 0);
  fs_->Open("C:\\a.db", OpenMode::kRead)->Size();
  Reopen();
  EXPECT_EQ(fs_->GetAttributes("C:\\a.db"), 0);

  // Another program appends to the file.
  std::ofstream(Host("C:\\a.db"), std::ios::app) << " and more";
  EXPECT_EQ(fs_->GetAttributes("C:\\a.db"), kFaArchive);

  ASSERT_OK(fs_->SetAttributes("C:\\a.db", 0));
  // Same size, new time: rewritten in place by another program.
  struct timespec later[2] = {{0, UTIME_OMIT}, {1700000000, 5}};
  ASSERT_EQ(utimensat(AT_FDCWD, Host("C:\\a.db").c_str(), later, 0), 0);
  EXPECT_EQ(fs_->GetAttributes("C:\\a.db"), kFaArchive);
}

TEST_P(AttributesTest, WritingThroughTheLayerSetsTheArchiveAttribute) {
  WriteHost(Host("C:\\a.db"), "12345");
  for (const OpenMode mode : {OpenMode::kWrite, OpenMode::kCreate}) {
    ASSERT_OK(fs_->SetAttributes("C:\\a.db", 0));
    fs_->Open("C:\\a.db", mode)->WriteBuffer("x", 1);
    EXPECT_EQ(fs_->GetAttributes("C:\\a.db"), kFaArchive);
  }
}

TEST_P(AttributesTest, HiddenAndSystemPersist) {
  WriteHost(Host("C:\\Data\\h.db"), "h");
  ASSERT_OK(fs_->SetAttributes("C:\\Data\\h.db", kFaHidden | kFaSysFile));
  ASSERT_OK(fs_->SetAttributes("C:\\Data", kFaHidden | kFaDirectory));
  Reopen();
  EXPECT_EQ(fs_->GetAttributes("C:\\Data\\h.db"), kFaHidden | kFaSysFile);
  EXPECT_EQ(fs_->GetAttributes("C:\\Data"), kFaHidden | kFaDirectory);
  // They follow the file through a rename of it and of its directory.
  ASSERT_OK(fs_->RenameFile("C:\\Data\\h.db", "C:\\Data\\g.db"));
  ASSERT_OK(fs_->RenameFile("C:\\Data", "C:\\Moved"));
  Reopen();
  EXPECT_EQ(fs_->GetAttributes("C:\\Moved\\g.db"), kFaHidden | kFaSysFile);
  EXPECT_EQ(fs_->GetAttributes("C:\\Moved"), kFaHidden | kFaDirectory);
  ASSERT_OK(fs_->SetAttributes("C:\\Moved\\g.db", kFaArchive));
  EXPECT_EQ(fs_->GetAttributes("C:\\Moved\\g.db"), kFaArchive);
}

TEST_P(AttributesTest, AReadOnlyFileTakesTheOtherAttributesAndStaysReadOnly) {
  WriteHost(Host("C:\\r.db"), "r");
  ASSERT_OK(fs_->SetAttributes("C:\\r.db", kFaReadOnly | kFaArchive));
  ASSERT_OK(fs_->SetAttributes("C:\\r.db", kFaReadOnly | kFaHidden));
  EXPECT_EQ(fs_->GetAttributes("C:\\r.db"), kFaReadOnly | kFaHidden);
  EXPECT_EQ(HostMode(Host("C:\\r.db")) & (S_IWUSR | S_IWGRP | S_IWOTH), 0u);
}

TEST_P(AttributesTest, AFileMadeLaterUnderTheSameNameStartsAfresh) {
  WriteHost(Host("C:\\x.db"), "old");
  ASSERT_OK(fs_->SetAttributes("C:\\x.db", kFaHidden));
  std::filesystem::remove(Host("C:\\x.db"));
  WriteHost(Host("C:\\x.db"), "new");
  EXPECT_EQ(fs_->GetAttributes("C:\\x.db"), kFaArchive);
}

TEST_P(AttributesTest, SettingAttributesOfAMissingFileFails) {
  EXPECT_EQ(fs_->SetAttributes("C:\\missing.db", kFaHidden).code(), kErrorFileNotFound);
  EXPECT_EQ(fs_->SetAttributes("C:\\no\\missing.db", kFaHidden).code(), kErrorPathNotFound);
}

TEST_P(AttributesTest, TheStoreIsWhereItBelongs) {
  WriteHost(Host("C:\\a.db"), "a");
  ASSERT_OK(fs_->SetAttributes("C:\\a.db", kFaHidden | kFaArchive));
  const bool in_state_folder = std::filesystem::exists(drives_.Root() + "/state/dosattrib.log");
  if (GetParam()) {
    // The convention of Samba and Wine: "0x%x" of the bits.
    EXPECT_EQ(Xattr(Host("C:\\a.db"), "user.DOSATTRIB"), "0x22");
    EXPECT_FALSE(in_state_folder);
  } else {
    EXPECT_EQ(Xattr(Host("C:\\a.db"), "user.DOSATTRIB"), "");
    EXPECT_TRUE(in_state_folder);
  }
  // Never as a file on a drive, where a backup would pick it up.
  EXPECT_EQ(HostNames(drives_.Root() + "/drive_c"), (std::vector<std::string>{"Temp", "a.db"}));
}

INSTANTIATE_TEST_SUITE_P(Stores, AttributesTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Xattr" : "StateFile"; });

TEST(DosAttribTest, ValuesWrittenByOtherProgramsAreRead) {
  test_support::TestDrives drives;
  const std::string path = drives.HostPath("C:\\s.db");
  WriteHost(path, "s");
  ASSERT_EQ(setxattr(path.c_str(), "user.DOSATTRIB", "0x6", 3, 0), 0);
  EXPECT_EQ(drives.fs().GetAttributes("C:\\s.db"), kFaHidden | kFaSysFile);
  // Samba may follow the text with a NUL and a binary blob.
  ASSERT_EQ(setxattr(path.c_str(), "user.DOSATTRIB", "0x22\0\x03\x00", 7, 0), 0);
  EXPECT_EQ(drives.fs().GetAttributes("C:\\s.db"), kFaHidden | kFaArchive);
  // A value that another program cleared is not judged by an old stamp of ours.
  ASSERT_OK(drives.fs().SetAttributes("C:\\s.db", 0));
  std::ofstream(path, std::ios::app) << "changed";
  ASSERT_EQ(setxattr(path.c_str(), "user.DOSATTRIB", "0x2", 3, 0), 0);
  EXPECT_EQ(drives.fs().GetAttributes("C:\\s.db"), kFaHidden);
}

}  // namespace

namespace {

std::unique_ptr<platform::FileSystem> StateFileOnly(const test_support::TestDrives& drives) {
  platform::HostOptions options;
  options.use_xattrs = false;
  options.state_dir = drives.Root() + "/state";
  return platform::NewHostFileSystem(drives.settings(), options);
}

TEST(StateFileStoreTest, TwoProgramsShareTheStore) {
  test_support::TestDrives drives;
  auto first = StateFileOnly(drives);
  auto second = StateFileOnly(drives);
  drives.WriteFile("C:\\a.db", "a");
  ASSERT_OK(first->SetAttributes("C:\\a.db", platform::kFaHidden));
  EXPECT_EQ(second->GetAttributes("C:\\a.db"), platform::kFaHidden);
  ASSERT_OK(second->RenameFile("C:\\a.db", "C:\\b.db"));
  EXPECT_EQ(first->GetAttributes("C:\\b.db"), platform::kFaHidden);
  ASSERT_OK(first->DeleteFile("C:\\b.db"));
  drives.WriteFile("C:\\b.db", "new");
  EXPECT_EQ(second->GetAttributes("C:\\b.db"), platform::kFaArchive);
}

TEST(StateFileStoreTest, TheLogIsCompactedAndKeepsItsRecords) {
  test_support::TestDrives drives;
  auto fs = StateFileOnly(drives);
  drives.WriteFile("C:\\keep.db", "k");
  ASSERT_OK(fs->SetAttributes("C:\\keep.db", platform::kFaSysFile));
  drives.WriteFile("C:\\flip.db", "f");
  for (int i = 0; i < 600; ++i) {
    ASSERT_OK(fs->SetAttributes("C:\\flip.db", i % 2 == 0 ? 0 : platform::kFaHidden));
  }
  const std::string log = platform_test::ReadHost(drives.Root() + "/state/dosattrib.log");
  EXPECT_LT(std::count(log.begin(), log.end(), '\n'), 300);  // of 602 written
  auto later = StateFileOnly(drives);
  EXPECT_EQ(later->GetAttributes("C:\\keep.db"), platform::kFaSysFile);
  EXPECT_EQ(later->GetAttributes("C:\\flip.db"), platform::kFaHidden);
}

}  // namespace
