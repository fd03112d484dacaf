// bck list: the header of an archive and one line per entry, across all its
// volumes.
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/archive_check.h"
#include "cli/archive_walk_command.h"
#include "cli/console_environment.h"
#include "cli/console_errors.h"
#include "cli/inspection_report.h"
#include "cli/pattern_options.h"
#include "cli/standard_output.h"

namespace cli {
namespace {

// Prints a listing while the archive is walked: Run sets up callbacks that print each header,
// volume and entry as it arrives, or hands the same filter to WalkAsJson. Both ways keep their own
// counts of what the filter let through, then take the exit status from ListStatus and end with
// PrintListed.
class ListCommand final : public ArchiveWalkCommand {
 public:
  CLI::App* Register(CLI::App& app) override {
    CLI::App* cmd = RegisterWalk(
        app, "list", "List the entries of an archive",
        "Prints the archive's title, file count and total size, then for each entry its "
        "last-write time (local), its size in bytes and its stored name; further volumes "
        "(.002, .003, ...) are read from beside the first as they are reached. Given a further "
        "volume, the listing starts there without the header: the data of the entry that "
        "goes on there from an earlier volume is passed over, a note says so, and the exit "
        "status is 1. Damage, and "
        "differences from what the header or the file-ID list announces, are told on "
        "standard error. Exit status: 0 when the whole archive could be listed; 1 when it "
        "could not, when an --include pattern picks no entry or when standard output could "
        "not be written; 2 for a usage error; 130 or 143 when stopped by SIGINT or SIGTERM. "
        "--include takes the patterns of bck restore --include. --long adds to each line "
        "the bytes of the entry's chunks in the archive and its volume (2-3 for an entry "
        "that goes on into a further volume). --json prints the listing as one JSON "
        "document instead; the summary line and the messages stay on standard error.");
    // Each --include takes exactly one PATTERN; otherwise a vector option would also swallow the
    // words after it, such as the archive's name.
    cmd->add_option("-i,--include", include_,
                    "List only the entries that PATTERN picks (repeatable)")
        ->type_name("PATTERN")
        ->allow_extra_args(false);
    CLI::Option* long_option = cmd->add_flag(
        "-l,--long,-v,--verbose", long_, "Add each entry's compressed size and volume to its line");
    // --json and --long together are a parse error, since the JSON entries carry the compressed
    // size and volume anyway.
    AddJsonOption(*cmd,
                  "one object per entry (stored name, the host path it restores to "
                  "without TARGET_DIR, size, local time, compressed size, volume)")
        ->excludes(long_option);
    return cmd;
  }

