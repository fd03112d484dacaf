// The code page's table from iconv, which knows the Windows code pages by
// the names "CP1250", "CP1252", ...
#include <errno.h>
#include <iconv.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "platform/code_page_table.h"

namespace platform {
namespace {

struct IconvCloser {
  void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};

}  // namespace

// Converts each of the 256 byte values on its own, so table must have room for 256 entries. A
// throw at a multi-byte code page leaves it partly filled.
void ReadCodePageTable(int number, char32_t no_character, char32_t* table) {
  const std::string name = "CP" + std::to_string(number);
  iconv_t cd = iconv_open("UTF-32LE", name.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    throw std::invalid_argument("Unknown code page " + std::to_string(number));
  }
  std::unique_ptr<void, IconvCloser> guard(cd);
  for (int b = 0; b < 256; ++b) {
    char in = static_cast<char>(b);
    unsigned char out[8] = {};
    char* in_ptr = &in;
    size_t in_left = 1;
    char* out_ptr = reinterpret_cast<char*>(out);
    size_t out_left = sizeof(out);
    // Resets the conversion state, so that a byte refused before does not affect this one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    const size_t r = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
    if (r == static_cast<size_t>(-1)) {
      // EINVAL means the input ended inside a character: the byte is a lead byte, such as 0x81 in
      // code page 932.
      if (errno == EINVAL) {
        throw std::invalid_argument("Code page " + std::to_string(number) +
                                    " is not a single-byte code page");
      }
      table[b] = no_character;
      continue;
    }
    if (sizeof(out) - out_left != 4) {
      table[b] = no_character;
      continue;
    }
    // Byte 0x80 of code page 1252 gives AC 20 00 00, so 0x20AC, the euro sign.
    table[b] = out[0] | (out[1] << 8) | (out[2] << 16) | (static_cast<char32_t>(out[3]) << 24);
  }
}

}  // namespace platform
