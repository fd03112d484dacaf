// Runs the built bck program in a test: its own settings file and data
// folders (nothing of the user's is read or touched), a working directory,
// text for its standard input, and its outputs and exit status collected.
#ifndef VASTOR_TESTS_CLI_BCK_RUNNER_H_
#define VASTOR_TESTS_CLI_BCK_RUNNER_H_

#include <sys/types.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace bck_test {

struct BckResult {
  int status = -1;  // the exit status; -1 when a signal ended the process
  int signal = 0;   // the signal that ended it, if any
  std::string out;  // standard output
  std::string err;  // standard error
};

// A bck process left running: its standard input is a pipe held open by the
// test, so that a question waits until the test answers, closes it or sends
// a signal.
class BckProcess {
 public:
  BckProcess(pid_t pid, int stdin_fd, std::string out_path, std::string err_path)
      : pid_(pid),
        stdin_fd_(stdin_fd),
        out_path_(std::move(out_path)),
        err_path_(std::move(err_path)) {}
  BckProcess(const BckProcess&) = delete;
  BckProcess& operator=(const BckProcess&) = delete;
  ~BckProcess();

  // What it has written on standard error so far.
  std::string ErrSoFar() const;
  // Waits until standard error holds text; false when the process ended
  // first or 20 seconds passed.
  bool WaitForErr(const std::string& text) const;
  void Signal(int signal) const;
  // Writes text to its standard input (the answer to a question).
  void Answer(const std::string& text) const;
  // Closes standard input, waits for the end and collects the outputs.
  BckResult Wait();

 private:
  pid_t pid_;
  int stdin_fd_;
  std::string out_path_;
  std::string err_path_;
  bool waited_ = false;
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
  // Starts bck with args and leaves it running (see BckProcess).
  std::unique_ptr<BckProcess> Start(const std::vector<std::string>& args) const;
  // Runs `writer | reader`, two programs with their arguments (BckArgs for
  // bck) joined by a pipe: the writer's standard output is the reader's
  // standard input; the writer reads empty input. Both see the folder's
  // settings; the results are the writer's and the reader's.
  std::pair<BckResult, BckResult> RunPipe(const std::vector<std::string>& writer,
                                          const std::vector<std::string>& reader) const;
  // Runs a program with its arguments with a terminal (a pseudo-terminal)
  // as its standard input or its standard output; the other one is empty
  // input or collected output.
  BckResult RunOnTerminal(const std::vector<std::string>& argv, bool terminal_input) const;
  // The program and arguments that run bck with args.
  static std::vector<std::string> BckArgs(const std::vector<std::string>& args);

 private:
  std::string folder_;
};

// The bytes of a host file; empty when it cannot be read.
std::string ReadHostFile(const std::string& path);

}  // namespace bck_test

#endif  // VASTOR_TESTS_CLI_BCK_RUNNER_H_
