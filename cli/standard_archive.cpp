#include "cli/standard_archive.h"

#include "cli/console_errors.h"
#include "platform/console.h"
#include "platform/standard_streams.h"

namespace cli {

std::unique_ptr<platform::Stream> OpenStandardArchive(ArchiveStream which) {
  if (which == ArchiveStream::kStandardOutput) {
    // As compressors do: an archive on a terminal helps no one and may
    // upset it.
    if (platform::StdoutIsTerminal()) {
      throw UsageError(
          "the archive is not written to a terminal: redirect standard output to a file or a "
          "pipe");
    }
    return platform::NewStandardOutputStream();
  }
  if (platform::StdinIsTerminal()) {
    throw UsageError(
        "the archive is not read from a terminal: redirect standard input from a file or a pipe");
  }
  return platform::NewStandardInputStream();
}

}  // namespace cli
