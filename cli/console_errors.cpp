/*
 * Prints messages on standard error, flushing each; PrintReason stays silent for exceptions that
 * are no platform::Exception or have no reason.
 */
#include "cli/console_errors.h"

#include <cstdio>

#include "platform/errors.h"

namespace cli {

void PrintError(const std::string& message) {
  std::fprintf(stderr, "bck: %s\n", message.c_str());
  std::fflush(stderr);
}

void PrintReason(const std::exception& e) {
  const auto* failure = dynamic_cast<const platform::Exception*>(&e);
  if (failure != nullptr && !failure->Reason().empty()) PrintError(failure->Reason());
}

}  // namespace cli
