// Outcome of a file-system operation that the callers may ignore or turn into
// an error of their own. The code follows Windows' numbering (2 file not
// found, 3 path not found, 5 access denied, 80 file exists, 112 disk full,
// 145 directory not empty, 183 already exists, 267 not a directory, 681
// stopped on a link), so that
// "I/O error %d" reads the same on every host.
#ifndef VASTOR_PLATFORM_STATUS_H_
#define VASTOR_PLATFORM_STATUS_H_

#include <string>
#include <utility>

namespace platform {

enum WinError : int {
  kErrorSuccess = 0,
  kErrorFileNotFound = 2,
  kErrorPathNotFound = 3,
  kErrorTooManyOpenFiles = 4,
  kErrorAccessDenied = 5,
  kErrorNotEnoughMemory = 8,
  kErrorInvalidData = 13,
  kErrorNotSameDevice = 17,
  kErrorWriteProtect = 19,
  kErrorGenFailure = 31,
  kErrorSharingViolation = 32,
  kErrorFileExists = 80,
  kErrorInvalidParameter = 87,
  kErrorDiskFull = 112,
  kErrorInvalidName = 123,
  kErrorDirNotEmpty = 145,
  kErrorAlreadyExists = 183,
  kErrorFilenameExcedRange = 206,
  kErrorDirectory = 267,
  kErrorFileTooLarge = 223,
  // A path's walk met a link (or reparse point) that it does not follow.
  kErrorStoppedOnLink = 681,
};

class [[nodiscard]] Status {
 public:
  Status() = default;
  static Status Ok() { return Status(); }
  static Status Error(int code, std::string message) { return Status(code, std::move(message)); }

  bool ok() const { return code_ == kErrorSuccess; }
  int code() const { return code_; }
  const std::string& message() const { return message_; }
  // The message without the path it concerns: the words after its last
  // ": " ("C:\x: access denied" gives "access denied").
  std::string reason() const {
    const size_t colon = message_.rfind(": ");
    return colon == std::string::npos ? message_ : message_.substr(colon + 2);
  }

 private:
  Status(int code, std::string message) : code_(code), message_(std::move(message)) {}
  int code_ = kErrorSuccess;
  std::string message_;
};

}  // namespace platform

#endif  // VASTOR_PLATFORM_STATUS_H_
