// Incremental backups: after a backup that clears the archive attributes,
// the next bmIncremental run selects every file that was changed or created
// since, however it was changed, and no file that was left alone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>

#include "engine/backup_file.h"
#include "platform/fat_time.h"
#include "tests/reliability/source_tree.h"

namespace reliability {
namespace {

class IncrementalTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"same", "rewritten", "other program", "appended", "touched"}) {
      drives_.WriteFile(std::string("C:\\Data\\") + name + ".db", Compressible(30000, 1), kDate);
    }
  }

  // Backs up C:\Data in the mode given; returns the names of the archive's
  // entries (restored into a fresh folder) and checks the run succeeded.
  std::vector<std::string> Backup(engine::TBackupMode mode) {
    engine::TBackupFile bf(nullptr, &drives_.services());
    bf.SetSetArchiveFlag(true);
    bf.SetBackupMode(mode);
    const std::string archive = "A:\\run" + std::to_string(++runs_) + ".bck";
    EXPECT_TRUE(bf.Backup({"C:\\Data\\*.*"}, archive));
    const std::string out = "C:\\Out" + std::to_string(runs_);
    engine::TBackupFile reader(nullptr, &drives_.services());
    EXPECT_TRUE(reader.Restore(archive, out));
    std::vector<std::string> names;
    for (const std::string& path : ListFiles(drives_.fs(), out)) {
      names.push_back(path.substr(out.size() + 1));
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  bool ArchiveFlag(const std::string& name) {
    return (drives_.fs().GetAttributes("C:\\Data\\" + name) & platform::kFaArchive) != 0;
  }

  const int32_t kDate = platform::MakeFatTime(2002, 5, 6, 7, 8, 10);
  test_support::TestDrives drives_;
  int runs_ = 0;
};

TEST_F(IncrementalTest, ChangedAndNewFilesAreSelectedAndUntouchedOnesAreNot) {
  EXPECT_EQ(Backup(engine::bmAll).size(), 5u);
  for (const char* name : {"same.db", "rewritten.db", "appended.db"}) {
    EXPECT_FALSE(ArchiveFlag(name)) << name;
  }

  // Through the file system, as the desktop program writes.
  drives_.WriteFile("C:\\Data\\rewritten.db", Compressible(30000, 2), kDate);
  drives_.WriteFile("C:\\Data\\new.db", "created after the backup");
  // By other programs, behind the file system's back: the same size with
  // other bytes, more bytes, and the same bytes with a new time.
  {
    std::fstream other(drives_.HostPath("C:\\Data\\other program.db"),
                       std::ios::in | std::ios::out | std::ios::binary);
    other.seekp(100);
    other << "changed";
  }
  std::ofstream(drives_.HostPath("C:\\Data\\appended.db"), std::ios::app) << "more";
  const timespec later[2] = {{0, UTIME_OMIT}, {platform::FatTimeToUnix(kDate) + 3600, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, drives_.HostPath("C:\\Data\\touched.db").c_str(), later, 0), 0);

  EXPECT_EQ(Backup(engine::bmIncremental),
            (std::vector<std::string>{"appended.db", "new.db", "other program.db", "rewritten.db",
                                      "touched.db"}));
  EXPECT_FALSE(ArchiveFlag("new.db"));
  // Nothing changed since: the next incremental run archives nothing.
  EXPECT_TRUE(Backup(engine::bmIncremental).empty());
}

}  // namespace
}  // namespace reliability
