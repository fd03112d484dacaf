#include "cli/console_errors.h"

#include <cstdio>

namespace cli {

void PrintError(const std::string& message) {
  std::fprintf(stderr, "bck: %s\n", message.c_str());
  std::fflush(stderr);
}

}  // namespace cli
