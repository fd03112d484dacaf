// The code page's table from Windows' own conversion: each byte through
// MultiByteToWideChar, which refuses bytes the page leaves undefined.
#include <windows.h>

#include <stdexcept>
#include <string>

#include "platform/code_page_table.h"

namespace platform {

void ReadCodePageTable(int number, char32_t no_character, char32_t* table) {
  CPINFOEXW info{};
  if (number <= 0 || !GetCPInfoExW(static_cast<UINT>(number), 0, &info)) {
    throw std::invalid_argument("Unknown code page " + std::to_string(number));
  }
  if (info.MaxCharSize != 1) {
    throw std::invalid_argument("Code page " + std::to_string(number) +
                                " is not a single-byte code page");
  }
  for (int b = 0; b < 256; ++b) {
    const char byte = static_cast<char>(b);
    wchar_t wide[2] = {};
    const int n =
        MultiByteToWideChar(static_cast<UINT>(number), MB_ERR_INVALID_CHARS, &byte, 1, wide, 2);
    table[b] = n == 1 ? static_cast<char32_t>(wide[0]) : no_character;
  }
}

}  // namespace platform
