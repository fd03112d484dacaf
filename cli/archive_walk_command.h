// What bck list and bck test share: one ARCHIVE argument (the first volume),
// the console options, and a walk of the archive with the inspector. Each of
// them adds only its texts and what it prints on the way.
#ifndef VASTOR_CLI_ARCHIVE_WALK_COMMAND_H_
#define VASTOR_CLI_ARCHIVE_WALK_COMMAND_H_

#include <string>

#include <CLI/CLI.hpp>

#include "cli/command.h"
#include "cli/console_environment.h"
#include "engine/reader/archive_inspector.h"

namespace cli {

class ArchiveWalkCommand : public Command {
 protected:
  // Adds the subcommand with its ARCHIVE argument and the console options.
  CLI::App* RegisterWalk(CLI::App& app, const std::string& name, const std::string& description,
                         const std::string& footer);
  // Walks the archive named on the command line across all its volumes.
  engine::InspectionSummary Walk(const engine::InspectionCallbacks& callbacks);

 private:
  std::string archive_;
  ConsoleOptions options_;
  int threads_ = 0;
};

}  // namespace cli

#endif  // VASTOR_CLI_ARCHIVE_WALK_COMMAND_H_
