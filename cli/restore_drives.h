// Where an entry goes when bck restore is given no TARGET_DIR: back to its
// stored path through the drive map, on the drives stored names may reach.
#ifndef VASTOR_CLI_RESTORE_DRIVES_H_
#define VASTOR_CLI_RESTORE_DRIVES_H_

#include <optional>
#include <string>

#include "cli/console_environment.h"
#include "platform/settings.h"

namespace cli {

// The drives that stored names may reach without a target directory: every
// mapped drive, but Z: (which stands for the host's root by default) only
// when the user mapped it, on the command line or in the settings file.
std::string AllowedDrives(const platform::Settings& settings);

// The host path (UTF-8) that a stored name (ANSI) is restored to without a
// TARGET_DIR; none when restore would refuse it, one of its names cannot
// be made on the host, or no drive maps it.
std::optional<std::string> DefaultRestorePath(ConsoleEnvironment& env,
                                              const std::string& stored_name);

}  // namespace cli

#endif  // VASTOR_CLI_RESTORE_DRIVES_H_
