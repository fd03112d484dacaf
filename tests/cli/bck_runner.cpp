/*
 * Starts programs in child processes with fork and exec, and gathers their exit status and
 * outputs. The parent lays out the argument pointers before the fork; the child connects its
 * standard streams, points the settings and data variables into the test's folder and becomes the
 * program; the parent then reaps it and reads the output files. Runs of one folder share
 * stdout.txt and stderr.txt, so a started process must be waited for before the next run, or the
 * two overwrite each other's output.
 */
#include "bck_runner.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace bck_test {
namespace {

void WriteHostFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + path);
}

// The child's side of a run: the descriptors as standard streams, the
// folder's settings and data, then the program (bck itself, or another
// that a pipe joins to it).
[[noreturn]] void ExecWith(const std::string& folder, int in, int out, int err,
                           const std::string& cwd, std::vector<char*>& raw) {
  // A descriptor that the caller failed to open arrives here as -1 and ends the child with 127, as
  // a failing exec does.
  if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
      chdir((cwd.empty() ? folder : cwd).c_str()) != 0) {
    // _exit rather than exit: the child must not run the test process's exit handlers or flush its
    // copied stdio buffers.
    _exit(127);
  }
  setenv("VASTOR_BACKUP_CONFIG", (folder + "/settings.ini").c_str(), 1);
  setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
  setenv("XDG_STATE_HOME", (folder + "/state").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
  execvp(raw[0], raw.data());
  _exit(127);
}

int CreateOutput(const std::string& path) {
  return open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
}

[[noreturn]] void ExecBck(const std::string& folder, int in, const std::string& out_path,
                          const std::string& err_path, const std::string& cwd,
                          std::vector<char*>& raw) {
  ExecWith(folder, in, CreateOutput(out_path), CreateOutput(err_path), cwd, raw);
}

// The pointers refer into argv's own strings, so argv must stay alive and unchanged until the
// exec; the closing null is how execvp finds the end.
std::vector<char*> RawArgs(std::vector<std::string>& argv) {
  std::vector<char*> raw;
  for (std::string& arg : argv) raw.push_back(arg.data());
  raw.push_back(nullptr);
  return raw;
}

// Blocks until the process ends, so the files are complete when read. An exit with 3 gives status
// 3 and signal 0; a death by SIGKILL leaves status at -1 and sets signal to 9.
BckResult Collect(pid_t pid, const std::string& out_path, const std::string& err_path) {
  int wait_status = 0;
  if (waitpid(pid, &wait_status, 0) != pid) throw std::runtime_error("waitpid failed");
  BckResult result;
  if (WIFEXITED(wait_status)) result.status = WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) result.signal = WTERMSIG(wait_status);
  result.out = ReadHostFile(out_path);
  result.err = ReadHostFile(err_path);
  return result;
}

}  // namespace

// Kills before waiting, since Wait blocks until the process ends and one that ignores the end of
// its input would hang the test.
BckProcess::~BckProcess() {
  if (waited_) return;
  kill(pid_, SIGKILL);
  Wait();
}

std::string BckProcess::ErrSoFar() const { return ReadHostFile(err_path_); }

