#include "cli/restore_drives.h"

#include "engine/reader/target_name.h"
#include "platform/drive_to_host_path.h"

namespace cli {

std::string AllowedDrives(const platform::Settings& settings) {
  std::string letters;
  for (const auto& [letter, folder] : settings.drives) {
    if (letter != 'Z' || settings.chosen_drives.contains('Z')) letters += letter;
  }
  return letters;
}

std::optional<std::string> DefaultRestorePath(ConsoleEnvironment& env,
                                              const std::string& stored_name) {
  // As restore judges it: the name expanded, then its drive.
  const std::string full = env.fs().ExpandFileName(stored_name);
  const char drive = engine::DriveOf(full);
  if (drive == 0 || AllowedDrives(env.settings()).find(drive) == std::string::npos) {
    return std::nullopt;
  }
  const std::string host = platform::DriveToHostPath(env.settings(), full);
  if (host.empty()) return std::nullopt;
  return host;
}

}  // namespace cli
