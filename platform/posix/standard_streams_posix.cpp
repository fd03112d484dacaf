#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/forward_stream.h"
#include "platform/standard_streams.h"

namespace platform {
namespace {

// A standard stream with the host's reason for its last failure.
class PosixStandardStream : public ForwardStream {
 public:
  std::string FailureReason() const override {
    return failure_ != 0 ? std::strerror(failure_) : std::string();
  }

 protected:
  void ClearFailure() override { failure_ = 0; }

  int failure_ = 0;
};

class StandardInput final : public PosixStandardStream {
 protected:
  int64_t ReadSome(void* buffer, int64_t count) override {
    for (;;) {
      const ssize_t n = read(STDIN_FILENO, buffer, static_cast<size_t>(count));
      if (n >= 0) return n;
      if (errno != EINTR) {
        failure_ = errno;
        return 0;
      }
    }
  }
};

class StandardOutput final : public PosixStandardStream {
 public:
  // A closed pipe then fails the write (EPIPE), which the run reports,
  // instead of ending the process without a word.
  StandardOutput() { std::signal(SIGPIPE, SIG_IGN); }

 protected:
  int64_t WriteSome(const void* buffer, int64_t count) override {
    for (;;) {
      const ssize_t n = write(STDOUT_FILENO, buffer, static_cast<size_t>(count));
      if (n > 0) return n;
      if (n < 0 && errno == EINTR) continue;
      failure_ = n < 0 ? errno : ENOSPC;
      return 0;
    }
  }
};

}  // namespace

std::unique_ptr<Stream> NewStandardInputStream() { return std::make_unique<StandardInput>(); }

std::unique_ptr<Stream> NewStandardOutputStream() { return std::make_unique<StandardOutput>(); }

std::string StandardOutputFile() {
  struct stat status;
  if (fstat(STDOUT_FILENO, &status) != 0 || !S_ISREG(status.st_mode)) return "";
  // The descriptor's file by its name, where the host tells it (Linux).
  std::error_code error;
  const std::filesystem::path path =
      std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(STDOUT_FILENO), error);
  return error ? std::string() : path.string();
}

}  // namespace platform
