// The one translation of host error numbers into Windows-numbered statuses.
#ifndef VASTOR_PLATFORM_POSIX_ERRNO_STATUS_H_
#define VASTOR_PLATFORM_POSIX_ERRNO_STATUS_H_

#include <string>

#include "platform/status.h"

namespace platform::posix {

// The Windows error code that stands for errno value error_number.
int ErrnoToWinError(int error_number);
// A failed status with that code; the message is context (the drive path
// concerned) followed by the host's description.
Status ErrnoToStatus(const std::string& context, int error_number);

}  // namespace platform::posix

#endif  // VASTOR_PLATFORM_POSIX_ERRNO_STATUS_H_
