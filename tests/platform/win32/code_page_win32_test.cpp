// Names between UTF-16 and the ANSI code page as Windows converts them, but
// never by best fit: a character the page lacks is no look-alike letter.
#include <gtest/gtest.h>

#include "platform/code_page.h"
#include "platform/win32/wide_text.h"

namespace {

using platform::CodePage;
using namespace platform::win32;

class CodePageWin32Test : public ::testing::Test {
 protected:
  void TearDown() override { CodePage::Select(1250); }
};

TEST_F(CodePageWin32Test, SlovakNamesConvertExactlyUnder1250) {
  CodePage::Select(1250);
  EXPECT_EQ(WideToAnsi(L"\u010Cas \u013Eadu.db"),
            "\xC8"
            "as \xBE"
            "adu.db");
  EXPECT_EQ(AnsiToWide("\xC8"
                       "as \xBE"
                       "adu.db"),
            L"\u010Cas \u013Eadu.db");
  EXPECT_EQ(WideToUtf8(L"\u010C\u65E5"), "\xC4\x8C\xE6\x97\xA5");
  EXPECT_EQ(Utf8ToWide("\xC4\x8C\xE6\x97\xA5"), L"\u010C\u65E5");
}

TEST_F(CodePageWin32Test, NoBestFit) {
  CodePage::Select(1252);
  // Best fit would write "l" for ľ and "C" for Č.
  EXPECT_EQ(WideToAnsi(L"\u013E"), std::nullopt);
  EXPECT_EQ(WideToAnsiLossy(L"a\u013E\u010Cb"), "a??b");
  EXPECT_EQ(WideToAnsi(L"\u00FF"), "\xFF");
  CodePage::Select(1250);
  EXPECT_EQ(WideToAnsiLossy(L"\u65E5\u672C.db"), "??.db");
  EXPECT_EQ(WideToAnsi(L"\u0416"), std::nullopt);  // Ж
}

TEST_F(CodePageWin32Test, TheTableComesFromTheSystemAndAgreesWithTheCalls) {
  const CodePage cp(1250);
  for (int b = 0x20; b < 256; ++b) {
    const std::string byte(1, static_cast<char>(b));
    const std::optional<std::string> utf8 = cp.ToUtf8Exact(byte);
    if (!utf8) continue;
    CodePage::Select(1250);
    EXPECT_EQ(WideToAnsi(Utf8ToWide(*utf8)), byte) << b;
  }
  // UTF-8 itself is no page for names: one byte is not one character.
  EXPECT_THROW(CodePage(65001), std::invalid_argument);
}

}  // namespace