bool BckProcess::WaitForErr(const std::string& text) const {
  for (int i = 0; i < 4000; ++i) {
    if (ErrSoFar().find(text) != std::string::npos) return true;
    // Zeroed because waitid also returns 0 while the process still runs; si_pid then stays 0 and
    // does not match.
    siginfo_t info{};
    // Ended already? Asked without reaping it, so that Wait still collects.
    if (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
        info.si_pid == pid_) {
      // Looked at once more: the text may have been written between the read above and the
      // process's end.
      return ErrSoFar().find(text) != std::string::npos;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// Only valid before Wait: once reaped, the pid may belong to another process.
void BckProcess::Signal(int signal) const { kill(pid_, signal); }

void BckProcess::Answer(const std::string& text) const {
  if (write(stdin_fd_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
    throw std::runtime_error("cannot answer bck");
  }
}

BckResult BckProcess::Wait() {
  // Closed first: a process still reading its input sees the end instead of waiting for an answer
  // while this waits for it.
  if (stdin_fd_ >= 0) close(stdin_fd_);
  stdin_fd_ = -1;
  waited_ = true;
  return Collect(pid_, out_path_, err_path_);
}

std::unique_ptr<BckProcess> BckRunner::Start(const std::vector<std::string>& args) const {
  const std::string out_path = folder_ + "/stdout.txt";
  const std::string err_path = folder_ + "/stderr.txt";
  std::vector<std::string> argv = {BCK_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> raw;
  for (std::string& arg : argv) raw.push_back(arg.data());
  raw.push_back(nullptr);
  // Nothing of an earlier run may pass for this one's output.
  WriteHostFile(out_path, "");
  WriteHostFile(err_path, "");
  int in[2];
  if (pipe(in) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // The child's own copy of the writing end would keep its input from ever ending.
    close(in[1]);
    ExecBck(folder_, in[0], out_path, err_path, "", raw);
  }
  close(in[0]);
  return std::make_unique<BckProcess>(pid, in[1], out_path, err_path);
}

std::string ReadHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

BckRunner::BckRunner(std::string folder) : folder_(std::move(folder)) { WriteSettings(""); }

void BckRunner::WriteSettings(const std::string& text) const {
  WriteHostFile(folder_ + "/settings.ini", text);
}

BckResult BckRunner::Run(const std::vector<std::string>& args, const std::string& stdin_text,
                         const std::string& cwd, const std::string& shell_prefix) const {
  const std::string in_path = folder_ + "/stdin.txt";
  const std::string out_path = folder_ + "/stdout.txt";
  const std::string err_path = folder_ + "/stderr.txt";
  WriteHostFile(in_path, stdin_text);

  std::vector<std::string> argv;
  if (!shell_prefix.empty()) {
    // sh takes the word after the script as $0 and the rest as $@, so the arguments need no
    // quoting. exec replaces the shell, so limits set by the prefix hold for bck, and the status
    // or signal collected is bck's own.
    argv = {"/bin/sh", "-c", shell_prefix + "; exec \"$0\" \"$@\"", BCK_PATH};
  } else {
    argv = {BCK_PATH};
  }
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> raw;
  for (std::string& arg : argv) raw.push_back(arg.data());
  raw.push_back(nullptr);

  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) ExecBck(folder_, open(in_path.c_str(), O_RDONLY), out_path, err_path, cwd, raw);
  return Collect(pid, out_path, err_path);
}

}  // namespace bck_test

namespace bck_test {

std::vector<std::string> BckRunner::BckArgs(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {BCK_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

std::pair<BckResult, BckResult> BckRunner::RunPipe(const std::vector<std::string>& writer,
                                                   const std::vector<std::string>& reader) const {
  const std::string paths[] = {folder_ + "/writer-out.txt", folder_ + "/writer-err.txt",
                               folder_ + "/stdout.txt", folder_ + "/stderr.txt"};
  int joint[2];
  if (pipe(joint) != 0) throw std::runtime_error("pipe failed");
  std::vector<std::string> writer_argv = writer;
  std::vector<std::string> reader_argv = reader;
  std::vector<char*> writer_raw = RawArgs(writer_argv);
  std::vector<char*> reader_raw = RawArgs(reader_argv);
  const pid_t writer_pid = fork();
  if (writer_pid < 0) throw std::runtime_error("fork failed");
  if (writer_pid == 0) {
    // Otherwise the writer would itself keep a reading end open and never meet a closed pipe.
    close(joint[0]);
    ExecWith(folder_, open("/dev/null", O_RDONLY), joint[1], CreateOutput(paths[1]), "",
             writer_raw);
  }
  const pid_t reader_pid = fork();
  if (reader_pid < 0) throw std::runtime_error("fork failed");
  if (reader_pid == 0) {
    close(joint[1]);
    ExecWith(folder_, joint[0], CreateOutput(paths[2]), CreateOutput(paths[3]), "", reader_raw);
  }
  // Only the two children hold the pipe: the reader sees its end when the
  // writer ends, and the writer a closed pipe when the reader does.
  close(joint[0]);
  close(joint[1]);
  // The writer's output went into the pipe; this gives Collect an empty file to read for it.
  WriteHostFile(paths[0], "");
  BckResult reader_result = Collect(reader_pid, paths[2], paths[3]);
  BckResult writer_result = Collect(writer_pid, paths[0], paths[1]);
  return {writer_result, reader_result};
}

BckResult BckRunner::RunOnTerminal(const std::vector<std::string>& argv,
                                   bool terminal_input) const {
  const std::string out_path = folder_ + "/stdout.txt";
  const std::string err_path = folder_ + "/stderr.txt";
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    throw std::runtime_error("no pseudo-terminal");
  }
  const std::string terminal = ptsname(master);
  // With the terminal as output the child never creates this file; emptied here, it cannot show an
  // earlier run's output.
  WriteHostFile(out_path, "");
  std::vector<std::string> args = argv;
  std::vector<char*> raw = RawArgs(args);
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    const int tty = open(terminal.c_str(), O_RDWR | O_NOCTTY);
    const int in = terminal_input ? tty : open("/dev/null", O_RDONLY);
    const int out = terminal_input ? CreateOutput(out_path) : tty;
    ExecWith(folder_, in, out, CreateOutput(err_path), "", raw);
  }
  BckResult result = Collect(pid, out_path, err_path);
  // Held open until the child has ended: closing the master earlier would hang up its terminal.
  close(master);
  return result;
}

}  // namespace bck_test
