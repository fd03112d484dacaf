#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <utime.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/file_system.h"
#include "platform/services.h"
#include "tests/platform/host_files.h"
#include "tests/support/host_edits.h"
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
  // They follow the file through a rename of it and of its directory; the
  // renamed file is a new one for the next incremental backup.
  ASSERT_OK(fs_->RenameFile("C:\\Data\\h.db", "C:\\Data\\g.db"));
  ASSERT_OK(fs_->RenameFile("C:\\Data", "C:\\Moved"));
  Reopen();
  EXPECT_EQ(fs_->GetAttributes("C:\\Moved\\g.db"), kFaHidden | kFaSysFile | kFaArchive);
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
  // A cleared archive attribute counts only for a file stamped by a backup:
  // another program's (or a copy's) value alone does not hide a change.
  ASSERT_EQ(setxattr(path.c_str(), "user.DOSATTRIB", "0x6", 3, 0), 0);
  EXPECT_EQ(drives.fs().GetAttributes("C:\\s.db"), kFaHidden | kFaSysFile | kFaArchive);
  // Samba may follow the text with a NUL and a binary blob.
  ASSERT_EQ(setxattr(path.c_str(), "user.DOSATTRIB", "0x22\0\x03\x00", 7, 0), 0);
  EXPECT_EQ(drives.fs().GetAttributes("C:\\s.db"), kFaHidden | kFaArchive);
  ASSERT_OK(drives.fs().SetAttributes("C:\\s.db", kFaHidden));
  EXPECT_EQ(drives.fs().GetAttributes("C:\\s.db"), kFaHidden);
  // Another program that writes the value after a change does not hide it.
  std::ofstream(path, std::ios::app) << "changed";
  ASSERT_EQ(setxattr(path.c_str(), "user.DOSATTRIB", "0x2", 3, 0), 0);
  EXPECT_EQ(drives.fs().GetAttributes("C:\\s.db"), kFaHidden | kFaArchive);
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
  // Renamed, the file is a new one for the next incremental backup.
  EXPECT_EQ(first->GetAttributes("C:\\b.db"), platform::kFaHidden | platform::kFaArchive);
  ASSERT_OK(first->DeleteFile("C:\\b.db"));
  drives.WriteFile("C:\\b.db", "new");
  EXPECT_EQ(second->GetAttributes("C:\\b.db"), platform::kFaArchive);
}

// Older versions wrote a stamp without the change time into each line: the
// bits are read, the stamp is not, so the file is taken once more.
TEST(StateFileStoreTest, LinesOfAnOlderVersionKeepTheirBitsButNotTheirStamp) {
  test_support::TestDrives drives;
  drives.WriteFile("C:\\old.db", "old");
  const std::string host = drives.HostPath("C:\\old.db");
  struct stat st;
  ASSERT_EQ(stat(host.c_str(), &st), 0);
  struct statx sx;
  ASSERT_EQ(statx(AT_FDCWD, host.c_str(), 0, STATX_BTIME, &sx), 0);
  const bool born = (sx.stx_mask & STATX_BTIME) != 0;
  std::filesystem::create_directories(drives.Root() + "/state");
  std::ofstream(drives.Root() + "/state/dosattrib.log")
      << "S\t" << host << "\t" << st.st_dev << "\t" << st.st_ino << "\t"
      << (born ? sx.stx_btime.tv_sec : 0) << "." << (born ? sx.stx_btime.tv_nsec : 0) << "\t2\t1\t"
      << st.st_mtim.tv_sec << "\t" << st.st_mtim.tv_nsec << "\t3\n";
  auto fs = StateFileOnly(drives);
  EXPECT_EQ(fs->GetAttributes("C:\\old.db"), platform::kFaHidden | platform::kFaArchive);
  ASSERT_OK(fs->SetAttributes("C:\\old.db", platform::kFaHidden));
  EXPECT_EQ(StateFileOnly(drives)->GetAttributes("C:\\old.db"), platform::kFaHidden);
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

namespace {

using namespace platform;
using namespace platform_test;

// What another program does to C:\a.db after a backup cleared its archive
// attribute; gives the drive path of the file the next backup looks at.
struct EditCase {
  const char* name;
  int cleared_to;  // the attributes the backup left on a.db
  std::function<std::string(const test_support::TestDrives&)> edit;
  bool taken;  // whether the next incremental backup takes the file
};

void PrintTo(const EditCase& edit, std::ostream* out) { *out << edit.name; }

class ChangeStampTest : public ::testing::TestWithParam<EditCase> {
 protected:
  std::unique_ptr<FileSystem> Run() {
    HostOptions options;
    options.state_dir = drives_.Root() + "/state";
    return NewHostFileSystem(drives_.settings(), options);
  }

  test_support::TestDrives drives_;
};

std::string Host(const test_support::TestDrives& drives, const char* path) {
  return drives.HostPath(path);
}

TEST_P(ChangeStampTest, TheNextIncrementalTakesWhatChanged) {
  WriteHost(Host(drives_, "C:\\a.db"), "version 1");
  ASSERT_OK(Run()->SetAttributes("C:\\a.db", GetParam().cleared_to));
  // Edits get later change times than the backup's own write.
  test_support::LetChangeTimeTick(drives_.Root() + "/probe");
  const std::string path = GetParam().edit(drives_);
  const auto next = Run();
  const int expected = GetParam().taken ? kFaArchive : 0;
  EXPECT_EQ(next->GetAttributes(path) & kFaArchive, expected);
  const std::vector<SearchRec> found = next->FindFiles(path, kFaAnyFile);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].Attr & kFaArchive, expected);
}

