/*
 * Turns Windows error codes into the system's own message text and into Status values that carry
 * both the code and that text after the caller's context.
 */
#include "platform/win32/win_error.h"

#include <windows.h>

#include "platform/win32/wide_text.h"

namespace platform::win32 {

std::string ErrorText(unsigned long error) {
  wchar_t* buffer = nullptr;
  // With ALLOCATE_BUFFER the system allocates the text and stores its address in buffer, hence the
  // cast and the LocalFree.
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  if (n == 0 || buffer == nullptr) return "error " + std::to_string(error);
  std::wstring text(buffer, n);
  LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ' ||
                           text.back() == L'.')) {
    text.pop_back();
  }
  return WideToAnsiLossy(text);
}

Status ErrorStatus(const std::string& context, unsigned long error) {
  // A failure that left no code is still a failure.
  const int code = error == ERROR_SUCCESS ? kErrorGenFailure : static_cast<int>(error);
  return Status::Error(code, context + ": " + ErrorText(static_cast<unsigned long>(code)));
}

// Call it right after the failure, since another API call in between may overwrite the thread's
// last error.
Status LastErrorStatus(const std::string& context) { return ErrorStatus(context, GetLastError()); }

}  // namespace platform::win32
