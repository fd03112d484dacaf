#include "bck_runner.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace bck_test {
namespace {

void WriteHostFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace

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
  if (pid == 0) {
    const int in = open(in_path.c_str(), O_RDONLY);
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 ||
        dup2(err, 2) < 0 || chdir((cwd.empty() ? folder_ : cwd).c_str()) != 0) {
      _exit(127);
    }
    setenv("VASTOR_BACKUP_CONFIG", (folder_ + "/settings.ini").c_str(), 1);
    setenv("XDG_DATA_HOME", (folder_ + "/data").c_str(), 1);
    setenv("XDG_STATE_HOME", (folder_ + "/state").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder_ + "/config").c_str(), 1);
    execv(raw[0], raw.data());
    _exit(127);
  }
  int wait_status = 0;
  if (waitpid(pid, &wait_status, 0) != pid) throw std::runtime_error("waitpid failed");
  BckResult result;
  if (WIFEXITED(wait_status)) result.status = WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) result.signal = WTERMSIG(wait_status);
  result.out = ReadHostFile(out_path);
  result.err = ReadHostFile(err_path);
  return result;
}

}  // namespace bck_test