std::string Same(const test_support::TestDrives&) { return "C:\\a.db"; }

INSTANTIATE_TEST_SUITE_P(
    Edits, ChangeStampTest,
    ::testing::Values(
        EditCase{"Unchanged", 0, Same, false},
        EditCase{"UnchangedReadOnly", kFaReadOnly, Same, false},
        EditCase{"UnchangedHidden", kFaHidden, Same, false},
        EditCase{"OnlyRead", 0,
                 [](const test_support::TestDrives& d) {
                   EXPECT_EQ(ReadHost(Host(d, "C:\\a.db")), "version 1");
                   return "C:\\a.db";
                 },
                 false},
        EditCase{"SameSizeRewriteWithItsTimePutBack", 0,
                 [](const test_support::TestDrives& d) {
                   test_support::RewriteKeepingTimes(Host(d, "C:\\a.db"), "version 2");
                   return "C:\\a.db";
                 },
                 true},
        EditCase{"CopyWithItsExtendedAttributes", 0,
                 [](const test_support::TestDrives& d) {
                   test_support::CopyWithAttributes(Host(d, "C:\\a.db"), Host(d, "C:\\b.db"));
                   return "C:\\b.db";
                 },
                 true},
        EditCase{"CopyThatReplacedTheFile", 0,
                 [](const test_support::TestDrives& d) {
                   test_support::CopyWithAttributes(Host(d, "C:\\a.db"), Host(d, "C:\\b.db"));
                   std::filesystem::rename(Host(d, "C:\\b.db"), Host(d, "C:\\a.db"));
                   return "C:\\a.db";
                 },
                 true},
        EditCase{"Renamed", 0,
                 [](const test_support::TestDrives& d) {
                   std::filesystem::rename(Host(d, "C:\\a.db"), Host(d, "C:\\b.db"));
                   return "C:\\b.db";
                 },
                 true},
        EditCase{"FolderRenamed", 0,
                 [](const test_support::TestDrives& d) {
                   std::filesystem::create_directory(Host(d, "C:\\Old"));
                   std::filesystem::rename(Host(d, "C:\\a.db"), Host(d, "C:\\Old\\a.db"));
                   test_support::LetChangeTimeTick(d.Root() + "/probe");
                   // The folder's rename leaves the file's own change time.
                   std::filesystem::rename(Host(d, "C:\\Old"), Host(d, "C:\\New"));
                   return "C:\\New\\a.db";
                 },
                 true},
        EditCase{"ArchiveBitSetByAWindowsClient", 0,
                 [](const test_support::TestDrives& d) {
                   EXPECT_EQ(setxattr(Host(d, "C:\\a.db").c_str(), "user.DOSATTRIB", "0x20", 4, 0),
                             0);
                   return "C:\\a.db";
                 },
                 true},
        EditCase{"TornLastLineOfTheStampLog", 0,
                 [](const test_support::TestDrives& d) {
                   const std::string log = d.Root() + "/state/stamps.log";
                   std::filesystem::resize_file(log, std::filesystem::file_size(log) - 1);
                   return "C:\\a.db";
                 },
                 true},
        EditCase{"StampLogGone", 0,
                 [](const test_support::TestDrives& d) {
                   std::filesystem::remove(d.Root() + "/state/stamps.log");
                   return "C:\\a.db";
                 },
                 true}),
    [](const auto& info) { return std::string(info.param.name); });

