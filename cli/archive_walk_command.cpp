#include "cli/archive_walk_command.h"

#include <cstdio>

#include "cli/console_errors.h"
#include "cli/inspection_report.h"
#include "cli/standard_archive.h"
#include "cli/stop_signals.h"
#include "engine/format.h"

namespace cli {

CLI::App* ArchiveWalkCommand::RegisterWalk(CLI::App& app, const std::string& name,
                                           const std::string& description,
                                           const std::string& footer) {
  CLI::App* cmd = app.add_subcommand(name, description);
  cmd->footer(footer);
  cmd->add_option("ARCHIVE", archive_,
                  "The archive (first volume): drive or host path; - for standard input")
      ->required();
  AddThreadsOption(*cmd, threads_, "inflate");
  AddConsoleOptions(*cmd, options_);
  return cmd;
}

ConsoleEnvironment& ArchiveWalkCommand::Environment() {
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
  engine::ArchiveInspector inspector(env_->fs());
  inspector.SetThreads(threads_);
  inspector.SetStopRequest(StopFlag());
  engine::InspectionSummary summary;
  if (archive_stream_) {
    summary = inspector.Inspect(*archive_stream_, callbacks);
  } else {
    archive_drive_path_ = env_->ToDrivePath(archive_, "ARCHIVE");
    summary = inspector.Inspect(archive_drive_path_, callbacks);
  }
  std::fflush(stdout);
  if (!summary.opened) {
    PrintError("ARCHIVE \"" + archive_ + "\" cannot be opened" +
               (summary.open_reason.empty() ? "" : ": " + summary.open_reason));
  }
  if (summary.stopped) PrintError("stopped by " + StopSignalName());
  return summary;
}

std::string ArchiveWalkCommand::Line(const engine::ArchiveProblem& problem) const {
  return ProblemLine(problem, HostPath(problem.volume_name));
}

void ArchiveWalkCommand::PrintSummary(const engine::InspectionSummary& summary,
                                      const std::string& done) const {
  RunTotals totals;
  totals.files = summary.entries;
  totals.file_bytes = summary.bytes;
  totals.archive_bytes = archive_stream_
                             ? archive_stream_->Position()
                             : VolumeBytes(env_->fs(), archive_drive_path_, summary.volumes);
  totals.volumes = summary.volumes;
  totals.reads_archive = true;
  run_summary_.Print(options_.quiet, done, totals);
}

int ArchiveWalkCommand::ExitStatus(const engine::InspectionSummary& summary, bool whole) {
  if (summary.stopped) return StopSignal() != 0 ? StopExitStatus() : kExitFailed;
  return whole ? kExitOk : kExitFailed;
}

}  // namespace cli
