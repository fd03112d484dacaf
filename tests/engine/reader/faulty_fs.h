// A file system that forwards to another and fails what a real drive cannot
// be made to fail on demand: opening a given file, or writing more than a
// given number of bytes into the files it creates.
#ifndef VASTOR_TESTS_ENGINE_READER_FAULTY_FS_H_
#define VASTOR_TESTS_ENGINE_READER_FAULTY_FS_H_

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/file_system.h"

namespace testing_support {

class FaultyFs final : public platform::FileSystem {
 public:
  explicit FaultyFs(platform::FileSystem& base) : base_(base) {}

  // Opening this name (as given) fails.
  void FailOpen(const std::string& path) { failing_.push_back(path); }
  // Each file opened for writing from now on takes at most this many bytes.
  void LimitWrites(int64_t bytes) { write_limit_ = bytes; }

  bool FileExists(const std::string& p) override { return base_.FileExists(p); }
  bool DirectoryExists(const std::string& p) override { return base_.DirectoryExists(p); }
  int32_t FileAge(const std::string& p) override { return base_.FileAge(p); }
  int GetAttributes(const std::string& p) override { return base_.GetAttributes(p); }
  platform::Status SetAttributes(const std::string& p, int a) override {
    return base_.SetAttributes(p, a);
  }
  std::vector<platform::SearchRec> FindFiles(const std::string& p, int m) override {
    return base_.FindFiles(p, m);
  }
  std::unique_ptr<platform::FileStream> Open(const std::string& path,
                                             platform::OpenMode mode) override;
  platform::Status DeleteFile(const std::string& p) override { return base_.DeleteFile(p); }
  platform::Status RenameFile(const std::string& f, const std::string& t) override {
    return base_.RenameFile(f, t);
  }
  platform::Status ReplaceFile(const std::string& f, const std::string& t) override {
    return base_.ReplaceFile(f, t);
  }
  platform::Status CreateDir(const std::string& p) override { return base_.CreateDir(p); }
  platform::Status ForceDirectories(const std::string& p) override {
    return base_.ForceDirectories(p);
  }
  platform::Status RemoveDir(const std::string& p) override { return base_.RemoveDir(p); }
  std::string GetCurrentDir() override { return base_.GetCurrentDir(); }
  platform::Status SetCurrentDir(const std::string& p) override { return base_.SetCurrentDir(p); }
  std::string ExpandFileName(const std::string& p) override { return base_.ExpandFileName(p); }
  std::string TempPath() override { return base_.TempPath(); }
  std::string CreateTempFile(const std::string& d, const std::string& p) override {
    return base_.CreateTempFile(d, p);
  }

 private:
  platform::FileSystem& base_;
  std::vector<std::string> failing_;
  int64_t write_limit_ = std::numeric_limits<int64_t>::max();
};

}  // namespace testing_support

#endif  // VASTOR_TESTS_ENGINE_READER_FAULTY_FS_H_
