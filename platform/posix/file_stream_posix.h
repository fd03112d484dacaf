// A FileStream on an open file descriptor.
#ifndef VASTOR_PLATFORM_POSIX_FILE_STREAM_POSIX_H_
#define VASTOR_PLATFORM_POSIX_FILE_STREAM_POSIX_H_

#include <memory>
#include <string>

#include "platform/stream.h"

namespace platform::posix {

// Takes ownership of fd; name is the drive path it was opened under. A
// stream opened only to read gathers small reads into larger ones.
std::unique_ptr<FileStream> NewPosixFileStream(int fd, std::string name, bool read_only);

}  // namespace platform::posix

#endif  // VASTOR_PLATFORM_POSIX_FILE_STREAM_POSIX_H_
