// A file system whose drives go by other letters: the drive letters that the
// callers use stand for other letters of the file system beneath. On
// Windows the tests' drives C: and A: are scratch folders lettered T: and U:,
// since C: is the system's own drive.
#ifndef VASTOR_TESTS_SUPPORT_RENAMED_DRIVES_H_
#define VASTOR_TESTS_SUPPORT_RENAMED_DRIVES_H_

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace test_support {

class RenamedDrives final : public platform::FileSystem {
 public:
  // letters: the callers' letter (upper case) to the letter beneath.
  RenamedDrives(std::unique_ptr<platform::FileSystem> beneath, std::map<char, char> letters);

  bool FileExists(const std::string& path) override;
  bool DirectoryExists(const std::string& path) override;
  int32_t FileAge(const std::string& path) override;
  int GetAttributes(const std::string& path) override;
  platform::Status SetAttributes(const std::string& path, int attributes) override;
  std::vector<platform::SearchRec> FindFiles(const std::string& pattern,
                                             int attribute_mask) override;
  std::unique_ptr<platform::FileStream> Open(const std::string& path,
                                             platform::OpenMode mode) override;
  platform::Status DeleteFile(const std::string& path) override;
  platform::Status FlushFile(const std::string& path) override;
  platform::Status LockFile(const std::string& path,
                            std::unique_ptr<platform::FileLock>& lock) override;
  platform::Status RenameFile(const std::string& from, const std::string& to) override;
  platform::Status ReplaceFile(const std::string& from, const std::string& to) override;
  platform::Status CreateDir(const std::string& path) override;
  platform::Status ForceDirectories(const std::string& path) override;
  platform::Status RemoveDir(const std::string& path) override;
  std::string GetCurrentDir() override;
  platform::Status SetCurrentDir(const std::string& path) override;
  std::string ExpandFileName(const std::string& path) override;
  std::string TempPath() override;
  std::string CreateTempFile(const std::string& dir, const std::string& prefix) override;

  // A path of the callers as the file system beneath spells it, and back;
  // only a leading "X:" changes, in the case it was given.
  std::string Down(const std::string& path) const;
  std::string Up(const std::string& path) const;

 private:
  // A status of the file system beneath, its message naming the callers' path.
  platform::Status Up(const platform::Status& status) const;

  std::unique_ptr<platform::FileSystem> beneath_;
  std::map<char, char> down_;
  std::map<char, char> up_;
};

}  // namespace test_support

#endif  // VASTOR_TESTS_SUPPORT_RENAMED_DRIVES_H_
