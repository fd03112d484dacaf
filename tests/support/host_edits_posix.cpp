/*
 * Copies and rewrites host files so that their modification times survive, and waits until change
 * times can differ. CopyWithAttributes and RewriteKeepingTimes take the times with StatOf and
 * finish with PutTimesBack, because writing moves the modification time. Setting times cannot put
 * back the change time, which the system moves to the present. A failed stat, chmod, time or
 * attribute call throws std::runtime_error.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "tests/support/host_edits.h"

namespace test_support {
namespace {

struct stat StatOf(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) throw std::runtime_error("cannot stat " + path);
  return st;
}

bool Later(const timespec& a, const timespec& b) {
  return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

void Touch(const std::string& path) {
  if (utimensat(AT_FDCWD, path.c_str(), nullptr, 0) != 0) {
    throw std::runtime_error("cannot touch " + path);
  }
}

void PutTimesBack(const std::string& path, const struct stat& st) {
  const timespec times[2] = {st.st_atim, st.st_mtim};
  if (utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) {
    throw std::runtime_error("cannot set the times of " + path);
  }
}

}  // namespace

void LetChangeTimeTick(const std::string& probe) {
  if (!std::filesystem::exists(probe)) std::ofstream(probe) << "probe";
  // An old probe's change time would let the loop end at once without a tick, so it is first
  // brought up to now.
  Touch(probe);
  const timespec before = StatOf(probe).st_ctim;
  do {
    usleep(200);
    Touch(probe);
  } while (!Later(StatOf(probe).st_ctim, before));
}

void CopyWithAttributes(const std::string& from, const std::string& to) {
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
  const struct stat st = StatOf(from);
  if (chmod(to.c_str(), st.st_mode & 07777) != 0) throw std::runtime_error("cannot chmod " + to);
  std::vector<char> names(65536);
  const ssize_t length = listxattr(from.c_str(), names.data(), names.size());
  if (length < 0) throw std::runtime_error("cannot list the attributes of " + from);
  // Each name in the list ends with a zero byte: with "user.a" first, the next one starts at 6 + 1
  // = 7.
  for (ssize_t at = 0; at < length;) {
    const std::string name(names.data() + at);
    at += static_cast<ssize_t>(name.size()) + 1;
    if (std::string_view(name).substr(0, 5) != "user.") continue;
    std::vector<char> value(65536);
    const ssize_t n = getxattr(from.c_str(), name.c_str(), value.data(), value.size());
    if (n < 0 || setxattr(to.c_str(), name.c_str(), value.data(), static_cast<size_t>(n), 0) != 0) {
      throw std::runtime_error("cannot copy " + name + " to " + to);
    }
  }
  PutTimesBack(to, st);
}

void RewriteKeepingTimes(const std::string& path, const std::string& bytes) {
  const struct stat st = StatOf(path);
  // The temporary stream closes at the end of this statement, so its buffered bytes are written
  // before the times go back.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  PutTimesBack(path, st);
}

}  // namespace test_support
