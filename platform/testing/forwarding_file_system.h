// Doubles for tests that change what a FileSystem does in a few places and
// leave the rest to a real one.
//
// ForwardingFileSystem passes every call to a base file system, and
// ForwardingFileStream every call to a base stream; a double derives from
// them and overrides only the calls it changes.
#ifndef VASTOR_PLATFORM_TESTING_FORWARDING_FILE_SYSTEM_H_
#define VASTOR_PLATFORM_TESTING_FORWARDING_FILE_SYSTEM_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/stream.h"

namespace platform::testing {

class ForwardingFileSystem : public FileSystem {
 public:
  // base must outlive this file system and every stream it hands out.
  explicit ForwardingFileSystem(FileSystem& base) : base_(base) {}

  FileSystem& base() { return base_; }

  bool FileExists(const std::string& path) override;
  bool DirectoryExists(const std::string& path) override;
  int32_t FileAge(const std::string& path) override;
  int GetAttributes(const std::string& path) override;
  Status SetAttributes(const std::string& path, int attributes) override;
  std::vector<SearchRec> FindFiles(const std::string& pattern, int attribute_mask) override;
  std::unique_ptr<FileStream> Open(const std::string& path, OpenMode mode) override;
  Status DeleteFile(const std::string& path) override;
  Status FlushFile(const std::string& path) override;
  Status LockFile(const std::string& path, std::unique_ptr<FileLock>& lock) override;
  Status RenameFile(const std::string& from, const std::string& to) override;
  Status ReplaceFile(const std::string& from, const std::string& to) override;
  Status CreateDir(const std::string& path) override;
  Status ForceDirectories(const std::string& path) override;
  Status RemoveDir(const std::string& path) override;
  std::string GetCurrentDir() override;
  Status SetCurrentDir(const std::string& path) override;
  std::string ExpandFileName(const std::string& path) override;
  std::string TempPath() override;
  std::string CreateTempFile(const std::string& dir, const std::string& prefix) override;
  // The base's own tree: its walk is what a restore relies on.
  std::unique_ptr<TargetTree> OpenTargetTree(const std::string& dir) override;

 private:
  FileSystem& base_;
};

class ForwardingFileStream : public FileStream {
 public:
  explicit ForwardingFileStream(std::unique_ptr<FileStream> base) : base_(std::move(base)) {}

  FileStream& base() { return *base_; }

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, SeekOrigin origin) override;
  int64_t Size() override;
  std::string FailureReason() const override;
  FailureKind LastFailureKind() const override;
  int32_t GetDate() override;
  bool SetDate(int32_t fat_date) override;
  FileStamp Stamp() override;
  const std::string& FileName() const override;

 private:
  std::unique_ptr<FileStream> base_;
};

}  // namespace platform::testing

#endif  // VASTOR_PLATFORM_TESTING_FORWARDING_FILE_SYSTEM_H_