// Two runs append to one log, each having read it once; a line cut short by
// a crash loses its own stamp and no other.
TEST(ChangeStampLogTest, StampsOfOtherRunsStayAndATornLineCostsOnlyItsOwn) {
  test_support::TestDrives drives;
  HostOptions options;
  options.state_dir = drives.Root() + "/state";
  auto first = NewHostFileSystem(drives.settings(), options);
  auto second = NewHostFileSystem(drives.settings(), options);
  for (const char* name : {"C:\\a.db", "C:\\b.db", "C:\\c.db", "C:\\d.db"}) {
    WriteHost(drives.HostPath(name), name);
  }
  ASSERT_OK(first->SetAttributes("C:\\a.db", 0));
  ASSERT_OK(second->SetAttributes("C:\\b.db", 0));
  const std::string log = drives.Root() + "/state/stamps.log";
  std::filesystem::resize_file(log, std::filesystem::file_size(log) - 3);
  ASSERT_OK(first->SetAttributes("C:\\c.db", 0));
  ASSERT_OK(second->SetAttributes("C:\\d.db", 0));
  auto third = NewHostFileSystem(drives.settings(), options);
  EXPECT_EQ(third->GetAttributes("C:\\a.db"), 0);
  EXPECT_EQ(third->GetAttributes("C:\\b.db"), kFaArchive);
  EXPECT_EQ(third->GetAttributes("C:\\c.db"), 0);
  EXPECT_EQ(third->GetAttributes("C:\\d.db"), 0);
}

TEST(ChangeStampLogTest, TheLogIsCompactedAndKeepsItsStamps) {
  test_support::TestDrives drives;
  HostOptions options;
  options.state_dir = drives.Root() + "/state";
  auto fs = NewHostFileSystem(drives.settings(), options);
  WriteHost(drives.HostPath("C:\\keep.db"), "k");
  ASSERT_OK(fs->SetAttributes("C:\\keep.db", 0));
  WriteHost(drives.HostPath("C:\\flip.db"), "f");
  for (int i = 0; i < 1500; ++i) ASSERT_OK(fs->SetAttributes("C:\\flip.db", 0));
  const std::string log = ReadHost(drives.Root() + "/state/stamps.log");
  EXPECT_LT(std::count(log.begin(), log.end(), '\n'), 1100);  // of 1502 written
  auto later = NewHostFileSystem(drives.settings(), options);
  EXPECT_EQ(later->GetAttributes("C:\\keep.db"), 0);
  EXPECT_EQ(later->GetAttributes("C:\\flip.db"), 0);
}

// A state folder that cannot take the stamp: the attribute is not cleared,
// and the failure names the stamp log, not the file.
TEST(ChangeStampLogTest, AStampThatCannotBeWrittenIsAFailureOfTheLog) {
  test_support::TestDrives drives;
  WriteHost(drives.Root() + "/not-a-folder", "a file where the state folder should be");
  HostOptions options;
  options.state_dir = drives.Root() + "/not-a-folder";
  auto fs = NewHostFileSystem(drives.settings(), options);
  WriteHost(drives.HostPath("C:\\a.db"), "a");
  const Status cleared = fs->SetAttributes("C:\\a.db", kFaHidden);
  EXPECT_FALSE(cleared.ok());
  EXPECT_EQ(cleared.reason(), "its stamp cannot be written to " + drives.Root() +
                                  "/not-a-folder/stamps.log (Not a directory)");
  EXPECT_EQ(fs->GetAttributes("C:\\a.db"), kFaHidden | kFaArchive);
}

// Older versions kept the stamp beside the value, without the change time:
// such a file is taken once more, and the old stamp goes with the next one.
TEST(ChangeStampLogTest, AStampOfAnOlderVersionCountsAsChanged) {
  test_support::TestDrives drives;
  const std::string path = drives.HostPath("C:\\old.db");
  WriteHost(path, "old");
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  const std::string stamp =
      "0x0 " + std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + " 3";
  ASSERT_EQ(setxattr(path.c_str(), "user.DOSATTRIB", "0x0", 3, 0), 0);
  ASSERT_EQ(setxattr(path.c_str(), "user.vastor.stamp", stamp.data(), stamp.size(), 0), 0);
  EXPECT_EQ(drives.fs().GetAttributes("C:\\old.db"), kFaArchive);
  ASSERT_OK(drives.fs().SetAttributes("C:\\old.db", 0));
  EXPECT_EQ(drives.fs().GetAttributes("C:\\old.db"), 0);
  EXPECT_EQ(Xattr(path, "user.vastor.stamp"), "");
}

}  // namespace
