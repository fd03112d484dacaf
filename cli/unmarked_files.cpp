/*
 * Gathers failures one at a time and words them on request: Add keeps a full count beside a capped
 * list, and Lines chooses its form by the count.
 */
#include "cli/unmarked_files.h"

namespace cli {
namespace {

// " (reason)", or nothing when the host gave none.
std::string Because(const std::string& reason) {
  return reason.empty() ? std::string() : " (" + reason + ")";
}

}  // namespace

void UnmarkedFiles::Add(const std::string& path, const std::string& reason) {
  ++count_;
  if (first_.size() < kNamedEach) first_.emplace_back(path, reason);
}

std::vector<std::string> UnmarkedFiles::Lines() const {
  std::vector<std::string> lines;
  // Ten files give ten lines, eleven give a single one. first_ cannot be empty in this branch,
  // since Add stores the file on each of its first ten calls.
  if (count_ > kNamedEach) {
    const auto& [path, reason] = first_.front();
    lines.push_back(std::to_string(count_) + " files' archive attributes not cleared, the first " +
                    path + Because(reason) + "; the next incremental backup takes them again");
    return lines;
  }
  for (const auto& [path, reason] : first_) {
    lines.push_back(path + ": archive attribute not cleared" + Because(reason) +
                    "; the next incremental backup takes it again");
  }
  return lines;
}

}  // namespace cli
