// The patterns of --exclude, --exclude-from and --include as bck takes them
// from its command line (UTF-8) into the code page.
#ifndef VASTOR_CLI_PATTERN_OPTIONS_H_
#define VASTOR_CLI_PATTERN_OPTIONS_H_

#include <string>
#include <vector>

#include "cli/console_environment.h"
#include "cli/path_pattern.h"

namespace cli {

// Adds each pattern; UsageError naming the option for one that holds no
// name or a character the code page lacks.
void AddPatterns(const ConsoleEnvironment& env, const std::vector<std::string>& texts,
                 const std::string& option, PathPatterns& patterns);
// Adds the patterns of a file, one a line (UTF-8; blank lines and a line's
// trailing CR are passed over); UsageError when it cannot be read.
void AddPatternFile(const ConsoleEnvironment& env, const std::string& host_path,
                    const std::string& option, PathPatterns& patterns);
// Names on standard error each pattern that picked nothing; true when
// there was one.
bool TellUnpicked(const PathPatterns& patterns, const std::string& option);

}  // namespace cli

#endif  // VASTOR_CLI_PATTERN_OPTIONS_H_
