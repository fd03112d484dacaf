/*
 * Matches paths against patterns name by name. Names splits pattern and path in the same way, so
 * both are compared in lower case and without a drive, and NameMatches compares one pair of names.
 * PathPatterns adds a record of which patterns have matched, which Pick fills and Unpicked reads.
 */
#include "cli/path_pattern.h"

#include <string_view>

#include "platform/code_page.h"

namespace cli {
namespace {

// The names of a path in lower case, without its drive; empty names and
// "." are dropped.
std::vector<std::string> Names(const std::string& path) {
  std::vector<std::string> names;
  const std::string lower = platform::CodePage::Current().LowerCase(path);
  size_t start = 0;
  while (start <= lower.size()) {
    size_t end = lower.find_first_of("\\/", start);
    if (end == std::string::npos) end = lower.size();
    const std::string name = lower.substr(start, end - start);
    if (!name.empty() && name != ".") names.push_back(name);
    // When no separator is left, end is the path's size, so start passes it and the loop ends.
    start = end + 1;
  }
  // Only a first name of two characters ending in a colon is a drive: "c:\data\a.db" gives "data"
  // and "a.db".
  if (!names.empty() && names.front().size() == 2 && names.front()[1] == ':') {
    names.erase(names.begin());
  }
  return names;
}

// One name against one name's pattern; "*" takes the shortest run that lets
// the rest match, going back to the last "*" on a mismatch.
bool NameMatches(std::string_view pattern, std::string_view name) {
  size_t p = 0;
  size_t n = 0;
  size_t star = std::string_view::npos;
  size_t resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      // The star first stands for nothing; resume marks where the name goes on after it.
      star = p++;
      resume = n;
    } else if (star != std::string_view::npos) {
      // Lets the last star take one more character and tries again. "*ab" on "aab" matches "a",
      // fails on the second "a", then restarts there and matches "ab".
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Pattern left over after trailing stars still needs characters that the name does not have.
  return p == pattern.size();
}

}  // namespace

PathPattern::PathPattern(const std::string& pattern)
    : text_(pattern),
      names_(Names(pattern)),
      anchored_(pattern.find_first_of("\\/") != std::string::npos) {}

bool PathPattern::Matches(const std::string& path) const {
  const std::vector<std::string> names = Names(path);
  // "/tmp" also has one name, but its separator ties it to the start of the path.
  if (!anchored_ && names_.size() == 1) {
    for (const std::string& name : names) {
      if (NameMatches(names_.front(), name)) return true;
    }
    return false;
  }
  // A pattern without names would pass the loop below and match every path.
  if (names_.empty() || names.size() < names_.size()) return false;
  for (size_t i = 0; i < names_.size(); ++i) {
    if (!NameMatches(names_[i], names[i])) return false;
  }
  // Further names in the path are not looked at, so "data\old" also matches "data\old\a.db".
  return true;
}

void PathPatterns::Add(const PathPattern& pattern) {
  patterns_.push_back(pattern);
  // Kept in step with patterns_: the same index means the same pattern.
  picked_.push_back(false);
}

bool PathPatterns::Pick(const std::string& path) {
  bool any = false;
  for (size_t i = 0; i < patterns_.size(); ++i) {
    // Does not stop at the first match, since every pattern that matches has to be marked.
    if (patterns_[i].Matches(path)) picked_[i] = any = true;
  }
  return any;
}

std::vector<std::string> PathPatterns::Unpicked() const {
  std::vector<std::string> texts;
  for (size_t i = 0; i < patterns_.size(); ++i) {
    if (!picked_[i]) texts.push_back(patterns_[i].text());
  }
  return texts;
}

bool PathPatterns::AnyMatches(const std::string& path) const {
  for (const PathPattern& pattern : patterns_) {
    if (pattern.Matches(path)) return true;
  }
  return false;
}

}  // namespace cli
