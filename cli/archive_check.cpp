/*
 * Runs an archive inspection and puts its outcome into words. WalkArchive drives the inspector,
 * which hands over findings through the callbacks while it reads and returns a summary at the end.
 * Verdict and MismatchNote judge by that summary alone and do not touch the archive again.
 * FindingCallbacks builds callbacks that pass each finding as a line to the caller's tell
 * function.
 */
#include "cli/archive_check.h"

#include <cstdio>

#include "cli/console_errors.h"
#include "cli/inspection_report.h"
#include "cli/standard_output.h"
#include "cli/stop_signals.h"
#include "engine/format.h"

namespace cli {
namespace {

// Only 1 takes the singular: "1 file", but "0 files" and "2 files".
std::string Count(int64_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

engine::InspectionSummary WalkArchive(ConsoleEnvironment& env, const std::string& archive,
                                      const std::string& shown, int threads,
                                      const engine::InspectionCallbacks& callbacks,
                                      platform::Stream* stream) {
  engine::ArchiveInspector inspector(env.fs());
  inspector.SetThreads(threads);
  inspector.SetStopRequest(StopFlag());
  const engine::InspectionSummary summary = stream != nullptr
                                                ? inspector.Inspect(*stream, callbacks)
                                                : inspector.Inspect(archive, callbacks);
  // The callbacks may have written findings to standard output. Flushing first keeps those lines
  // ahead of the error messages below when both streams end in the same place.
  FlushOut();
  if (!summary.opened) {
    PrintError("ARCHIVE \"" + shown + "\" cannot be opened" +
               (summary.open_reason.empty() ? "" : ": " + summary.open_reason));
  }
  if (summary.stopped) PrintError("stopped by " + StopSignalName());
  return summary;
}

std::string FindingLine(const ConsoleEnvironment& env, const engine::ArchiveProblem& problem) {
  return ProblemLine(problem, env.ToHostPath(problem.volume_name));
}

engine::InspectionCallbacks FindingCallbacks(const ConsoleEnvironment& env,
                                             const std::function<void(const std::string&)>& tell) {
  // The callbacks hold their own copy of tell but only a reference to env, so env must outlive
  // them.
  engine::InspectionCallbacks callbacks;
  callbacks.problem = [&env, tell](const engine::ArchiveProblem& problem) {
    tell(FindingLine(env, problem));
  };
  callbacks.mismatch = callbacks.problem;
  callbacks.note = [&env, tell](const engine::ArchiveProblem& problem) {
    tell("note: " + FindingLine(env, problem));
  };
  return callbacks;
}

std::string Verdict(const engine::InspectionSummary& summary) {
  // A read error is the archive's failure, not a finding about it.
  if (summary.unreadable) return "could not be read to its end: " + summary.read_reason;
  if (summary.intact()) {
    return "intact: " + Count(summary.entries, "file", "files") + " in " +
           Count(summary.volumes, "volume", "volumes");
  }
  // Faults outrank differences: a summary with 2 faults and 1 difference gives "damaged: 2 faults
  // found", and the difference goes unmentioned.
  if (summary.problems > 0)
    return "damaged: " + Count(summary.problems, "fault", "faults") + " found";
  // Asked before the mismatches, so a start at a further volume is named as such rather than as a
  // difference. Without the end marker the walk gets no such verdict.
  if (summary.starts_inside_entry && summary.end_marker) {
    return "not the whole archive: it starts inside an entry of an earlier volume; " +
           Count(summary.entries, "file", "files") + " in " +
           Count(summary.volumes, "volume", "volumes") + " checked";
  }
  if (summary.mismatches > 0) {
    return "does not hold what it announces: " +
           Count(summary.mismatches, "difference", "differences");
  }
  return "";
}

std::string MismatchNote(const engine::InspectionSummary& summary) {
  // After damage or a read error Verdict speaks of that instead, and a note ending in "no damage"
  // would contradict it.
  if (summary.mismatches == 0 || summary.problems > 0 || summary.unreadable) return "";
  // The writer counts the files before it reads them, so the header cannot
  // know of a file that vanishes or shrinks while the backup runs.
  return "note: the header counts the files and bytes found when the backup began; a file that "
         "vanished or changed size while it ran is counted there but not held, which is no damage";
}

}  // namespace cli
