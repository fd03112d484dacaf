// ARCHIVE "-": the archive written to standard output (backup) or read from
// standard input (restore, list, test), through the engine's caller's
// stream. A terminal carries no archive: it is refused on either side.
#ifndef VASTOR_CLI_STANDARD_ARCHIVE_H_
#define VASTOR_CLI_STANDARD_ARCHIVE_H_

#include <memory>
#include <string>

#include "cli/console_environment.h"
#include "platform/stream.h"

namespace cli {

inline bool IsStandardArchive(const std::string& archive) { return archive == "-"; }

// The stream of the archive on standard input or output; UsageError when
// that is a terminal.
std::unique_ptr<platform::Stream> OpenStandardArchive(ArchiveStream which);

}  // namespace cli

#endif  // VASTOR_CLI_STANDARD_ARCHIVE_H_
