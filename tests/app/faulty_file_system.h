// A file system that forwards to another and fails chosen operations, for
// failures a drive cannot be made to show on demand: a file that cannot be
// deleted, a disk that fills up, a file whose reads fail.
#ifndef VASTOR_TESTS_APP_FAULTY_FILE_SYSTEM_H_
#define VASTOR_TESTS_APP_FAULTY_FILE_SYSTEM_H_

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace app_test {

class FaultyFileSystem final : public platform::FileSystem {
 public:
  explicit FaultyFileSystem(platform::FileSystem& base) : base_(base) {}

  // Deleting a file of this name (any directory, without regard to case)
  // fails with "access denied".
  void FailDelete(const std::string& name);
  // Files created from now on take this many bytes together; then writes
  // come up short, as on a full disk.
  void LimitWrites(int64_t bytes) { write_budget_ = std::make_shared<int64_t>(bytes); }
  // Reads of the file at path deliver nothing after this many bytes.
  void FailReadsAfter(const std::string& path, int64_t bytes);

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
  platform::Status DeleteFile(const std::string& path) override;
  platform::Status RenameFile(const std::string& from, const std::string& to) override {
    return base_.RenameFile(from, to);
  }
  platform::Status ReplaceFile(const std::string& from, const std::string& to) override {
    return base_.ReplaceFile(from, to);
  }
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
  std::string CreateTempFile(const std::string& dir, const std::string& prefix) override {
    return base_.CreateTempFile(dir, prefix);
  }

 private:
  std::string Key(const std::string& path);

  platform::FileSystem& base_;
  std::set<std::string> undeletable_;
  std::shared_ptr<int64_t> write_budget_;
  std::map<std::string, int64_t> read_limits_;
};

}  // namespace app_test

#endif  // VASTOR_TESTS_APP_FAULTY_FILE_SYSTEM_H_
