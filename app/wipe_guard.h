// Erasing a diskette erases the host folder that its drive letter is mapped
// to, and that may be any folder. The guard refuses a drive whose folder is
// the host's root, the user's home folder, or a folder that holds or lies
// inside the folder of another mapped drive or the directory of a database
// alias. A drive mapped to the host's root is left out of the comparison
// with other drives (every folder lies inside it); mapping the erased drive
// itself there is refused.
#ifndef VASTOR_APP_WIPE_GUARD_H_
#define VASTOR_APP_WIPE_GUARD_H_

#include <string>

#include "platform/settings.h"

namespace app {

class WipeGuard {
 public:
  // home: the user's home folder (host path, UTF-8).
  WipeGuard(const platform::Settings& settings, std::string home)
      : settings_(settings), home_(std::move(home)) {}

  // Raises platform::Exception with a message that says why when the drive of
  // drive_path (ANSI, "A:\") must not be erased; a path without a mapped
  // drive letter passes.
  void Check(const std::string& drive_path) const;

 private:
  const platform::Settings& settings_;
  std::string home_;
};

}  // namespace app

#endif  // VASTOR_APP_WIPE_GUARD_H_
