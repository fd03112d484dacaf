// Drive paths as text: expansion against a current directory and the split
// into a drive letter and parts. Nothing here touches the file system.
#ifndef VASTOR_PLATFORM_DRIVE_PATH_H_
#define VASTOR_PLATFORM_DRIVE_PATH_H_

#include <string>
#include <vector>

namespace platform {

// An absolute drive path split into its parts.
struct DrivePath {
  char drive = 0;                  // upper case
  std::vector<std::string> parts;  // ANSI components, no "." or ".."
};

// The absolute form of path against current_dir (an absolute drive path):
// "X:\..." stays on its drive, "\..." takes the current drive, "X:name" is
// taken against the current directory when that is on drive X (else against
// X:\), anything else against the current directory. "." and ".." are
// resolved and never climb above the root; "\" and "/" both separate and
// become "\"; a trailing separator stays. Letters keep their case. Empty
// for an empty path. Network names ("\\server\share") are not supported:
// they are taken as paths on the current drive.
std::string ExpandDrivePath(const std::string& path, const std::string& current_dir);
// Splits an expanded drive path; false when it has no drive letter.
bool SplitDrivePath(const std::string& expanded, DrivePath* out);
// The drive path of a split one ("C:\" for a root).
std::string JoinDrivePath(const DrivePath& path);

}  // namespace platform

#endif  // VASTOR_PLATFORM_DRIVE_PATH_H_
