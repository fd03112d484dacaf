// A file system that forwards to another and fails chosen operations, for
// the failures a real drive cannot be made to show on demand: a file that
// opens once and not again, an archive that cannot be created, a disk that
// fills up, a source whose reads fail.
#ifndef VASTOR_TESTS_ENGINE_WRITER_FAULTY_FILE_SYSTEM_H_
#define VASTOR_TESTS_ENGINE_WRITER_FAULTY_FILE_SYSTEM_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace testing_archive {

class FaultyFileSystem final : public platform::FileSystem {
 public:
  explicit FaultyFileSystem(platform::FileSystem& base) : base_(base) {}

  // Opening path for reading fails from its nth opening on (1 = the first).
  void FailOpenRead(const std::string& path, int nth) { fail_open_read_[Key(path)] = nth; }
  // Creating a file whose name begins with prefix (a drive path) fails.
  void FailCreate(const std::string& prefix) { fail_create_.push_back(Key(prefix)); }
  // All files created from now on take this many bytes together, then
  // writes come up short, as on a full disk.
  void LimitWrites(int64_t bytes) { write_budget_ = std::make_shared<int64_t>(bytes); }
  // Reads of path deliver nothing after this many bytes.
  void FailReadsAfter(const std::string& path, int64_t bytes) { read_limit_[Key(path)] = bytes; }
  // Replacing one file by another fails.
  void FailReplace() { fail_replace_ = true; }

  bool FileExists(const std::string& path) override { return base_.FileExists(path); }
  bool DirectoryExists(const std::string& path) override { return base_.DirectoryExists(path); }
  int32_t FileAge(const std::string& path) override { return base_.FileAge(path); }
  int GetAttributes(const std::string& path) override { return base_.GetAttributes(path); }
  platform::Status SetAttributes(const std::string& path, int attributes) override {
    return base_.SetAttributes(path, attributes);
  }
  std::vector<platform::SearchRec> FindFiles(const std::string& pattern, int mask) override {
    return base_.FindFiles(pattern, mask);
  }
  std::unique_ptr<platform::FileStream> Open(const std::string& path,
                                             platform::OpenMode mode) override;
  platform::Status DeleteFile(const std::string& path) override { return base_.DeleteFile(path); }
  platform::Status RenameFile(const std::string& from, const std::string& to) override {
    return base_.RenameFile(from, to);
  }
  platform::Status ReplaceFile(const std::string& from, const std::string& to) override;
  platform::Status CreateDir(const std::string& path) override { return base_.CreateDir(path); }
  platform::Status ForceDirectories(const std::string& path) override {
    return base_.ForceDirectories(path);
  }
  platform::Status RemoveDir(const std::string& path) override { return base_.RemoveDir(path); }
  std::string GetCurrentDir() override { return base_.GetCurrentDir(); }
  platform::Status SetCurrentDir(const std::string& path) override {
    return base_.SetCurrentDir(path);
  }
  std::string ExpandFileName(const std::string& path) override {
    return base_.ExpandFileName(path);
  }
  std::string TempPath() override { return base_.TempPath(); }
  std::string CreateTempFile(const std::string& dir, const std::string& prefix) override;

  // Temporary files this file system was asked to create.
  const std::vector<std::string>& TempFiles() const { return temp_files_; }

 private:
  std::string Key(const std::string& path);

  platform::FileSystem& base_;
  std::map<std::string, int> fail_open_read_;
  std::map<std::string, int> opens_;
  std::vector<std::string> fail_create_;
  std::shared_ptr<int64_t> write_budget_;
  std::map<std::string, int64_t> read_limit_;
  bool fail_replace_ = false;
  std::vector<std::string> temp_files_;
};

}  // namespace testing_archive

#endif  // VASTOR_TESTS_ENGINE_WRITER_FAULTY_FILE_SYSTEM_H_
