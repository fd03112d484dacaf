#include <errno.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <memory>

#include "platform/standard_streams.h"

namespace platform {
namespace {

// The most one system call is asked to move.
constexpr int64_t kMaxTransfer = int64_t{1} << 30;
// An archive is read a 4-byte length at a time: each read of the pipe
// fetches this much.
constexpr int64_t kReadAhead = 64 * 1024;

// What both standard streams share: a position that only counts, and the
// host's reason for the last failure.
class ForwardStream : public Stream {
 public:
  int64_t Seek(int64_t offset, SeekOrigin origin) override {
    return offset == 0 && origin == SeekOrigin::kCurrent ? position_ : -1;
  }
  int64_t Size() override { return -1; }
  bool Seekable() const override { return false; }
  std::string FailureReason() const override {
    return failure_ != 0 ? std::strerror(failure_) : std::string();
  }

 protected:
  int64_t position_ = 0;
  int failure_ = 0;
};

class StandardInput final : public ForwardStream {
 public:
  int64_t Read(void* buffer, int64_t count) override {
    failure_ = 0;
    if (count <= 0) return 0;
    if (begin_ == end_) {
      begin_ = 0;
      end_ = ReadDirect(ahead_.get(), kReadAhead);
    }
    const int64_t n = std::min(count, end_ - begin_);
    std::memcpy(buffer, ahead_.get() + begin_, static_cast<size_t>(n));
    begin_ += n;
    position_ += n;
    return n;
  }
  int64_t Write(const void*, int64_t) override { return 0; }

 private:
  int64_t ReadDirect(char* buffer, int64_t count) {
    for (;;) {
      const ssize_t n = read(STDIN_FILENO, buffer, static_cast<size_t>(count));
      if (n >= 0) return n;
      if (errno != EINTR) {
        failure_ = errno;
        return 0;
      }
    }
  }

  std::unique_ptr<char[]> ahead_ = std::make_unique<char[]>(kReadAhead);
  int64_t begin_ = 0;
  int64_t end_ = 0;
};

class StandardOutput final : public ForwardStream {
 public:
  // A closed pipe then fails the write (EPIPE), which the run reports,
  // instead of ending the process without a word.
  StandardOutput() { std::signal(SIGPIPE, SIG_IGN); }

  int64_t Read(void*, int64_t) override { return 0; }
  int64_t Write(const void* buffer, int64_t count) override {
    const auto* bytes = static_cast<const char*>(buffer);
    int64_t done = 0;
    failure_ = 0;
    while (done < count) {
      const ssize_t n = write(STDOUT_FILENO, bytes + done,
                              static_cast<size_t>(std::min(count - done, kMaxTransfer)));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) failure_ = errno;
      if (n == 0) failure_ = ENOSPC;
      if (n <= 0) break;
      done += n;
    }
    position_ += done;
    return done;
  }
};

}  // namespace

std::unique_ptr<Stream> NewStandardInputStream() { return std::make_unique<StandardInput>(); }

std::unique_ptr<Stream> NewStandardOutputStream() { return std::make_unique<StandardOutput>(); }

}  // namespace platform
