// Folders resolved earlier in a run are taken from a cache; what others do
// to those folders meanwhile (and what the run does itself) must never make
// a file land in the wrong place.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/errors.h"
#include "platform/file_system.h"
#include "tests/platform/host_files.h"
#include "tests/support/status_assertions.h"
#include "tests/support/test_drives.h"

namespace {

using namespace platform;
using namespace platform_test;
namespace fs_host = std::filesystem;

class DirectoryCacheTest : public ::testing::Test {
 protected:
  std::string C(const std::string& rest = "") const { return drives_.Root() + "/drive_c" + rest; }
  FileSystem& fs() { return drives_.fs(); }

  test_support::TestDrives drives_;
};

void Check(bool done, const char* what) {
  if (!done) throw std::runtime_error(what);
}

// Ways in which a file comes into C:\Data\Sub, as Restore makes one; each
// raises when it cannot.
const struct {
  const char* name;
  std::function<void(FileSystem&)> write;
} kWrites[] = {
    {"create",
     [](FileSystem& fs) {
       fs.Open("C:\\Data\\Sub\\new.db", OpenMode::kCreate)->WriteBuffer("n", 1);
     }},
    {"folders made, then create",
     [](FileSystem& fs) {
       Check(fs.ForceDirectories("C:\\Data\\Sub").ok(), "folders not made");
       fs.Open("C:\\Data\\Sub\\new.db", OpenMode::kCreate)->WriteBuffer("n", 1);
     }},
    {"temporary file put in place",
     [](FileSystem& fs) {
       const std::string temp = fs.CreateTempFile("C:\\Data\\Sub", "t");
       Check(!temp.empty(), "no temporary file");
       fs.Open(temp, OpenMode::kCreate)->WriteBuffer("n", 1);
       Check(fs.ReplaceFile(temp, "C:\\Data\\Sub\\new.db").ok(), "not put in place");
     }},
    {"temporary file opened as made, put in place",
     [](FileSystem& fs) {
       std::string temp;
       std::unique_ptr<FileStream> stream = fs.OpenTempFile("C:\\Data\\Sub", "t", temp);
       Check(stream != nullptr, "no temporary file");
       stream->WriteBuffer("n", 1);
       stream.reset();
       Check(fs.ReplaceFile(temp, "C:\\Data\\Sub\\new.db").ok(), "not put in place");
     }},
};

// What someone else does to the folders between two files of a run, and
// the host folder (below drive C:) where the next file belongs then: where
// resolving its path afresh finds it.
const struct {
  const char* name;
  std::function<void(const std::string& c)> change;
  const char* folder;  // "" when the file cannot be written at all
} kChanges[] = {
    {"nothing", [](const std::string&) {}, "/data/sub"},
    {"folder renamed to another case",
     [](const std::string& c) { fs_host::rename(c + "/data", c + "/DATA"); }, "/DATA/sub"},
    {"folder moved away and an exact spelling made",
     [](const std::string& c) {
       fs_host::rename(c + "/data", c + "/old");
       fs_host::create_directories(c + "/Data/Sub");
     },
     "/Data/Sub"},
    {"inner folder renamed to another case",
     [](const std::string& c) { fs_host::rename(c + "/data/sub", c + "/data/SUB"); }, "/data/SUB"},
    {"folder replaced by a link to another",
     [](const std::string& c) {
       fs_host::rename(c + "/data", c + "/old");
       fs_host::create_directories(c + "/elsewhere/sub");
       fs_host::create_directory_symlink(c + "/elsewhere", c + "/data");
     },
     "/elsewhere/sub"},
    {"folder moved away and a file put in its place",
     [](const std::string& c) {
       fs_host::rename(c + "/data", c + "/old");
       WriteHost(c + "/data", "a file");
     },
     ""},
};

TEST_F(DirectoryCacheTest, ChangesByOthersDuringARunAreFollowed) {
  for (const auto& write : kWrites) {
    for (const auto& change : kChanges) {
      SCOPED_TRACE(std::string(write.name) + " after " + change.name);
      fs_host::remove_all(C());
      fs_host::create_directories(C("/data/sub"));
      // The first file puts the folders in the cache.
      drives_.WriteFile("C:\\Data\\Sub\\first.db", "f");
      ASSERT_EQ(ReadHost(C("/data/sub/first.db")), "f");
      change.change(C());
      const std::string folder = change.folder;
      if (folder.empty()) {
        EXPECT_ANY_THROW(write.write(fs()));
      } else {
        write.write(fs());
        EXPECT_EQ(ReadHost(C(folder + "/new.db")), "n");
      }
      // Never in the folder that was moved away.
      EXPECT_FALSE(fs_host::exists(C("/old/sub/new.db")));
    }
  }
}

// The run's own removals and renames: later paths see the folders as they
// are now.
TEST_F(DirectoryCacheTest, TheRunsOwnRenamesAndRemovalsAreFollowed) {
  drives_.WriteFile("C:\\Data\\a.db", "a");
  ASSERT_OK(fs().RenameFile("C:\\DATA", "C:\\Old"));
  EXPECT_FALSE(fs().DirectoryExists("C:\\Data"));
  EXPECT_THROW(fs().Open("C:\\Data\\b.db", OpenMode::kCreate), EFCreateError);
  EXPECT_EQ(drives_.ReadFile("C:\\old\\A.DB"), "a");

  ASSERT_OK(fs().ForceDirectories("C:\\data"));
  drives_.WriteFile("C:\\Data\\b.db", "b");
  EXPECT_EQ(ReadHost(C("/data/b.db")), "b");

  ASSERT_OK(fs().DeleteFile("C:\\Data\\b.db"));
  ASSERT_OK(fs().RemoveDir("C:\\Data"));
  EXPECT_FALSE(fs().DirectoryExists("C:\\data"));
  EXPECT_OK(fs().ForceDirectories("C:\\Data\\Sub"));
  EXPECT_TRUE(fs().DirectoryExists("C:\\Data\\Sub"));

  // A link to a folder, removed: nothing below it is found any more.
  fs_host::create_directory_symlink(C("/Old"), C("/Link"));
  EXPECT_TRUE(fs().FileExists("C:\\Link\\a.db"));
  ASSERT_OK(fs().DeleteFile("C:\\Link"));
  EXPECT_FALSE(fs().FileExists("C:\\Link\\a.db"));
  EXPECT_EQ(ReadHost(C("/Old/a.db")), "a");
}

// Names made by someone else in a folder that the run has searched: a
// change of the folder (its last-write time moves) makes the run read its
// names again.
TEST_F(DirectoryCacheTest, NamesMadeByOthersInASearchedFolderAreFound) {
  drives_.WriteFile("C:\\Data\\first.db", "f");
  const auto moved = fs_host::last_write_time(C("/Data")) - std::chrono::seconds(10);
  WriteHost(C("/Data/NEW.DB"), "theirs");
  fs_host::create_directory(C("/Data/SUB"));
  fs_host::last_write_time(C("/Data"), moved);

  drives_.WriteFile("C:\\Data\\new.db", "ours");
  EXPECT_EQ(ReadHost(C("/Data/NEW.DB")), "ours");
  drives_.WriteFile("C:\\Data\\Sub\\x.db", "x");
  EXPECT_EQ(ReadHost(C("/Data/SUB/x.db")), "x");
  EXPECT_EQ(HostNames(C("/Data")), (std::vector<std::string>{"NEW.DB", "SUB", "first.db"}));
}

// Once a folder's names are kept (a name was missing), they answer every
// lookup in it as the folder itself would: the exact spelling first, else
// the first in search order, and a name missing.
TEST_F(DirectoryCacheTest, KeptNamesAnswerAsTheFolderWould) {
  WriteHost(C("/Data/x.db"), "lower");
  WriteHost(C("/Data/X.DB"), "upper");
  EXPECT_FALSE(fs().FileExists("C:\\Data\\none.db"));  // the names are read and kept
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(drives_.ReadFile("C:\\Data\\x.db"), "lower");
    EXPECT_EQ(drives_.ReadFile("C:\\Data\\X.DB"), "upper");
    EXPECT_EQ(drives_.ReadFile("C:\\Data\\x.DB"), "upper");  // "X.DB" sorts first
    EXPECT_FALSE(fs().FileExists("C:\\Data\\none.db"));
  }
  ASSERT_OK(fs().DeleteFile("C:\\Data\\X.DB"));
  EXPECT_EQ(drives_.ReadFile("C:\\Data\\X.DB"), "lower");
}

