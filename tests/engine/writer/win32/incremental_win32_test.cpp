// Incremental backups on the Windows layer. The archive attribute comes from
// a double that keeps it as NTFS does (set when a file is created or written,
// cleared only when asked), since Wine reports it on every file and keeps no
// change to it; the stamps that tell whether a file changed while it was
// archived are Windows' own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "engine/backup_file.h"
#include "platform/code_page.h"
#include "platform/fat_time.h"
#include "platform/paths.h"
#include "tests/support/status_assertions.h"
#include "tests/support/test_drives.h"

namespace {

using namespace platform;

class NtfsArchiveBits final : public FileSystem {
 public:
  explicit NtfsArchiveBits(FileSystem& fs) : fs_(fs) {}

  int GetAttributes(const std::string& path) override {
    return WithBit(path, fs_.GetAttributes(path));
  }
  Status SetAttributes(const std::string& path, int attributes) override {
    Status status = fs_.SetAttributes(path, attributes);
    if (status.ok()) archived_[Key(path)] = (attributes & kFaArchive) != 0;
    return status;
  }
  std::vector<SearchRec> FindFiles(const std::string& pattern, int mask) override {
    std::vector<SearchRec> found = fs_.FindFiles(pattern, mask);
    const std::string dir = ExtractFilePath(fs_.ExpandFileName(pattern));
    for (SearchRec& rec : found) rec.Attr = WithBit(dir + rec.Name, rec.Attr);
    return found;
  }
  std::unique_ptr<FileStream> Open(const std::string& path, OpenMode mode) override {
    std::unique_ptr<FileStream> stream = fs_.Open(path, mode);
    if (mode != OpenMode::kRead) archived_[Key(path)] = true;
    return stream;
  }

  bool FileExists(const std::string& p) override { return fs_.FileExists(p); }
  bool DirectoryExists(const std::string& p) override { return fs_.DirectoryExists(p); }
  int32_t FileAge(const std::string& p) override { return fs_.FileAge(p); }
  Status DeleteFile(const std::string& p) override { return fs_.DeleteFile(p); }
  Status FlushFile(const std::string& path) override { return fs_.FlushFile(path); }
  Status LockFile(const std::string& path, std::unique_ptr<FileLock>& lock) override {
    return fs_.LockFile(path, lock);
  }
  Status RenameFile(const std::string& a, const std::string& b) override {
    return fs_.RenameFile(a, b);
  }
  Status ReplaceFile(const std::string& a, const std::string& b) override {
    return fs_.ReplaceFile(a, b);
  }
  Status CreateDir(const std::string& p) override { return fs_.CreateDir(p); }
  Status ForceDirectories(const std::string& p) override { return fs_.ForceDirectories(p); }
  Status RemoveDir(const std::string& p) override { return fs_.RemoveDir(p); }
  std::string GetCurrentDir() override { return fs_.GetCurrentDir(); }
  Status SetCurrentDir(const std::string& p) override { return fs_.SetCurrentDir(p); }
  std::string ExpandFileName(const std::string& p) override { return fs_.ExpandFileName(p); }
  std::string TempPath() override { return fs_.TempPath(); }
  std::string CreateTempFile(const std::string& d, const std::string& p) override {
    return fs_.CreateTempFile(d, p);
  }

 private:
  std::string Key(const std::string& path) {
    return CodePage::Current().UpperCase(fs_.ExpandFileName(path));
  }
  int WithBit(const std::string& path, int attributes) {
    if (attributes < 0 || (attributes & kFaDirectory) != 0) return attributes;
    const auto known = archived_.find(Key(path));
    const bool archived = known == archived_.end() || known->second;
    return (attributes & ~kFaArchive) | (archived ? kFaArchive : 0);
  }

  FileSystem& fs_;
  std::map<std::string, bool> archived_;  // a file never seen is new: archived
};

class IncrementalWin32Test : public testing::Test {
 protected:
  IncrementalWin32Test() {
    services_.fs = &bits_;
    for (const char* name : {"same.db", "rewritten.db", "changed meanwhile.db"}) {
      drives_.WriteFile(std::string("C:\\Data\\") + name, std::string(30000, 'v'), kDate);
    }
  }

  // Backs up C:\Data, clearing the archive attribute of what it stored;
  // returns the count of files stored.
  int Backup(engine::TBackupMode mode, const engine::TProgressEvent& progress = nullptr) {
    engine::TBackupFile backup(nullptr, &services_);
    backup.SetBackupMode(mode);
    backup.SetSetArchiveFlag(true);
    if (progress) backup.SetOnProgress(progress);
    EXPECT_TRUE(backup.Backup({"C:\\Data\\*.*"}, "A:\\run" + std::to_string(++runs_) + ".bck"));
    return backup.FilesDone();
  }
  bool Archived(const std::string& name) {
    return (bits_.GetAttributes("C:\\Data\\" + name) & kFaArchive) != 0;
  }

  const int32_t kDate = MakeFatTime(2002, 5, 6, 7, 8, 10);
  test_support::TestDrives drives_;
  NtfsArchiveBits bits_{drives_.fs()};
  Services services_ = drives_.services();
  int runs_ = 0;
};

TEST_F(IncrementalWin32Test, OnlyFilesUnchangedSinceTheyWereReadLoseTheAttribute) {
  EXPECT_EQ(Backup(engine::bmAll), 3);
  for (const char* name : {"same.db", "rewritten.db", "changed meanwhile.db"}) {
    EXPECT_FALSE(Archived(name)) << name;
  }
  EXPECT_EQ(Backup(engine::bmIncremental), 0);

  bits_.Open("C:\\Data\\rewritten.db", OpenMode::kCreate)->WriteBuffer("new", 3);
  ASSERT_OK(bits_.SetAttributes("C:\\Data\\changed meanwhile.db", kFaArchive));
  // Another program appends to a file after the backup has read it and
  // before the attribute is cleared: the stamp taken when it was read tells.
  const std::string host = drives_.HostPath("C:\\Data\\changed meanwhile.db");
  bool appended = false;
  const int stored = Backup(engine::bmIncremental, [&](platform::TObject*, const std::string& file,
                                                       engine::TPercentage, bool&) {
    if (!appended && file.find("rewritten") != std::string::npos) {
      std::ofstream(std::filesystem::path(host), std::ios::app) << "more";
      appended = true;
    }
  });
  EXPECT_EQ(stored, 2);
  EXPECT_TRUE(appended);
  EXPECT_FALSE(Archived("rewritten.db"));
  EXPECT_TRUE(Archived("changed meanwhile.db"));
  EXPECT_FALSE(Archived("same.db"));
}

}  // namespace
