// The ANSI code page that names and texts are kept in, as on the Windows
// machines whose archives the program reads and writes (1250 by default).
// The bytes' characters come from the host's converter (code_page_table.h);
// case mapping uses our own tables, since the host's locales cannot be
// relied on.
#ifndef VASTOR_PLATFORM_CODE_PAGE_H_
#define VASTOR_PLATFORM_CODE_PAGE_H_

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace platform {

class CodePage {
 public:
  // The process-wide code page; 1250 until Select is called.
  static CodePage& Current();
  // Makes code page number (1250, 1252, ...) current; throws
  // std::invalid_argument when the host does not know it or it is not a
  // single-byte code page. Called at start-up, before other threads use
  // Current().
  static void Select(int number);

  // Code page number without making it current: Current() when that is
  // it, else one made in own; null when the host does not know it.
  static const CodePage* Of(int number, std::optional<CodePage>& own);

  int Number() const { return number_; }
  // UTF-8 to the code page; nullopt when a character has no byte in it.
  std::optional<std::string> FromUtf8(std::string_view utf8) const;
  // UTF-8 to the code page with '?' for each character that has no byte,
  // as Windows' ANSI functions report such names.
  std::string FromUtf8Lossy(std::string_view utf8) const;
  // The code page to UTF-8 (every byte has a character or becomes U+FFFD).
  std::string ToUtf8(std::string_view ansi) const;
  // The code page to UTF-8; nullopt when a byte has no character.
  std::optional<std::string> ToUtf8Exact(std::string_view ansi) const;

  char ToUpper(char c) const { return static_cast<char>(upper_[static_cast<unsigned char>(c)]); }
  char ToLower(char c) const { return static_cast<char>(lower_[static_cast<unsigned char>(c)]); }
  std::string UpperCase(std::string_view text) const;
  std::string LowerCase(std::string_view text) const;
  // Compares without regard to case (negative, 0, positive).
  int CompareText(std::string_view a, std::string_view b) const;
  bool SameText(std::string_view a, std::string_view b) const { return CompareText(a, b) == 0; }

  // Throws std::invalid_argument like Select.
  explicit CodePage(int number);

 private:
  static constexpr char32_t kNoCharacter = 0xFFFFFFFF;

  int number_;
  unsigned char upper_[256];
  unsigned char lower_[256];
  // The tables are read from the host once; conversions then need no call
  // to it.
  char32_t to_unicode_[256];
  std::unordered_map<char32_t, unsigned char> from_unicode_;
};

}  // namespace platform

#endif  // VASTOR_PLATFORM_CODE_PAGE_H_
