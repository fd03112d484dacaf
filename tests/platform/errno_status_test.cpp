// Every host error number the platform names, as the Windows code the
// engine and the programs test for, with the host's words as its reason.
#include "platform/posix/errno_status.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace {

using namespace platform;

struct ErrnoCase {
  int error_number;
  int code;
};

TEST(ErrnoStatusTest, EveryMappedErrnoGivesItsCodeAndTheHostsReason) {
  const ErrnoCase cases[] = {
      {ENOENT, kErrorFileNotFound},
      {ENOTDIR, kErrorPathNotFound},
      {ELOOP, kErrorPathNotFound},
      {EMFILE, kErrorTooManyOpenFiles},
      {ENFILE, kErrorTooManyOpenFiles},
      {EACCES, kErrorAccessDenied},
      {EPERM, kErrorAccessDenied},
      {EISDIR, kErrorAccessDenied},
      {ENOMEM, kErrorNotEnoughMemory},
      {EXDEV, kErrorNotSameDevice},
      {EROFS, kErrorWriteProtect},
      {EBUSY, kErrorSharingViolation},
      {ETXTBSY, kErrorSharingViolation},
      {EEXIST, kErrorAlreadyExists},
      {EINVAL, kErrorInvalidParameter},
      {ENOSPC, kErrorDiskFull},
      {EDQUOT, kErrorDiskFull},
      {EILSEQ, kErrorInvalidName},
      {ENOTEMPTY, kErrorDirNotEmpty},
      {ENAMETOOLONG, kErrorFilenameExcedRange},
      {EFBIG, kErrorFileTooLarge},
      // Any other number is a general failure, never success.
      {EIO, kErrorGenFailure},
      {EPIPE, kErrorGenFailure},
      {ENXIO, kErrorGenFailure},
  };
  for (const ErrnoCase& c : cases) {
    SCOPED_TRACE(std::strerror(c.error_number));
    EXPECT_EQ(posix::ErrnoToWinError(c.error_number), c.code);
    const Status status = posix::ErrnoToStatus("C:\\data\\a.db", c.error_number);
    EXPECT_FALSE(status.ok());
    EXPECT_EQ(status.code(), c.code);
    EXPECT_EQ(status.message(), std::string("C:\\data\\a.db: ") + std::strerror(c.error_number));
    EXPECT_EQ(status.reason(), std::strerror(c.error_number));
  }
}

TEST(ErrnoStatusTest, NoErrorIsSuccess) { EXPECT_EQ(posix::ErrnoToWinError(0), kErrorSuccess); }

}  // namespace
