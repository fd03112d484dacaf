/*
 * Sorts host error numbers into Windows codes with one switch, and pairs that code with the host's
 * own wording in a failed status.
 */
#include "platform/posix/errno_status.h"

#include <errno.h>

#include <cstring>

namespace platform::posix {

int ErrnoToWinError(int error_number) {
  switch (error_number) {
    case 0:
      return kErrorSuccess;
    // Also the answer when a folder on the way is missing, since errno does not tell the two
    // apart.
    case ENOENT:
      return kErrorFileNotFound;
    case ENOTDIR:
    case ELOOP:
      return kErrorPathNotFound;
    case EMFILE:
    case ENFILE:
      return kErrorTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
      return kErrorAccessDenied;
    case ENOMEM:
      return kErrorNotEnoughMemory;
    case EXDEV:
      return kErrorNotSameDevice;
    case EROFS:
      return kErrorWriteProtect;
    case EBUSY:
    case ETXTBSY:
      return kErrorSharingViolation;
    case EEXIST:
      return kErrorAlreadyExists;
    case EINVAL:
      return kErrorInvalidParameter;
    case ENOSPC:
    // A used-up quota counts as a full disk, even if the device has room.
    case EDQUOT:
      return kErrorDiskFull;
    case EILSEQ:
      return kErrorInvalidName;
    case ENOTEMPTY:
      return kErrorDirNotEmpty;
    case ENAMETOOLONG:
      return kErrorFilenameExcedRange;
    case EFBIG:
      return kErrorFileTooLarge;
    // Unlisted numbers, such as EIO, share this code; only the message text still tells them
    // apart.
    default:
      return kErrorGenFailure;
  }
}

Status ErrnoToStatus(const std::string& context, int error_number) {
  return Status::Error(ErrnoToWinError(error_number), context + ": " + std::strerror(error_number));
}

}  // namespace platform::posix
