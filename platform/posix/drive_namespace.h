// Drive paths on the host: the mapping of an expanded drive path
// (platform/drive_path.h) onto a host folder with each component matched
// without regard to case when no exact match exists.
#ifndef VASTOR_PLATFORM_POSIX_DRIVE_NAMESPACE_H_
#define VASTOR_PLATFORM_POSIX_DRIVE_NAMESPACE_H_

#include <sys/stat.h>

#include <map>
#include <string>
#include <vector>

#include "platform/drive_path.h"
#include "platform/status.h"

namespace platform::posix {

using platform::DrivePath;
using platform::ExpandDrivePath;
using platform::JoinDrivePath;
using platform::SplitDrivePath;

// True when part can be the name of a file or directory on the drives
// (no wildcard, no character that Windows refuses in names).
bool IsValidName(const std::string& part);

// Where a drive path lies on the host.
struct HostEntry {
  Status status;     // not ok when the path cannot name an entry at all
  std::string host;  // host path (UTF-8): the existing spelling, else the given one
  bool exists = false;
  struct stat st {};  // valid when exists
};

class DriveMap final {
 public:
  explicit DriveMap(std::map<char, std::string> drives) : drives_(std::move(drives)) {}

  // The host folder of a drive; empty when the drive is not mapped.
  std::string Root(char drive) const;
  // Resolves every part; the directories on the way must exist (else
  // kErrorPathNotFound), each part must be a valid name (else
  // kErrorInvalidName), the last one need not exist. context names the
  // path in errors.
  HostEntry Resolve(const DrivePath& path, const std::string& context) const;
  // Resolves a directory part by part; "" when one is missing.
  std::string ResolveDirectory(const DrivePath& path) const;

 private:
  std::map<char, std::string> drives_;
};

// The existing entry of directory host_dir whose name equals part (ANSI)
// without regard to case: the exact spelling when it exists, else the first
// match in search order; empty when none matches.
std::string FindEntry(const std::string& host_dir, const std::string& part);

}  // namespace platform::posix

#endif  // VASTOR_PLATFORM_POSIX_DRIVE_NAMESPACE_H_
