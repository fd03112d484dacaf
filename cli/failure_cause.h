// The line bck adds under the engine's error message: the file the failure
// concerns, by its host path, and the host's words for the cause.
#ifndef VASTOR_CLI_FAILURE_CAUSE_H_
#define VASTOR_CLI_FAILURE_CAUSE_H_

#include <string>

#include "cli/console_environment.h"
#include "engine/backup_file.h"

namespace cli {

// "/srv/data/x.db: No space left on device" from ErrorFile and ErrorReason,
// "/srv/a.bck, c:\data\x.db: the archive ends inside a chunk" with
// ErrorEntry;
// fallback_file (a drive path) stands in when the engine named no file.
// Empty when nothing is known.
std::string FailureCause(const ConsoleEnvironment& env, const engine::TBackupFile& component,
                         const std::string& fallback_file);

}  // namespace cli

#endif  // VASTOR_CLI_FAILURE_CAUSE_H_
