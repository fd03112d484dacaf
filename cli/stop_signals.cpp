#include "cli/stop_signals.h"

#include <csignal>

namespace cli {
namespace {

std::atomic<bool> stop_requested{false};
// Lock-free, so that the handler may store into it.
std::atomic<int> stop_signal{0};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

void OnStopSignal(int signal) {
  int none = 0;
  stop_signal.compare_exchange_strong(none, signal);
  stop_requested.store(true);
}

}  // namespace

void InstallStopSignals() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a blocking read of an answer returns. SA_RESETHAND: the
  // second signal takes the default way out.
  action.sa_flags = SA_RESETHAND;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

const std::atomic<bool>* StopFlag() { return &stop_requested; }

int StopSignal() { return stop_signal.load(); }

int StopExitStatus() { return 128 + StopSignal(); }

std::string StopSignalName() {
  switch (StopSignal()) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    default:
      return "signal " + std::to_string(StopSignal());
  }
}

}  // namespace cli
