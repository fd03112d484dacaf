#include "cli/version_text.h"

#include <zlib.h>

#include "engine/backup_file.h"
#include "platform/services.h"
#include "vastor/version.h"

namespace cli {

std::string VersionText() {
  // The component is made only to be asked its version: no services needed.
  const platform::Services none;
  const engine::TBackupFile component(nullptr, &none);
  // zlibVersion(): the library loaded, which may be newer than the one built
  // against.
  return std::string("bck ") + VASTOR_VERSION + "\nengine " + component.Version() + "\nzlib " +
         zlibVersion();
}

}  // namespace cli