  int Run() override {
    PathPatterns include;
    // Runs before the walk, so a bad pattern ends the run with a UsageError before anything is
    // listed.
    AddPatterns(Environment(), include_, "--include", include);
    // What is listed: the summary line counts only that.
    int64_t listed_files = 0;
    // The callbacks below hold these counters and the patterns by reference, so they may be called
    // only while Run is active.
    int64_t listed_bytes = 0;
    if (json()) {
      // The filter goes through Picks as in the text listing, so that include also learns here
      // which patterns found something.
      const engine::InspectionSummary summary =
          WalkAsJson([&include](const std::string& name) { return Picks(include, name); }, false,
                     true, listed_files, listed_bytes);
      // Comes before PrintListed, so that patterns that picked nothing are named ahead of the
      // summary line.
      const int status = ListStatus(summary, include);
      PrintListed(summary, listed_files, listed_bytes);
      return status;
    }
    engine::InspectionCallbacks callbacks;
    callbacks.header = [](const engine::InspectedHeader& header) {
      PrintOut("Title: %s\nFiles: %" PRId32 "\nTotal size: %" PRId32 "\n",
               ConsoleEnvironment::ToUtf8(header.title).c_str(), header.file_count,
               header.total_size);
    };
    callbacks.volume = [this](int number, const std::string& name) {
      // The first volume gets no separator line; a listing that begins at a further volume does
      // get one when that volume is reported.
      if (number > 1) PrintOut("-- volume %d: %s\n", number, HostPath(name).c_str());
    };
    callbacks.entry = [&](const engine::InspectedEntry& entry) {
      // Called for every entry, even when nothing will be printed, because Pick also records which
      // patterns matched.
      if (!Picks(include, entry.name)) return;
      // The file-ID list has a line and adds its bytes to the total, but is not counted as a file.
      if (!entry.file_list) ++listed_files;
      listed_bytes += entry.size;
      if (long_) {
        // The date column is 19 wide, the length of "2001-03-15T10:30:00". The name comes last
        // because its length is open, so it cannot push other columns out of line.
        PrintOut("%-19s %12" PRId64 " %12" PRId64 " %7s  %s\n", IsoDate(entry.date).c_str(),
                 entry.size, entry.stored_size, Volumes(entry).c_str(), EntryName(entry).c_str());
      } else {
        PrintOut("%-19s %12" PRId64 "  %s\n", IsoDate(entry.date).c_str(), entry.size,
                 EntryName(entry).c_str());
      }
    };
    callbacks.problem = [this](const engine::ArchiveProblem& problem) {
      // Standard output is flushed first, so that on a shared terminal the message follows the
      // entries listed before it.
      FlushOut();
      PrintError(Line(problem));
    };
    // Mismatches are told in the same words as problems; only notes get a prefix.
    callbacks.mismatch = callbacks.problem;
    callbacks.note = [this](const engine::ArchiveProblem& problem) {
      FlushOut();
      PrintError("note: " + Line(problem));
    };
    const engine::InspectionSummary summary = Walk(callbacks);
    // Puts the last entries out ahead of the verdict and the summary on standard error.
    FlushOut();
    if (summary.unreadable) {
      PrintError(HostPath(summary.read_volume_name) + " " + Verdict(summary));
    }
    const int status = ListStatus(summary, include);
    PrintListed(summary, listed_files, listed_bytes);
    return status;
  }

 private:
  static bool Picks(PathPatterns& include, const std::string& name) {
    // Pick returns false when there are no patterns, so the empty case must be tested first:
    // without --include every entry is listed.
    return include.Empty() || include.Pick(name);
  }
  // The exit status of a walk; a pattern that picked nothing in a whole
  // archive is named and fails the run.
  static int ListStatus(const engine::InspectionSummary& summary, const PathPatterns& include) {
    // Only a walk from the header to the end marker has seen all entries. After a partial one, a
    // pattern without a match may still have one in the part not read, so it is not reported.
    const bool whole = summary.header_read && summary.end_marker;
    // TellUnpicked prints as well as tests; the && keeps it silent for a partial walk.
    const bool unpicked = whole && TellUnpicked(include, "--include");
    return ExitStatus(summary, whole && !unpicked);
  }
  // "3", or "2-3" for an entry that goes on into further volumes.
  static std::string Volumes(const engine::InspectedEntry& entry) {
    std::string volumes = std::to_string(entry.first_volume);
    if (entry.last_volume != entry.first_volume) {
      volumes += "-" + std::to_string(entry.last_volume);
    }
    return volumes;
  }
  // The summary line counts only what was listed.
  void PrintListed(engine::InspectionSummary summary, int64_t files, int64_t bytes) const {
    // With --include the listing is not the whole archive even if the walk was, so the summary is
    // not marked as whole.
    const bool whole = summary.header_read && summary.end_marker && include_.empty();
    // The summary is passed by value, so replacing its totals leaves the caller's copy, from which
    // the status is taken, as the walk gave it.
    summary.entries = files;
    summary.bytes = bytes;
    PrintSummary(summary, "listed", whole);
  }

  std::vector<std::string> include_;
  bool long_ = false;
};

}  // namespace

std::unique_ptr<Command> NewListCommand() { return std::make_unique<ListCommand>(); }

}  // namespace cli
