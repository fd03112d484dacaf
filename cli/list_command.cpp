// bck list: the header of an archive and one line per entry, across all its
// volumes.
#include <cinttypes>
#include <cstdio>
#include <string>

#include "cli/command.h"
#include "cli/console_environment.h"
#include "cli/console_errors.h"
#include "cli/inspection_report.h"
#include "engine/reader/archive_inspector.h"

namespace cli {
namespace {

class ListCommand final : public Command {
 public:
  CLI::App* Register(CLI::App& app) override {
    CLI::App* cmd = app.add_subcommand("list", "List the entries of an archive");
    cmd->footer(
        "Prints the archive's title, file count and total size, then for each entry its "
        "last-write time (local), its size in bytes and its stored name; further volumes "
        "(.002, .003, ...) are read from beside the first as they are reached. Exit status: "
        "0 when the whole archive could be listed, 1 otherwise, 2 for a usage error.");
    cmd->add_option("ARCHIVE", archive_, "The archive (first volume): drive or host path")
        ->required();
    AddConsoleOptions(*cmd, options_);
    return cmd;
  }

  int Run() override {
    ConsoleEnvironment env(options_, false);
    const std::string archive = env.ToDrivePath(archive_, "ARCHIVE");
    engine::InspectionCallbacks callbacks;
    callbacks.header = [](const engine::InspectedHeader& header) {
      std::printf("Title: %s\nFiles: %" PRId32 "\nTotal size: %" PRId32 "\n",
                  ConsoleEnvironment::ToUtf8(header.title).c_str(), header.file_count,
                  header.total_size);
    };
    callbacks.volume = [](int number, const std::string& name) {
      if (number > 1) {
        std::printf("-- volume %d: %s\n", number, ConsoleEnvironment::ToUtf8(name).c_str());
      }
    };
    callbacks.entry = [](const engine::InspectedEntry& entry) {
      std::printf("%-19s %12" PRId64 "  %s\n", IsoDate(entry.date).c_str(), entry.size,
                  EntryName(entry).c_str());
    };
    callbacks.problem = [](const engine::ArchiveProblem& problem) {
      std::fflush(stdout);
      PrintError(ProblemLine(problem));
    };
    engine::ArchiveInspector inspector(env.fs());
    const engine::InspectionSummary summary = inspector.Inspect(archive, callbacks);
    std::fflush(stdout);
    return summary.header_read && summary.end_marker ? kExitOk : kExitFailed;
  }

 private:
  std::string archive_;
  ConsoleOptions options_;
};

}  // namespace

std::unique_ptr<Command> NewListCommand() { return std::make_unique<ListCommand>(); }

}  // namespace cli
