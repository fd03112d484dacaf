/*
 * Carries what the commands that walk an archive have in common: options, environment, the walk
 * itself and the reporting after it. RegisterWalk binds the options to members, which parsing
 * fills in. Environment then builds the console environment on first use, and Walk runs in it and
 * keeps the drive path. Line and PrintSummary use what Walk left behind, so they come after it.
 */
#include "cli/archive_walk_command.h"

#include <cstdio>

#include "cli/archive_check.h"
#include "cli/console_errors.h"
#include "cli/inspection_json.h"
#include "cli/standard_archive.h"
#include "cli/stop_signals.h"

namespace cli {

CLI::App* ArchiveWalkCommand::RegisterWalk(CLI::App& app, const std::string& name,
                                           const std::string& description,
                                           const std::string& footer) {
  CLI::App* cmd = app.add_subcommand(name, description);
  cmd->footer(footer);
  // CLI11 writes the parsed values into the bound members, so this object must stay alive and in
  // place until parsing is done.
  cmd->add_option("ARCHIVE", archive_,
                  "The archive (its first volume, or a further one to start from): drive or "
                  "host path; - for standard input")
      ->required();
  AddThreadsOption(*cmd, threads_, "inflate");
  AddConsoleOptions(*cmd, options_);
  return cmd;
}

ConsoleEnvironment& ArchiveWalkCommand::Environment() {
  // Built late because archive_ is known only after parsing, and it decides whether standard input
  // is taken up by the archive. Later calls return the same environment and do not open the stream
  // again.
  if (!env_) {
    const bool from_stdin = IsStandardArchive(archive_);
    if (from_stdin) archive_stream_ = OpenStandardArchive(ArchiveStream::kStandardInput);
    env_ = std::make_unique<ConsoleEnvironment>(
        options_, false, from_stdin ? ArchiveStream::kStandardInput : ArchiveStream::kNone);
  }
  return *env_;
}

engine::InspectionSummary ArchiveWalkCommand::Walk(const engine::InspectionCallbacks& callbacks) {
  Environment();
  // An archive on standard input has no drive path; WalkArchive then gets the stream and reads
  // from that.
  if (!archive_stream_) archive_drive_path_ = env_->ToDrivePath(archive_, "ARCHIVE");
  return WalkArchive(*env_, archive_drive_path_, archive_, threads_, callbacks,
                     archive_stream_.get());
}

CLI::Option* ArchiveWalkCommand::AddJsonOption(CLI::App& command, const std::string& what) {
  return command.add_flag("--json", json_,
                          "Print one JSON document on standard output: the header's values, " +
                              what + " and the result, with an error object when the run fails");
}

engine::InspectionSummary ArchiveWalkCommand::WalkAsJson(
    std::function<bool(const std::string&)> listed, bool with_verdict, bool findings_on_stderr,
    int64_t& listed_files, int64_t& listed_bytes) {
  InspectionJson json(Environment(), std::move(listed));
  json.Begin(archive_);
  try {
    engine::InspectionCallbacks callbacks = json.Callbacks();
    if (findings_on_stderr) {
      // Each finding also told as the command tells it without --json.
      const engine::InspectionCallbacks lines =
          FindingCallbacks(*env_, [](const std::string& line) { PrintError(line); });
      // The pairs hold pointers so that the assignment below changes callbacks itself. Each new
      // function keeps copies of both old ones, because *to is overwritten and lines ends with
      // this block.
      for (auto [to, also] : {std::pair{&callbacks.problem, &lines.problem},
                              std::pair{&callbacks.mismatch, &lines.mismatch},
                              std::pair{&callbacks.note, &lines.note}}) {
        *to = [into_json = *to, also = *also](const engine::ArchiveProblem& problem) {
          into_json(problem);
          also(problem);
        };
      }
    }
    const engine::InspectionSummary summary = Walk(callbacks);
    json.Finish(summary, with_verdict ? Verdict(summary) : "");
    // Reached only when the walk and Finish did not throw; otherwise the caller's counts stay as
    // they were.
    listed_files = json.listed_files();
    listed_bytes = json.listed_bytes();
    return summary;
  } catch (const std::exception& e) {
    // The error goes into the JSON document first and is then thrown on, so the caller still
    // learns of the failure.
    json.Fail(e.what());
    throw;
  }
}

std::string ArchiveWalkCommand::Line(const engine::ArchiveProblem& problem) const {
  return FindingLine(*env_, problem);
}

// The first volume read is worked out from the last: 3 volumes ending at number 5 began at 5 - 3 +
// 1 = 3. For a stream, its position after the walk gives the archive's bytes.
void ArchiveWalkCommand::PrintSummary(const engine::InspectionSummary& summary,
                                      const std::string& done, bool whole) const {
  RunTotals totals;
  totals.files = summary.entries;
  totals.file_bytes = summary.bytes;
  // The volumes read run up to the last one, also from a further volume on.
  totals.archive_bytes =
      archive_stream_ ? archive_stream_->Position()
                      : VolumeBytes(env_->fs(), archive_drive_path_,
                                    summary.last_volume - summary.volumes + 1, summary.last_volume);
  totals.volumes = summary.volumes;
  totals.reads_archive = true;
  totals.whole = whole;
  run_summary_.Print(options_.quiet, done, totals);
}

int ArchiveWalkCommand::ExitStatus(const engine::InspectionSummary& summary, bool whole) {
  // A stop outranks whole, so an interrupted walk does not end with success. Without a recorded
  // signal it counts as a plain failure.
  if (summary.stopped) return StopSignal() != 0 ? StopExitStatus() : kExitFailed;
  return whole ? kExitOk : kExitFailed;
}

}  // namespace cli
