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
  kErrorCrc = 23,
  kErrorGenFailure = 31,
  kErrorSharingViolation = 32,
  kErrorLockViolation = 33,
  kErrorHandleDiskFull = 39,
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
  kErrorIoDevice = 1117,
};

// What a failure means to a user, so that an interface can word it in its
// own language; kOther keeps the host's words.
enum class FailureKind : unsigned char {
  kOther,
  kNoSpace,   // the disk or diskette is full
  kReadOnly,  // a write-protected medium, a read-only drive or file
  kHeld,      // another program holds the file
  kMissing,   // the file or folder does not exist
  kIo,        // the medium could not be read or written
};

// The kind of a Windows-numbered error code.
inline FailureKind KindOfError(int code) {
  switch (code) {
    case kErrorFileNotFound:
    case kErrorPathNotFound:
      return FailureKind::kMissing;
    case kErrorWriteProtect:
      return FailureKind::kReadOnly;
    case kErrorDiskFull:
    case kErrorHandleDiskFull:
      return FailureKind::kNoSpace;
    case kErrorSharingViolation:
    case kErrorLockViolation:
      return FailureKind::kHeld;
    case kErrorCrc:
    case kErrorGenFailure:
    case kErrorIoDevice:
      return FailureKind::kIo;
    default:
      return FailureKind::kOther;
  }
}

class [[nodiscard]] Status {
 public:
  Status() = default;
  static Status Ok() { return Status(); }
  static Status Error(int code, std::string message) {
    return Status(code, std::move(message), KindOfError(code));
  }
  // For a cause that the code alone does not tell (a read-only file denies
  // access as a permission does).
  static Status Error(int code, std::string message, FailureKind kind) {
    return Status(code, std::move(message), kind);
  }

  bool ok() const { return code_ == kErrorSuccess; }
  int code() const { return code_; }
  FailureKind kind() const { return kind_; }
  const std::string& message() const { return message_; }
  // The message without the path it concerns: the words after its last
  // ": " ("C:\x: access denied" gives "access denied").
  std::string reason() const {
    const size_t colon = message_.rfind(": ");
    return colon == std::string::npos ? message_ : message_.substr(colon + 2);
  }

 private:
  Status(int code, std::string message, FailureKind kind)
      : code_(code), message_(std::move(message)), kind_(kind) {}
  int code_ = kErrorSuccess;
  std::string message_;
  FailureKind kind_ = FailureKind::kOther;
};

}  // namespace platform

#endif  // VASTOR_PLATFORM_STATUS_H_
