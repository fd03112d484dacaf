// The logs in the state folder that several runs of the program share: each
// is appended to, and replaced by a compacted copy, only under its lock.
#ifndef VASTOR_PLATFORM_POSIX_STATE_LOG_FILE_H_
#define VASTOR_PLATFORM_POSIX_STATE_LOG_FILE_H_

#include <string>
#include <string_view>

namespace platform::posix {

// The log at path in the folder dir (both made when missing), open for
// reading and appending and locked against the other runs; -1 with errno
// set on failure. A log that a compaction replaced while the lock was
// awaited is opened again, so the descriptor is always the current log's.
int OpenLockedLog(const std::string& dir, const std::string& path);

// Writes all of text; false with errno set on failure.
bool WriteAll(int fd, std::string_view text);

}  // namespace platform::posix

#endif  // VASTOR_PLATFORM_POSIX_STATE_LOG_FILE_H_
