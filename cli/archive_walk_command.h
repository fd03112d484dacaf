// What bck list and bck test share: one ARCHIVE argument (the first volume),
// the console options, and a walk of the archive with the inspector. Each of
// them adds only its texts and what it prints on the way.
#ifndef VASTOR_CLI_ARCHIVE_WALK_COMMAND_H_
#define VASTOR_CLI_ARCHIVE_WALK_COMMAND_H_

#include <CLI/CLI.hpp>
#include <functional>
#include <memory>
#include <string>

#include "cli/command.h"
#include "cli/console_environment.h"
#include "cli/run_summary.h"
#include "engine/reader/archive_inspector.h"
#include "platform/stream.h"

namespace cli {

class ArchiveWalkCommand : public Command {
 protected:
  // Adds the subcommand with its ARCHIVE argument and the console options.
  CLI::App* RegisterWalk(CLI::App& app, const std::string& name, const std::string& description,
                         const std::string& footer);
  // Walks the archive named on the command line across all its volumes (or
  // the one on standard input for "-"), to its end or a stop by a signal. Says so when the archive
  // cannot be opened or the walk was stopped.
  engine::InspectionSummary Walk(const engine::InspectionCallbacks& callbacks);
  // The exit status of a walk: that of the stop for a stopped one, else 0
  // when whole is set (the command got all it asks for) and 1 otherwise.
  static int ExitStatus(const engine::InspectionSummary& summary, bool whole);
  // Adds --json: the walk as one JSON document on standard output.
  CLI::Option* AddJsonOption(CLI::App& command, const std::string& what);
  bool json() const { return json_; }
  // Walk, printing its JSON document (cli/inspection_json.h) with the
  // entries that listed picks (all when empty) and, with_verdict, the
  // verdict of bck test, and findings_on_stderr, each finding on standard
  // error too. A failure that escapes the walk still closes the document,
  // with an error object. Sets the files and bytes listed.
  engine::InspectionSummary WalkAsJson(std::function<bool(const std::string&)> listed,
                                       bool with_verdict, bool findings_on_stderr,
                                       int64_t& listed_files, int64_t& listed_bytes);
  // A volume's name as the user knows it (host path), while Walk runs.
  std::string HostPath(const std::string& drive_path) const { return env_->ToHostPath(drive_path); }
  // ProblemLine with the volume by its host path.
  std::string Line(const engine::ArchiveProblem& problem) const;
  // The summary line of a walk (cli/run_summary.h); done: "listed", ...;
  // whole: the bytes out are those of the whole archive read.
  void PrintSummary(const engine::InspectionSummary& summary, const std::string& done,
                    bool whole) const;
  ConsoleOptions& console_options() { return options_; }
  // The command's environment, set up on first use (Walk uses it too).
  ConsoleEnvironment& Environment();

 private:
  RunSummary run_summary_;
  std::string archive_;
  std::string archive_drive_path_;
  // The archive on standard input (ARCHIVE "-"), while Walk runs.
  std::unique_ptr<platform::Stream> archive_stream_;
  ConsoleOptions options_;
  int threads_ = 0;
  bool json_ = false;
  std::unique_ptr<ConsoleEnvironment> env_;
};

}  // namespace cli

#endif  // VASTOR_CLI_ARCHIVE_WALK_COMMAND_H_
