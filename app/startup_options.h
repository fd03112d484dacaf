// What the desktop program does with its command line before it needs a
// display: --help and --version are answered on the console, and a machine
// without a graphical display is told so instead of failing inside Qt.
#ifndef VASTOR_APP_STARTUP_OPTIONS_H_
#define VASTOR_APP_STARTUP_OPTIONS_H_

#include <functional>
#include <string>

namespace app {

struct Startup {
  bool run = true;        // start the windows
  int exit_status = 0;    // when not run
  std::string text;       // printed before ending: to standard output with
  bool to_error = false;  // status 0, else to standard error
};

// argv as main() got it; environment gives a variable's value or nullptr.
Startup ReadStartup(int argc, const char* const* argv,
                    const std::function<const char*(const char*)>& environment);

}  // namespace app

#endif  // VASTOR_APP_STARTUP_OPTIONS_H_
