#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/forward_stream.h"
#include "platform/standard_streams.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win_error.h"

namespace platform {
namespace {

// A standard stream with the system's words for its last failure.
class Win32StandardStream : public ForwardStream {
 public:
  std::string FailureReason() const override {
    return failure_ != ERROR_SUCCESS ? win32::ErrorText(failure_) : std::string();
  }

 protected:
  void ClearFailure() override { failure_ = ERROR_SUCCESS; }

  DWORD failure_ = ERROR_SUCCESS;
};

class StandardInput final : public Win32StandardStream {
 public:
  // Whatever else reads standard input takes its bytes as they are.
  StandardInput() : handle_(GetStdHandle(STD_INPUT_HANDLE)) { _setmode(_fileno(stdin), _O_BINARY); }

 protected:
  int64_t ReadSome(void* buffer, int64_t count) override {
    DWORD n = 0;
    if (!ReadFile(handle_, buffer, static_cast<DWORD>(count), &n, nullptr)) {
      // The writer's end of a pipe closed: the end of input.
      const DWORD error = GetLastError();
      if (error != ERROR_BROKEN_PIPE) failure_ = error;
      return 0;
    }
    return n;
  }

 private:
  HANDLE handle_;
};

class StandardOutput final : public Win32StandardStream {
 public:
  // No line ends are translated in the archive, nor in anything else
  // written to standard output.
  StandardOutput() : handle_(GetStdHandle(STD_OUTPUT_HANDLE)) {
    std::fflush(stdout);
    _setmode(_fileno(stdout), _O_BINARY);
  }

 protected:
  int64_t WriteSome(const void* buffer, int64_t count) override {
    DWORD n = 0;
    if (!WriteFile(handle_, buffer, static_cast<DWORD>(count), &n, nullptr)) {
      failure_ = GetLastError();
      return 0;
    }
    if (n == 0) failure_ = ERROR_DISK_FULL;
    return n;
  }

 private:
  HANDLE handle_;
};

}  // namespace

std::unique_ptr<Stream> NewStandardInputStream() { return std::make_unique<StandardInput>(); }

std::unique_ptr<Stream> NewStandardOutputStream() { return std::make_unique<StandardOutput>(); }

std::string StandardOutputFile() {
  const HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr ||
      GetFileType(handle) != FILE_TYPE_DISK) {
    return "";
  }
  wchar_t path[MAX_PATH + 8];
  const DWORD length =
      GetFinalPathNameByHandleW(handle, path, MAX_PATH + 8, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (length == 0 || length >= MAX_PATH + 8) return "";
  std::wstring name(path, length);
  // "\\?\C:\..." names the drive path after its prefix.
  if (name.starts_with(L"\\\\?\\")) name.erase(0, 4);
  return win32::WideToUtf8(name);
}

}  // namespace platform
