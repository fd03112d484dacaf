/*
 * Prints in printf style and remembers whether standard output failed. Writes and flushes pass
 * their result to Note, which keeps the first failure in one state shared by the whole process;
 * other streams are not tracked. FinishOut belongs after the last output, since it flushes, has
 * the failure told once and settles the exit status.
 */
#include "cli/standard_output.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <string>

#include "cli/console_errors.h"

namespace cli {
namespace {

// The first failure's reason: later ones only repeat it.
struct OutState {
  bool failed = false;
  bool told = false;
  std::string reason;
};

OutState& State() {
  static OutState state;
  return state;
}

void Note(bool failed) {
  OutState& state = State();
  if (state.failed || !(failed || std::ferror(stdout) != 0)) return;
  state.failed = true;
  state.reason = errno != 0 ? std::strerror(errno) : "the write failed";
}

void VPrint(std::FILE* stream, const char* format, std::va_list args) {
  // Cleared so that Note does not take an older error for the reason.
  errno = 0;
  const int written = std::vfprintf(stream, format, args);
  if (stream == stdout) Note(written < 0);
}

}  // namespace

void PrintOut(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  VPrint(stdout, format, args);
  va_end(args);
}

void PrintOn(std::FILE* stream, const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  VPrint(stream, format, args);
  va_end(args);
}

void NoteWrite(std::FILE* stream) {
  if (stream == stdout) Note(false);
}

void FlushOut() { FlushOn(stdout); }

void FlushOn(std::FILE* stream) {
  errno = 0;
  const bool failed = std::fflush(stream) != 0;
  if (stream == stdout) Note(failed);
}

bool TellOutFailure() {
  FlushOut();
  OutState& state = State();
  if (state.failed && !state.told) {
    state.told = true;
    PrintError("cannot write to standard output: " + state.reason);
  }
  return state.failed;
}

int FinishOut(int status) {
  if (!TellOutFailure()) return status;
  // A status that already tells a failure is kept.
  return status == kExitOk ? kExitFailed : status;
}

}  // namespace cli
