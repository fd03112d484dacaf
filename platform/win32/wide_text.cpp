#include "platform/win32/wide_text.h"

#include <windows.h>

#include "platform/code_page.h"

namespace platform::win32 {
namespace {

UINT CurrentCodePage() { return static_cast<UINT>(CodePage::Current().Number()); }

// One conversion to UTF-16; nullopt when a byte cannot be converted.
std::optional<std::wstring> ToWide(UINT code_page, const std::string& text) {
  if (text.empty()) return std::wstring();
  const int length = static_cast<int>(text.size());
  const int n =
      MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
  if (n <= 0) return std::nullopt;
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, text.data(), length, wide.data(), n);
  return wide;
}

// One conversion from UTF-16; *lossy tells whether '?' stood in for a
// character that the code page lacks.
std::string FromWide(UINT code_page, const std::wstring& wide, bool* lossy) {
  *lossy = false;
  if (wide.empty()) return std::string();
  const int length = static_cast<int>(wide.size());
  const bool utf8 = code_page == CP_UTF8;
  const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
  BOOL used_default = FALSE;
  BOOL* used = utf8 ? nullptr : &used_default;
  const char* default_char = utf8 ? nullptr : "?";
  const int n =
      WideCharToMultiByte(code_page, flags, wide.data(), length, nullptr, 0, default_char, used);
  if (n <= 0) {
    *lossy = true;
    return std::string(wide.size(), '?');
  }
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(code_page, flags, wide.data(), length, out.data(), n, default_char, used);
  *lossy = used_default != FALSE;
  return out;
}

}  // namespace

std::wstring Utf8ToWide(const std::string& utf8) {
  // Ill-formed bytes become U+FFFD rather than failing the whole text.
  if (utf8.empty()) return std::wstring();
  const int length = static_cast<int>(utf8.size());
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
  std::wstring wide(static_cast<size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, wide.data(), n);
  return wide;
}

std::string WideToUtf8(const std::wstring& wide) {
  bool lossy = false;
  return FromWide(CP_UTF8, wide, &lossy);
}

std::optional<std::wstring> AnsiToWide(const std::string& ansi) {
  return ToWide(CurrentCodePage(), ansi);
}

std::optional<std::string> WideToAnsi(const std::wstring& wide) {
  bool lossy = false;
  std::string ansi = FromWide(CurrentCodePage(), wide, &lossy);
  if (lossy) return std::nullopt;
  return ansi;
}

std::string WideToAnsiLossy(const std::wstring& wide) {
  // One '?' for each character, also for one that UTF-16 writes as a pair
  // of surrogates (where WideCharToMultiByte puts one for each half); the
  // code page's table is the system's own.
  return CodePage::Current().FromUtf8Lossy(WideToUtf8(wide));
}

}  // namespace platform::win32
