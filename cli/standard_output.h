// What bck writes on standard output goes through here, so that a write
// that fails (a full disk, a file-size limit) is noticed: the run then says
// so, with the host's reason, and exits 1 rather than leave a cut listing or
// JSON document behind a status of 0.
#ifndef VASTOR_CLI_STANDARD_OUTPUT_H_
#define VASTOR_CLI_STANDARD_OUTPUT_H_

#include <cstdio>

namespace cli {

#if defined(__GNUC__)
#define BCK_PRINTF_FORMAT(f, a) __attribute__((format(printf, f, a)))
#else
#define BCK_PRINTF_FORMAT(f, a)
#endif

// printf onto standard output.
void PrintOut(const char* format, ...) BCK_PRINTF_FORMAT(1, 2);
// printf onto stream, standard output or standard error.
void PrintOn(std::FILE* stream, const char* format, ...) BCK_PRINTF_FORMAT(2, 3);
// To be called after a direct write onto stream: notes a failure of
// standard output with its reason while errno still holds it.
void NoteWrite(std::FILE* stream);
// Flushes standard output and notes a failure.
void FlushOut();
// Flushes stream, standard output or standard error.
void FlushOn(std::FILE* stream);
// Flushes standard output; once it has failed, says so on standard error
// (once, before the summary line); true when it has failed.
bool TellOutFailure();
// TellOutFailure, then the exit status: 1 for a status of 0 once standard
// output has failed, else the status as it is.
int FinishOut(int status);

}  // namespace cli

#endif  // VASTOR_CLI_STANDARD_OUTPUT_H_
