// bck test: reads every volume of an archive and decodes every chunk without
// writing anything, and says what is wrong with it.
#include <cstdint>
#include <cstdio>
#include <string>

#include "cli/archive_check.h"
#include "cli/archive_walk_command.h"
#include "cli/console_environment.h"
#include "cli/console_errors.h"
#include "cli/inspection_report.h"
#include "cli/standard_output.h"

namespace cli {
namespace {

// Register only declares the options, and Run reads them back through json() and
// console_options(), so parsing has to come between the two. Both output forms end with the same
// summary call and exit status.
class TestCommand final : public ArchiveWalkCommand {
 public:
  CLI::App* Register(CLI::App& app) override {
    CLI::App* cmd = RegisterWalk(
        app, "test", "Check an archive without restoring it",
        "Decodes every chunk of every volume and checks the records, the zlib streams of "
        "compressed chunks (complete, with a correct check value, nothing after them, at "
        "most 16384 bytes), the cut of the data into chunks, legacy blocks, the chain of "
        "volumes and the end marker. Stored chunks (those that did not compress) carry no "
        "check value in the format: a changed byte inside one cannot be seen. The header's "
        "file count and byte total, and the file-ID list where there is one, are held "
        "against what the archive holds: a difference is reported with both values, as an "
        "archive that does not hold what it announces (more files than announced is "
        "damage). Given a further volume, the check starts there without the header: the data "
        "that goes on there from an earlier volume is passed over, a note says so, and the "
        "archive is not the whole one (exit status 1). Prints each fault with its volume and "
        "entry. " +
            std::string(kExitStatusHelp));
    // The two options exclude each other because Run's JSON branch returns before the callback
    // that prints the "tested" lines is set.
    CLI::Option* verbose = AddVerboseOption(*cmd, console_options(), "tested");
    AddJsonOption(*cmd, "one object per entry with the findings about it, the other findings")
        ->excludes(verbose);
    return cmd;
  }

  int Run() override {
    if (json()) {
      int64_t files = 0;
      int64_t bytes = 0;
      const engine::InspectionSummary summary = WalkAsJson({}, true, false, files, bytes);
      PrintSummary(summary, "tested", summary.intact());
      return ExitStatus(summary, summary.intact());
    }
    // Each finding is handed over as an argument to "%s", not as the format itself, so a percent
    // sign in an entry name is printed as it stands.
    engine::InspectionCallbacks callbacks = FindingCallbacks(
        Environment(), [](const std::string& line) { PrintOut("%s\n", line.c_str()); });
    if (console_options().verbose) {
      callbacks.entry = [](const engine::InspectedEntry& entry) {
        PrintOut("tested %s\n", EntryName(entry).c_str());
      };
    }
    // The callbacks must be complete before this call. The verdict and the note below are drawn
    // from the summary it returns, so they follow the findings; an empty one prints no line at
    // all, not a blank one.
    const engine::InspectionSummary summary = Walk(callbacks);
    const std::string verdict = Verdict(summary);
    if (!verdict.empty()) PrintOut("%s\n", verdict.c_str());
    if (const std::string note = MismatchNote(summary); !note.empty()) {
      PrintOut("%s\n", note.c_str());
    }
    // Empties the buffer before the summary, so that a write that fails only on flushing is
    // already noted when PrintSummary runs.
    FlushOut();
    PrintSummary(summary, "tested", summary.intact());
    return ExitStatus(summary, summary.intact());
  }
};

}  // namespace

// The class has internal linkage, so other sources can make one only through this function; the
// caller owns the result.
std::unique_ptr<Command> NewTestCommand() { return std::make_unique<TestCommand>(); }

}  // namespace cli
