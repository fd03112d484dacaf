// The walk of bck test: every volume of an archive read and every chunk
// decoded, nothing written. bck list and bck test walk with it, and so does
// bck backup --verify on the archive it has just written.
#ifndef VASTOR_CLI_ARCHIVE_CHECK_H_
#define VASTOR_CLI_ARCHIVE_CHECK_H_

#include <functional>
#include <string>

#include "cli/console_environment.h"
#include "engine/reader/archive_inspector.h"
#include "platform/stream.h"

namespace cli {

// Walks the archive whose first volume is archive (a drive path), or the
// archive on stream when one is given, to its end or a stop by a signal, with
// threads inflating ahead. Says on standard error when it cannot be opened
// (naming it as shown) or was stopped.
engine::InspectionSummary WalkArchive(ConsoleEnvironment& env, const std::string& archive,
                                      const std::string& shown, int threads,
                                      const engine::InspectionCallbacks& callbacks,
                                      platform::Stream* stream = nullptr);

// Callbacks that tell each finding (damage, a difference from what the
// archive announces, a note) as one line, the volume by its host path.
engine::InspectionCallbacks FindingCallbacks(const ConsoleEnvironment& env,
                                             const std::function<void(const std::string&)>& tell);

// ProblemLine with the volume by its host path.
std::string FindingLine(const ConsoleEnvironment& env, const engine::ArchiveProblem& problem);

// "intact: 3 files in 1 volume", "damaged: 2 faults found" or "does not
// hold what it announces: 1 difference"; "not the whole archive: it starts
// inside an entry of an earlier volume; 2 files in 2 volumes checked" for an
// archive given at a further volume; "could not be read to its end:
// Input/output error" for a volume that the host could not read; empty for
// a walk that could not judge otherwise (not opened, stopped).
std::string Verdict(const engine::InspectionSummary& summary);

// Why an archive may not hold what its header announces without being
// damaged, for the line after such a verdict; empty for any other walk.
std::string MismatchNote(const engine::InspectionSummary& summary);

}  // namespace cli

#endif  // VASTOR_CLI_ARCHIVE_CHECK_H_
