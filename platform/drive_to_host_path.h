// The way back from a drive path to the host: what a user of the host knows
// a file by.
#ifndef VASTOR_PLATFORM_DRIVE_TO_HOST_PATH_H_
#define VASTOR_PLATFORM_DRIVE_TO_HOST_PATH_H_

#include <string>

#include "platform/settings.h"

namespace platform {

// The host path (UTF-8) of an absolute drive path (ANSI, in the current code
// page): each part spelled as it exists on the host (matched without regard
// to case), a part that does not exist as the drive path spells it. Empty
// when the path has no drive letter or its drive is not mapped.
std::string DriveToHostPath(const Settings& settings, const std::string& drive_path);

}  // namespace platform

#endif  // VASTOR_PLATFORM_DRIVE_TO_HOST_PATH_H_
