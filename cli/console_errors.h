// Exit statuses and the messages bck prints on standard error.
#ifndef VASTOR_CLI_CONSOLE_ERRORS_H_
#define VASTOR_CLI_CONSOLE_ERRORS_H_

#include <stdexcept>
#include <string>

namespace cli {

enum ExitStatus : int {
  kExitOk = 0,      // the operation returned true
  kExitFailed = 1,  // it returned false or raised an exception
  kExitUsage = 2,   // the command line (or the settings) cannot be used
};

// An argument that cannot be used; the message (UTF-8) says which and why.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Prints "bck: <message>" on standard error; message is UTF-8.
void PrintError(const std::string& message);

}  // namespace cli

#endif  // VASTOR_CLI_CONSOLE_ERRORS_H_
