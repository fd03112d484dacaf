/*
 * Converts between UTF-8 and a single-byte code page, and maps case, through tables that each page
 * fills once in its constructor. Select searches the list of pages made so far, adds a page when
 * none fits, and moves the pointer that Current follows. The constructor's order matters:
 * from_unicode_ is the inverse of to_unicode_, and the case tables are looked up through both.
 */
#include "platform/code_page.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/code_page_table.h"
#include "platform/unicode.h"

namespace platform {
namespace {

// Every page ever selected stays alive, so a reference taken from Current()
// never dangles.
std::vector<std::unique_ptr<CodePage>>& Pages() {
  static std::vector<std::unique_ptr<CodePage>> pages;
  return pages;
}

CodePage*& CurrentPage() {
  // Built on first use, so 1250 is made even when the first call comes from Select with another
  // number. The pointer is returned by reference so that Select can change it.
  static CodePage* current = [] {
    Pages().push_back(std::make_unique<CodePage>(1250));
    return Pages().back().get();
  }();
  return current;
}

}  // namespace

CodePage& CodePage::Current() { return *CurrentPage(); }

void CodePage::Select(int number) {
  CodePage*& current = CurrentPage();
  for (const auto& page : Pages()) {
    if (page->Number() == number) {
      current = page.get();
      return;
    }
  }
  // An unknown number throws here, before current is assigned, so a failed Select leaves the
  // former page in force.
  Pages().push_back(std::make_unique<CodePage>(number));
  current = Pages().back().get();
}

// The result may point into own, so own must live as long as the result is used. When the
// constructor throws, own is left empty.
const CodePage* CodePage::Of(int number, std::optional<CodePage>& own) {
  if (number == Current().Number()) return &Current();
  try {
    own.emplace(number);
  } catch (const std::invalid_argument&) {
    return nullptr;
  }
  return &*own;
}

CodePage::CodePage(int number) : number_(number) {
  ReadCodePageTable(number, kNoCharacter, to_unicode_);
  // Counting down lets the lowest byte win when several bytes share a character, since the last
  // write stays.
  for (int b = 255; b >= 0; --b) {
    if (to_unicode_[b] != kNoCharacter)
      from_unicode_[to_unicode_[b]] = static_cast<unsigned char>(b);
  }
  for (int b = 0; b < 256; ++b) {
    // Each byte starts as its own upper and lower case. It keeps that when it has no character, or
    // when the other case has no byte in this page.
    upper_[b] = lower_[b] = static_cast<unsigned char>(b);
    const char32_t c = to_unicode_[b];
    if (c == kNoCharacter) continue;
    const auto up = from_unicode_.find(UnicodeToUpper(c));
    if (up != from_unicode_.end()) upper_[b] = up->second;
    const auto low = from_unicode_.find(UnicodeToLower(c));
    if (low != from_unicode_.end()) lower_[b] = low->second;
  }
}

std::optional<std::string> CodePage::FromUtf8(std::string_view utf8) const {
  std::string out;
  out.reserve(utf8.size());
  size_t pos = 0;
  while (pos < utf8.size()) {
    const auto it = from_unicode_.find(DecodeUtf8(utf8, &pos));
    if (it == from_unicode_.end()) return std::nullopt;
    out.push_back(static_cast<char>(it->second));
  }
  return out;
}

std::string CodePage::FromUtf8Lossy(std::string_view utf8) const {
  std::string out;
  out.reserve(utf8.size());
  size_t pos = 0;
  while (pos < utf8.size()) {
    const auto it = from_unicode_.find(DecodeUtf8(utf8, &pos));
    out.push_back(it == from_unicode_.end() ? '?' : static_cast<char>(it->second));
  }
  return out;
}

std::string CodePage::ToUtf8(std::string_view ansi) const {
  std::string out;
  out.reserve(ansi.size());
  for (const char ch : ansi) {
    const char32_t c = to_unicode_[static_cast<unsigned char>(ch)];
    // U+FFFD takes three bytes in UTF-8, so the text can outgrow the space reserved above; the
    // string then grows by itself.
    AppendUtf8(c == kNoCharacter ? 0xFFFD : c, &out);
  }
  return out;
}

std::optional<std::string> CodePage::ToUtf8Exact(std::string_view ansi) const {
  std::string out;
  out.reserve(ansi.size());
  for (const char ch : ansi) {
    const char32_t c = to_unicode_[static_cast<unsigned char>(ch)];
    if (c == kNoCharacter) return std::nullopt;
    AppendUtf8(c, &out);
  }
  return out;
}

std::string CodePage::UpperCase(std::string_view text) const {
  std::string out(text);
  for (char& c : out) c = ToUpper(c);
  return out;
}

std::string CodePage::LowerCase(std::string_view text) const {
  std::string out(text);
  for (char& c : out) c = ToLower(c);
  return out;
}

// Orders by the upper-cased byte values, not by any alphabet. They are taken as unsigned so that
// bytes from 128 up sort after ASCII. When one text is the start of the other, the shorter comes
// first: "ab" against "ABC" gives -1.
int CodePage::CompareText(std::string_view a, std::string_view b) const {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const int ca = static_cast<unsigned char>(ToUpper(a[i]));
    const int cb = static_cast<unsigned char>(ToUpper(b[i]));
    if (ca != cb) return ca - cb;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

}  // namespace platform
