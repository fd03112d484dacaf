// What bck --version prints: the program's version, the archive engine's
// Version property and the zlib the program runs with.
#ifndef VASTOR_CLI_VERSION_TEXT_H_
#define VASTOR_CLI_VERSION_TEXT_H_

#include <string>

namespace cli {

// "bck 1.0.0\nengine 3.00\nzlib 1.2.13" (no final line end).
std::string VersionText();

}  // namespace cli

#endif  // VASTOR_CLI_VERSION_TEXT_H_
