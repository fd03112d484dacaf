// bck list: the header of an archive and one line per entry, across all its
// volumes.
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/archive_walk_command.h"
#include "cli/console_environment.h"
#include "cli/console_errors.h"
#include "cli/inspection_report.h"
#include "cli/pattern_options.h"

namespace cli {
namespace {

class ListCommand final : public ArchiveWalkCommand {
 public:
  CLI::App* Register(CLI::App& app) override {
    CLI::App* cmd = RegisterWalk(
        app, "list", "List the entries of an archive",
        "Prints the archive's title, file count and total size, then for each entry its "
        "last-write time (local), its size in bytes and its stored name; further volumes "
        "(.002, .003, ...) are read from beside the first as they are reached. Damage, and "
        "differences from what the header or the file-ID list announces, are told on "
        "standard error. Exit status: 0 when the whole archive could be listed; 1 when it "
        "could not; 2 for a usage error; 130 or 143 when stopped by SIGINT or SIGTERM. "
        "--include takes the patterns of bck restore --include.");
    cmd->add_option("-i,--include", include_,
                    "List only the entries that PATTERN picks (repeatable)")
        ->type_name("PATTERN")
        ->allow_extra_args(false);
    return cmd;
  }

  int Run() override {
    engine::InspectionCallbacks callbacks;
    callbacks.header = [](const engine::InspectedHeader& header) {
      std::printf("Title: %s\nFiles: %" PRId32 "\nTotal size: %" PRId32 "\n",
                  ConsoleEnvironment::ToUtf8(header.title).c_str(), header.file_count,
                  header.total_size);
    };
    callbacks.volume = [this](int number, const std::string& name) {
      if (number > 1) std::printf("-- volume %d: %s\n", number, HostPath(name).c_str());
    };
    PathPatterns include;
    AddPatterns(Environment(), include_, "--include", include);
    // What is listed: the summary line counts only that.
    int64_t listed_files = 0;
    int64_t listed_bytes = 0;
    callbacks.entry = [&](const engine::InspectedEntry& entry) {
      if (!include.Empty() && !include.AnyMatches(entry.name)) return;
      if (!entry.file_list) ++listed_files;
      listed_bytes += entry.size;
      std::printf("%-19s %12" PRId64 "  %s\n", IsoDate(entry.date).c_str(), entry.size,
                  EntryName(entry).c_str());
    };
    callbacks.problem = [this](const engine::ArchiveProblem& problem) {
      std::fflush(stdout);
      PrintError(Line(problem));
    };
    callbacks.mismatch = callbacks.problem;
    callbacks.note = [this](const engine::ArchiveProblem& problem) {
      std::fflush(stdout);
      PrintError("note: " + Line(problem));
    };
    engine::InspectionSummary summary = Walk(callbacks);
    const int status = ExitStatus(summary, summary.header_read && summary.end_marker);
    summary.entries = listed_files;
    summary.bytes = listed_bytes;
    PrintSummary(summary, "listed");
    return status;
  }

 private:
  std::vector<std::string> include_;
};

}  // namespace

std::unique_ptr<Command> NewListCommand() { return std::make_unique<ListCommand>(); }

}  // namespace cli
