/*
 * Opens a log by path, waits for an exclusive flock on it and returns the descriptor only while
 * the path still names that file. WriteAll then writes through such a descriptor. The lock belongs
 * to the open file, so closing the descriptor gives it up.
 */
#include "platform/posix/state_log_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::posix {
namespace {

// Makes dir and the folders above it that are missing, private to the user
// as the state folder should be; a failure shows in the open that follows.
void MakeFolders(const std::string& dir) {
  // Only a missing parent leads upward: for /a/b/c with just /a present, /a/b is made first, then
  // c.
  if (dir.empty() || mkdir(dir.c_str(), 0700) == 0 || errno != ENOENT) return;
  const size_t slash = dir.find_last_of('/');
  if (slash == std::string::npos || slash == 0) return;
  MakeFolders(dir.substr(0, slash));
  mkdir(dir.c_str(), 0700);
}

}  // namespace

int OpenLockedLog(const std::string& dir, const std::string& path) {
  for (;;) {
    int fd = open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0 && errno == ENOENT) {
      MakeFolders(dir);
      fd = open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    }
    if (fd < 0) return -1;
    int locked;
    while ((locked = flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
    }
    struct stat opened, current;
    if (locked != 0 || fstat(fd, &opened) != 0) {
      // close may change errno, which the caller reads.
      const int error = errno;
      close(fd);
      errno = error;
      return -1;
    }
    // Inode numbers are unique only within one device, so both must match.
    if (stat(path.c_str(), &current) == 0 && opened.st_ino == current.st_ino &&
        opened.st_dev == current.st_dev) {
      return fd;
    }
    close(fd);
  }
}

bool WriteAll(int fd, std::string_view text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write of zero bytes sets no errno.
    if (n == 0) errno = EIO;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace platform::posix
