#include "cli/archive_walk_command.h"

namespace cli {

CLI::App* ArchiveWalkCommand::RegisterWalk(CLI::App& app, const std::string& name,
                                           const std::string& description,
                                           const std::string& footer) {
  CLI::App* cmd = app.add_subcommand(name, description);
  cmd->footer(footer);
  cmd->add_option("ARCHIVE", archive_, "The archive (first volume): drive or host path")
      ->required();
  AddThreadsOption(*cmd, threads_, "inflate");
  AddConsoleOptions(*cmd, options_);
  return cmd;
}

engine::InspectionSummary ArchiveWalkCommand::Walk(const engine::InspectionCallbacks& callbacks) {
  ConsoleEnvironment env(options_, false);
  const std::string archive = env.ToDrivePath(archive_, "ARCHIVE");
  engine::ArchiveInspector inspector(env.fs());
  inspector.SetThreads(threads_);
  return inspector.Inspect(archive, callbacks);
}

}  // namespace cli
