// SIGINT and SIGTERM turned into the engine's own stop: the handler only
// sets a flag that the running operation tests after every chunk and record,
// so that it ends as a stop does (temporaries removed, nothing half-made
// left). The handler is taken back after the first signal, so a second one
// ends the process at once. It is installed without SA_RESTART, so a
// question waiting at the terminal gets its read interrupted and ends.
#ifndef VASTOR_CLI_STOP_SIGNALS_H_
#define VASTOR_CLI_STOP_SIGNALS_H_

#include <atomic>
#include <string>

namespace cli {

// Installs the handlers (once per process).
void InstallStopSignals();
// The flag the handlers set; handed to the engine as its stop request.
const std::atomic<bool>* StopFlag();
// The signal that asked for the stop; 0 when none came.
int StopSignal();
// 128 + the signal (130 for SIGINT, 143 for SIGTERM).
int StopExitStatus();
// "SIGINT" or "SIGTERM".
std::string StopSignalName();

}  // namespace cli

#endif  // VASTOR_CLI_STOP_SIGNALS_H_
