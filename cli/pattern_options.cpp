/*
 * Turns pattern texts from the command line or a file into PathPatterns, and reports those that
 * found nothing. AddPatternFile only gathers lines and leaves the conversion and checks to
 * AddPatterns. TellUnpicked makes sense only after the entries have gone through Pick.
 */
#include "cli/pattern_options.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "cli/console_errors.h"

namespace cli {

void AddPatterns(const ConsoleEnvironment& env, const std::vector<std::string>& texts,
                 const std::string& option, PathPatterns& patterns) {
  for (const std::string& text : texts) {
    const PathPattern pattern(env.ToCodePage(text, option));
    // Such a pattern could never match, so it is refused; patterns before it have already been
    // added.
    if (pattern.Empty()) throw UsageError(option + " \"" + text + "\" names nothing");
    patterns.Add(pattern);
  }
}

void AddPatternFile(const ConsoleEnvironment& env, const std::string& host_path,
                    const std::string& option, PathPatterns& patterns) {
  std::ifstream in(host_path, std::ios::binary);
  if (!in) {
    throw UsageError(option + " \"" + host_path + "\" cannot be read: " + std::strerror(errno));
  }
  std::vector<std::string> texts;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Blank lines are dropped here because AddPatterns would refuse an empty one. Other lines keep
    // their spaces, which may belong to a name.
    if (line.find_first_not_of(" \t") != std::string::npos) texts.push_back(line);
  }
  // Reaching the end of the file also stops getline; bad() singles out a read error.
  if (in.bad()) throw UsageError(option + " \"" + host_path + "\" cannot be read");
  // The file's name joins the option, so an error tells where the pattern came from.
  AddPatterns(env, texts, option + " " + host_path, patterns);
}
bool TellUnpicked(const PathPatterns& patterns, const std::string& option) {
  const std::vector<std::string> unpicked = patterns.Unpicked();
  for (const std::string& text : unpicked) {
    PrintError(option + " \"" + ConsoleEnvironment::ToUtf8(text) + "\" picks no entry");
  }
  return !unpicked.empty();
}

}  // namespace cli
