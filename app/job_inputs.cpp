/*
 * Turns the choices typed or clicked on a page into an archive name and a yes or no on blankness.
 */
#include "app/job_inputs.h"

#include "platform/code_page.h"
#include "platform/unicode.h"

namespace app {
namespace {

bool IsWhiteSpace(char32_t c) {
  return c == U' ' || (c >= U'\t' && c <= U'\r') || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

}  // namespace

std::string ArchiveName(bool on_diskette, const std::string& directory, const char* file) {
  if (on_diskette) return std::string("A:\\") + file;
  return platform::CodePage::Current().FromUtf8Lossy(directory) + "\\" + file;
}

bool IsBlank(std::string_view text) {
  for (size_t pos = 0; pos < text.size();) {
    // The loop has no step of its own: DecodeUtf8 moves pos past the character it returns. An
    // empty text never enters the loop and counts as blank.
    if (!IsWhiteSpace(platform::DecodeUtf8(text, &pos))) return false;
  }
  return true;
}

}  // namespace app
