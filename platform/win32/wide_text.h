// Text between the layer's encodings and Windows' UTF-16: names and messages
// in the current ANSI code page, arguments and host names in UTF-8.
#ifndef VASTOR_PLATFORM_WIN32_WIDE_TEXT_H_
#define VASTOR_PLATFORM_WIN32_WIDE_TEXT_H_

#include <optional>
#include <string>

namespace platform::win32 {

std::wstring Utf8ToWide(const std::string& utf8);
std::string WideToUtf8(const std::wstring& wide);
// ANSI text of the current code page to UTF-16; nullopt when a byte has no
// character in it.
std::optional<std::wstring> AnsiToWide(const std::string& ansi);
// UTF-16 to the current code page without best-fit mapping; nullopt when a
// character has no byte of its own.
std::optional<std::string> WideToAnsi(const std::wstring& wide);
// The same with '?' for each such character.
std::string WideToAnsiLossy(const std::wstring& wide);

}  // namespace platform::win32

#endif  // VASTOR_PLATFORM_WIN32_WIDE_TEXT_H_
