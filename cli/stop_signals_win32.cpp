// Ctrl-C, Ctrl-Break and the closing of the console (or the end of the
// session) turned into the engine's own stop, as SIGINT and SIGTERM are on
// POSIX hosts, with the same exit statuses. The second Ctrl-C takes the
// system's default way out.
#include <windows.h>

#include <csignal>

#include "cli/stop_signals.h"

namespace cli {
namespace {

std::atomic<bool> stop_requested{false};
std::atomic<int> stop_signal{0};

BOOL WINAPI OnConsoleEvent(DWORD event) {
  const bool interrupt = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
  int none = 0;
  if (!stop_signal.compare_exchange_strong(none, interrupt ? SIGINT : SIGTERM) && interrupt) {
    return FALSE;
  }
  stop_requested.store(true);
  if (!interrupt) {
    // The system ends the process when this handler returns: wait here, so
    // that the run ends as a stop does and main's exit status stands.
    Sleep(INFINITE);
  }
  return TRUE;
}

}  // namespace

void InstallStopSignals() { SetConsoleCtrlHandler(&OnConsoleEvent, TRUE); }

const std::atomic<bool>* StopFlag() { return &stop_requested; }

int StopSignal() { return stop_signal.load(); }

int StopExitStatus() { return 128 + StopSignal(); }

std::string StopSignalName() {
  return StopSignal() == SIGINT ? "Ctrl-C" : "the closing of the console";
}

}  // namespace cli
