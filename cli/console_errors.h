// Exit statuses and the messages bck prints on standard error.
#ifndef VASTOR_CLI_CONSOLE_ERRORS_H_
#define VASTOR_CLI_CONSOLE_ERRORS_H_

#include <stdexcept>
#include <string>

namespace cli {

enum ExitStatus : int {
  kExitOk = 0,      // everything asked for was archived, restored or found intact
  kExitFailed = 1,  // failed, found damage, or did not do what was asked
  kExitUsage = 2,   // the command line (or the settings) cannot be used
  // backup only: the archive was written whole, but some files were left
  // out, changed while they were read, or could not be marked (their
  // archive attributes stayed set), or a SPEC matched no file in a full
  // backup (each named above).
  kExitPartial = 3,
  // A stop by a signal exits 128 + the signal: 130 SIGINT, 143 SIGTERM.
};

// The exit statuses as every command's --help states them.
inline constexpr const char* kExitStatusHelp =
    "Exit status: 0 when everything asked for was done; 1 when the run failed, found damage "
    "or did not do what was asked (the messages say which; what it made that is sound is "
    "kept); 2 for a usage error; 3 (backup only) when the archive was written whole but some "
    "files were left out, changed while they were read or could not be marked (their archive "
    "attributes stayed set), or a SPEC matched no file in a full backup, each named; 130 or "
    "143 when stopped by SIGINT or SIGTERM.";

// An argument that cannot be used; the message (UTF-8) says which and why.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Prints "bck: <message>" on standard error; message is UTF-8.
void PrintError(const std::string& message);
// Prints the host's words for the cause of e on a line of their own, when
// e carries them.
void PrintReason(const std::exception& e);

}  // namespace cli

#endif  // VASTOR_CLI_CONSOLE_ERRORS_H_
