// Drive paths of the drive map seen from the host side, for the places where
// the program compares folders on the host.
#ifndef VASTOR_APP_DRIVE_PATHS_H_
#define VASTOR_APP_DRIVE_PATHS_H_

#include <string>

#include "platform/settings.h"

namespace app {

// The host path (UTF-8) that a drive path (UTF-8, "C:\Program Files") names
// by the drive map, spelled as given; empty when the text does not start with
// a mapped drive letter and ":".
std::string DriveToHostPath(const platform::Settings& settings, const std::string& drive_path);

}  // namespace app

#endif  // VASTOR_APP_DRIVE_PATHS_H_
