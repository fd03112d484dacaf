#include <sys/ioctl.h>
#include <unistd.h>

#include <fstream>

#include "platform/console.h"

namespace platform {

bool StderrIsTerminal() { return isatty(STDERR_FILENO) == 1; }

bool StdinIsTerminal() { return isatty(STDIN_FILENO) == 1; }

bool StdoutIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

std::unique_ptr<std::istream> OpenTerminalInput() {
  // Fails without a controlling terminal (a job started by cron or CI).
  auto in = std::make_unique<std::ifstream>("/dev/tty");
  if (!in->is_open()) return nullptr;
  return in;
}

int TerminalColumns() {
  winsize size{};
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

}  // namespace platform
