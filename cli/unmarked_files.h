// The files whose archive attributes a backup could not clear, gathered as
// they are told and named once clearing is over: each on a line of its own
// while they are few, else one line with their count and the first. Memory
// stays bounded by the few that are named.
#ifndef VASTOR_CLI_UNMARKED_FILES_H_
#define VASTOR_CLI_UNMARKED_FILES_H_

#include <string>
#include <utility>
#include <vector>

namespace cli {

class UnmarkedFiles {
 public:
  // More than this many are named by one line.
  static constexpr size_t kNamedEach = 10;

  // path: as shown to the user; reason: the host's words, may be empty.
  void Add(const std::string& path, const std::string& reason);
  size_t Count() const { return count_; }
  // The lines to print (UTF-8, without "bck: "); none when nothing was added.
  std::vector<std::string> Lines() const;

 private:
  size_t count_ = 0;
  // The first kNamedEach files with their reasons.
  std::vector<std::pair<std::string, std::string>> first_;
};

}  // namespace cli

#endif  // VASTOR_CLI_UNMARKED_FILES_H_
