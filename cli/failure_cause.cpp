#include "cli/failure_cause.h"

namespace cli {

std::string FailureCause(const ConsoleEnvironment& env, const engine::TBackupFile& component,
                         const std::string& fallback_file) {
  const std::string& file = component.ErrorFile().empty() ? fallback_file : component.ErrorFile();
  std::string cause = file.empty() ? std::string() : env.ToHostPath(file);
  // A failure of the archive inside an entry: the archive, then the entry.
  if (!component.ErrorEntry().empty()) {
    cause += ", " + ConsoleEnvironment::ShownName(component.ErrorEntry());
  }
  const std::string& reason = component.ErrorReason();
  if (!reason.empty()) cause += (cause.empty() ? "" : ": ") + ConsoleEnvironment::ToUtf8(reason);
  return cause;
}

}  // namespace cli
