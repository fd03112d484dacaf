#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/standard_streams.h"
#include "platform/win32/win_error.h"

namespace platform {
namespace {

// The most one call is asked to move.
constexpr int64_t kMaxTransfer = int64_t{1} << 30;
// An archive is read a 4-byte length at a time: each read of the pipe
// fetches this much.
constexpr DWORD kReadAhead = 64 * 1024;

// What both standard streams share: a position that only counts, and the
// system's words for the last failure.
class ForwardStream : public Stream {
 public:
  int64_t Seek(int64_t offset, SeekOrigin origin) override {
    return offset == 0 && origin == SeekOrigin::kCurrent ? position_ : -1;
  }
  int64_t Size() override { return -1; }
  bool Seekable() const override { return false; }
  std::string FailureReason() const override {
    return failure_ != ERROR_SUCCESS ? win32::ErrorText(failure_) : std::string();
  }

 protected:
  int64_t position_ = 0;
  DWORD failure_ = ERROR_SUCCESS;
};

class StandardInput final : public ForwardStream {
 public:
  // Whatever else reads standard input takes its bytes as they are.
  StandardInput() : handle_(GetStdHandle(STD_INPUT_HANDLE)) { _setmode(_fileno(stdin), _O_BINARY); }

  int64_t Read(void* buffer, int64_t count) override {
    failure_ = ERROR_SUCCESS;
    if (count <= 0) return 0;
    if (begin_ == end_) {
      begin_ = 0;
      DWORD n = 0;
      if (!ReadFile(handle_, ahead_.get(), kReadAhead, &n, nullptr)) {
        // The writer's end of a pipe closed: the end of input.
        const DWORD error = GetLastError();
        if (error != ERROR_BROKEN_PIPE) failure_ = error;
        n = 0;
      }
      end_ = n;
    }
    const int64_t n = std::min(count, end_ - begin_);
    std::memcpy(buffer, ahead_.get() + begin_, static_cast<size_t>(n));
    begin_ += n;
    position_ += n;
    return n;
  }
  int64_t Write(const void*, int64_t) override { return 0; }

 private:
  HANDLE handle_;
  std::unique_ptr<char[]> ahead_ = std::make_unique<char[]>(kReadAhead);
  int64_t begin_ = 0;
  int64_t end_ = 0;
};

class StandardOutput final : public ForwardStream {
 public:
  // No line ends are translated in the archive, nor in anything else
  // written to standard output.
  StandardOutput() : handle_(GetStdHandle(STD_OUTPUT_HANDLE)) {
    std::fflush(stdout);
    _setmode(_fileno(stdout), _O_BINARY);
  }

  int64_t Read(void*, int64_t) override { return 0; }
  int64_t Write(const void* buffer, int64_t count) override {
    const auto* bytes = static_cast<const char*>(buffer);
    int64_t done = 0;
    failure_ = ERROR_SUCCESS;
    while (done < count) {
      DWORD n = 0;
      const DWORD ask = static_cast<DWORD>(std::min(count - done, kMaxTransfer));
      if (!WriteFile(handle_, bytes + done, ask, &n, nullptr)) {
        failure_ = GetLastError();
        break;
      }
      if (n == 0) {
        failure_ = ERROR_DISK_FULL;
        break;
      }
      done += n;
    }
    position_ += done;
    return done;
  }

 private:
  HANDLE handle_;
};

}  // namespace

std::unique_ptr<Stream> NewStandardInputStream() { return std::make_unique<StandardInput>(); }

std::unique_ptr<Stream> NewStandardOutputStream() { return std::make_unique<StandardOutput>(); }

}  // namespace platform
