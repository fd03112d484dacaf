// Runs the built bck program in a test: its own settings file and data
// folders (nothing of the user's is read or touched), a working directory,
// text for its standard input, and its outputs and exit status collected.
#ifndef VASTOR_TESTS_CLI_BCK_RUNNER_H_
#define VASTOR_TESTS_CLI_BCK_RUNNER_H_

#include <string>
#include <vector>

namespace bck_test {

struct BckResult {
  int status = -1;     // the exit status; -1 when a signal ended the process
  int signal = 0;      // the signal that ended it, if any
  std::string out;     // standard output
  std::string err;     // standard error
};

class BckRunner {
 public:
  // folder: a host folder of the test that holds the settings file and the
  // program's data, state and configuration folders.
  explicit BckRunner(std::string folder);

  // Writes the settings file that every run reads (VASTOR_BACKUP_CONFIG).
  void WriteSettings(const std::string& text) const;
  // Runs bck with args in the working directory cwd (the folder when empty),
  // with stdin as its standard input. A non-empty shell_prefix runs it as
  // `sh -c '<shell_prefix>; exec bck "$@"'`, for limits set with ulimit.
  BckResult Run(const std::vector<std::string>& args, const std::string& stdin_text = "",
                const std::string& cwd = "", const std::string& shell_prefix = "") const;

 private:
  std::string folder_;
};

// The bytes of a host file; empty when it cannot be read.
std::string ReadHostFile(const std::string& path);

}  // namespace bck_test

#endif  // VASTOR_TESTS_CLI_BCK_RUNNER_H_
