// bck: the archive engine on the command line. Each subcommand is a Command
// (command.h) in a file of its own; this file parses the command line,
// runs the chosen one and turns what escapes it into an exit status.
#include <CLI/CLI.hpp>
#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/console_errors.h"
#include "cli/standard_output.h"
#include "cli/stop_signals.h"
#include "cli/version_text.h"
#include "engine/lzrw1kh/lzrw1kh_module.h"
#include "platform/settings.h"

// The program itself; main (wmain on Windows) hands it the arguments in
// UTF-8.
int BckMain(int argc, char** argv) {
  std::unique_ptr<engine::lzrw1kh::ScopedModule> lzrw1kh_module;
  try {
    lzrw1kh_module = std::make_unique<engine::lzrw1kh::ScopedModule>();
  } catch (const std::exception& e) {
    cli::PrintError(e.what());
    return cli::kExitFailed;
  }
#ifdef SIGXFSZ
  // A file-size limit then fails the write, which the engine reports,
  // instead of killing the process.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  // Ctrl-C and SIGTERM end a run as a stop (cli/stop_signals.h).
  cli::InstallStopSignals();

  CLI::App app("bck: back up, restore, list and test archives of Vastor's table files.");
  app.require_subcommand(1);
  app.set_version_flag("--version", cli::VersionText(),
                       "Print the versions of bck, its archive engine and zlib, and exit");
  std::vector<std::unique_ptr<cli::Command>> commands;
  commands.push_back(cli::NewBackupCommand());
  commands.push_back(cli::NewRestoreCommand());
  commands.push_back(cli::NewListCommand());
  commands.push_back(cli::NewTestCommand());
  std::vector<CLI::App*> parsers;
  for (const auto& command : commands) parsers.push_back(command->Register(app));

  // A word where the command belongs that names none is named back, not
  // taken for a missing command.
  const auto names_a_command = [&parsers](const std::string& word) {
    for (const CLI::App* parser : parsers) {
      if (parser->get_name() == word) return true;
    }
    return false;
  };
  if (argc > 1 && argv[1][0] != '-' && !names_a_command(argv[1])) {
    cli::PrintError(std::string("unknown command \"") + argv[1] +
                    "\": the commands are backup, restore, list and test (see bck --help)");
    return cli::kExitUsage;
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int status = app.exit(e);
    return status == 0 ? cli::kExitOk : cli::kExitUsage;
  }
  for (size_t i = 0; i < commands.size(); ++i) {
    if (!parsers[i]->parsed()) continue;
    try {
      return cli::FinishOut(commands[i]->Run());
    } catch (const cli::UsageError& e) {
      cli::PrintError(e.what());
      return cli::kExitUsage;
    } catch (const platform::SettingsError& e) {
      cli::PrintError(e.what());
      return cli::kExitUsage;
    } catch (const std::exception& e) {
      cli::PrintError(e.what());
      return cli::kExitFailed;
    }
  }
  return cli::kExitUsage;
}

#ifndef _WIN32
int main(int argc, char** argv) { return BckMain(argc, argv); }
#endif
