// A subcommand of bck. Each lives in a file of its own (backup_command.cpp,
// ...) and is listed once in main.cpp.
#ifndef VASTOR_CLI_COMMAND_H_
#define VASTOR_CLI_COMMAND_H_

#include <CLI/CLI.hpp>
#include <memory>

namespace cli {

class Command {
 public:
  virtual ~Command() = default;
  // Adds the subcommand with its options to app and returns it.
  virtual CLI::App* Register(CLI::App& app) = 0;
  // Runs the subcommand after its arguments were parsed; returns the exit
  // status. Raises UsageError for arguments that cannot be used.
  virtual int Run() = 0;
};

std::unique_ptr<Command> NewBackupCommand();
std::unique_ptr<Command> NewRestoreCommand();
std::unique_ptr<Command> NewListCommand();
std::unique_ptr<Command> NewTestCommand();

}  // namespace cli

#endif  // VASTOR_CLI_COMMAND_H_
