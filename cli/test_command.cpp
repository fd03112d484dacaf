// bck test: reads every volume of an archive and decodes every chunk without
// writing anything, and says what is wrong with it.
#include <cinttypes>
#include <cstdio>
#include <string>

#include "cli/archive_walk_command.h"
#include "cli/console_errors.h"
#include "cli/inspection_report.h"

namespace cli {
namespace {

class TestCommand final : public ArchiveWalkCommand {
 public:
  CLI::App* Register(CLI::App& app) override {
    return RegisterWalk(
        app, "test", "Check an archive without restoring it",
        "Decodes every chunk of every volume and checks the records, the zlib streams "
        "(complete, with a correct check value, nothing after them, at most 16384 bytes), "
        "the cut of the data into chunks, legacy blocks, the chain of volumes and the end "
        "marker. Prints each fault with its volume and entry. Exit status: 0 for an intact "
        "archive, 1 otherwise, 2 for a usage error.");
  }

  int Run() override {
    engine::InspectionCallbacks callbacks;
    callbacks.problem = [](const engine::ArchiveProblem& problem) {
      std::printf("%s\n", ProblemLine(problem).c_str());
    };
    const engine::InspectionSummary summary = Walk(callbacks);
    if (summary.intact()) {
      std::printf("intact: %" PRId64 " files in %d volume%s\n", summary.entries, summary.volumes,
                  summary.volumes == 1 ? "" : "s");
    } else {
      std::printf("damaged: %" PRId64 " fault%s found\n", summary.problems,
                  summary.problems == 1 ? "" : "s");
    }
    std::fflush(stdout);
    return summary.intact() ? kExitOk : kExitFailed;
  }
};

}  // namespace

std::unique_ptr<Command> NewTestCommand() { return std::make_unique<TestCommand>(); }

}  // namespace cli
