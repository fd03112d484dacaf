// UTF-8 decoding and encoding and the simple case mapping of the letters the
// layer knows (Latin-1, Latin Extended-A, basic Greek and Cyrillic). Our own
// tables, since the host's locales cannot be relied on.
#ifndef VASTOR_PLATFORM_UNICODE_H_
#define VASTOR_PLATFORM_UNICODE_H_

#include <string>
#include <string_view>

namespace platform {

inline constexpr char32_t kInvalidCodePoint = 0xFFFFFFFF;

// Decodes the character at text[*pos] and advances *pos past it. A byte that
// does not start a well-formed sequence gives kInvalidCodePoint and advances
// by one byte.
char32_t DecodeUtf8(std::string_view text, size_t* pos);
void AppendUtf8(char32_t code_point, std::string* out);
// Appends the UTF-16 code units of the text (an ill-formed byte counts as
// U+FFFD).
std::u16string Utf8ToUtf16(std::string_view text);

// The upper- and lower-case partners of a code point (itself when none).
char32_t UnicodeToUpper(char32_t c);
char32_t UnicodeToLower(char32_t c);

}  // namespace platform

#endif  // VASTOR_PLATFORM_UNICODE_H_
