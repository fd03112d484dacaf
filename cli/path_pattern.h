// The patterns of --exclude and --include, which pick files by their path:
// "\" and "/" separate names; "*" (any run of characters) and "?" (one
// character) stay within one name; letters match without regard to case,
// as names in an archive compare. A pattern of one name matches that name
// at any depth; a pattern with a separator matches the path's leading
// names. Either way a pattern that matches a directory matches all below
// it. A leading drive ("c:") is passed over, in the pattern and in the
// path. Patterns and paths are in the code page.
#ifndef VASTOR_CLI_PATH_PATTERN_H_
#define VASTOR_CLI_PATH_PATTERN_H_

#include <string>
#include <vector>

namespace cli {

class PathPattern {
 public:
  explicit PathPattern(const std::string& pattern);

  // True for a pattern with no name in it ("", "/", "./").
  bool Empty() const { return names_.empty(); }
  bool Matches(const std::string& path) const;
  // The pattern as given.
  const std::string& text() const { return text_; }

 private:
  std::string text_;
  std::vector<std::string> names_;  // in lower case, without a drive
  bool anchored_;                   // the pattern holds a separator
};

// Any number of patterns; a path is picked when one of them matches.
class PathPatterns {
 public:
  void Add(const PathPattern& pattern);
  bool Empty() const { return patterns_.empty(); }
  bool AnyMatches(const std::string& path) const;
  // AnyMatches, noting each pattern that matches: a pattern that picks
  // nothing is a mistake to tell, as a misspelt name would be.
  bool Pick(const std::string& path);
  // The patterns (as given) that Pick found nothing for.
  std::vector<std::string> Unpicked() const;

 private:
  std::vector<PathPattern> patterns_;
  std::vector<bool> picked_;
};

}  // namespace cli

#endif  // VASTOR_CLI_PATH_PATTERN_H_
