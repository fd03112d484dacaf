// Runs bck.exe from beside the test program, as Windows starts a process:
// its own settings file, standard input from a text, standard output and
// error collected.
#ifndef VASTOR_TESTS_CLI_WIN32_BCK_PROCESS_H_
#define VASTOR_TESTS_CLI_WIN32_BCK_PROCESS_H_

#include <string>
#include <vector>

namespace bck_test {

struct BckResult {
  int status = -1;  // the exit status; -1 when the process could not start
  std::string out;  // standard output
  std::string err;  // standard error
};

// folder: a folder of the test (a Windows path) for the settings file and
// the captured streams. args are UTF-8.
BckResult RunBck(const std::string& folder, const std::vector<std::string>& args,
                 const std::string& stdin_text = "");

}  // namespace bck_test

#endif  // VASTOR_TESTS_CLI_WIN32_BCK_PROCESS_H_