// A folder emptied and filled again by someone else (a diskette changed)
// after its names were kept: a removal of the run's own in the new contents
// must not make the old names count as the folder's again.
TEST_F(DirectoryCacheTest, OwnRemovalAfterOthersRefilledTheFolderFindsTheirFiles) {
  WriteHost(C("/Disk/OLD.002"), "before");
  EXPECT_FALSE(fs().FileExists("C:\\Disk\\none.db"));  // the names are read and kept
  fs_host::remove(C("/Disk/OLD.002"));
  WriteHost(C("/Disk/Vastor.003"), "theirs");
  WriteHost(C("/Disk/OTHER.TXT"), "theirs");
  ASSERT_OK(fs().DeleteFile("C:\\Disk\\OTHER.TXT"));
  EXPECT_TRUE(fs().FileExists("C:\\Disk\\Vastor.003"));
  ASSERT_OK(fs().DeleteFile("C:\\Disk\\Vastor.003"));
  EXPECT_TRUE(HostNames(C("/Disk")).empty());
}

// Two folders whose names differ only in case are two cache entries: each
// spelling keeps finding its own folder.
TEST_F(DirectoryCacheTest, FoldersDifferingOnlyInCaseStayApart) {
  WriteHost(C("/Data/x.db"), "mixed");
  WriteHost(C("/DATA/x.db"), "upper");
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(drives_.ReadFile("C:\\Data\\x.db"), "mixed");
    EXPECT_EQ(drives_.ReadFile("C:\\DATA\\x.db"), "upper");
  }
}

}  // namespace
