#include "platform/code_page.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using platform::CodePage;

constexpr char kLowerUtf8[] = "ľščťžýáíéúäňô";
constexpr char kUpperUtf8[] = "ĽŠČŤŽÝÁÍÉÚÄŇÔ";
// The same letters as Slovak Windows writes them (code page 1250).
constexpr char kLower1250[] = "\xBE\x9A\xE8\x9D\x9E\xFD\xE1\xED\xE9\xFA\xE4\xF2\xF4";
constexpr char kUpper1250[] = "\xBC\x8A\xC8\x8D\x8E\xDD\xC1\xCD\xC9\xDA\xC4\xD2\xD4";

TEST(CodePageTest, SlovakLettersRoundTripThroughCodePage1250) {
  const CodePage cp(1250);
  EXPECT_EQ(cp.FromUtf8(kLowerUtf8), kLower1250);
  EXPECT_EQ(cp.FromUtf8(kUpperUtf8), kUpper1250);
  EXPECT_EQ(cp.ToUtf8(kLower1250), kLowerUtf8);
  EXPECT_EQ(cp.ToUtf8(kUpper1250), kUpperUtf8);
  EXPECT_EQ(cp.ToUtf8Exact(kUpper1250), kUpperUtf8);
  EXPECT_EQ(cp.FromUtf8("Zálohovanie €"), "Z\xE1lohovanie \x80");
}

TEST(CodePageTest, CaseOfSlovakLettersComesFromOurOwnTable) {
  const CodePage cp(1250);
  EXPECT_EQ(cp.UpperCase(kLower1250), kUpper1250);
  EXPECT_EQ(cp.LowerCase(kUpper1250), kLower1250);
  EXPECT_TRUE(cp.SameText("\xC8.db", "\xE8.DB"));  // Č.db and č.DB
  EXPECT_FALSE(cp.SameText("\xC8.db", "C.db"));
  EXPECT_EQ(cp.ToUpper('\xDF'), '\xDF');  // ß has no single upper-case letter
  EXPECT_EQ(cp.ToUpper('\xF7'), '\xF7');  // ÷ is no letter
}

TEST(CodePageTest, CompareTextIgnoresCaseAndOrdersByUpperCase) {
  const CodePage cp(1250);
  EXPECT_EQ(cp.CompareText("abc", "ABC"), 0);
  EXPECT_LT(cp.CompareText("abc", "ABD"), 0);
  EXPECT_GT(cp.CompareText("b", "A"), 0);
  EXPECT_LT(cp.CompareText("ab", "abc"), 0);
  EXPECT_GT(cp.CompareText("_", "z"), 0);  // '_' comes after 'Z'
}

TEST(CodePageTest, CharactersWithoutAByteAreRefusedOrBecomeQuestionMarks) {
  const CodePage cp(1250);
  EXPECT_EQ(cp.FromUtf8("a\xD0\x96"
                        "b"),
            std::nullopt);  // Ж
  EXPECT_EQ(cp.FromUtf8Lossy("a\xD0\x96"
                             "b"),
            "a?b");
  EXPECT_EQ(cp.FromUtf8Lossy("\xE6\x97\xA5\xE6\x9C\xAC.db"), "??.db");  // 日本
  EXPECT_EQ(cp.FromUtf8("\xF0\x9F\x98\x80"), std::nullopt);             // an emoji
  EXPECT_EQ(cp.FromUtf8Lossy("x\xF0\x9F\x98\x80y"), "x?y");
  // Bytes that are not UTF-8 at all (a name written by an old program).
  EXPECT_EQ(cp.FromUtf8("\xE8"), std::nullopt);
  EXPECT_EQ(cp.FromUtf8Lossy("a\xE8z"), "a?z");
  EXPECT_EQ(cp.FromUtf8Lossy("\xC0\xAF"), "??");  // overlong '/'
}

TEST(CodePageTest, OtherSingleByteCodePagesGetTheirOwnTables) {
  const CodePage western(1252);
  EXPECT_EQ(western.FromUtf8("Ÿÿ"), "\x9F\xFF");
  EXPECT_EQ(western.ToUpper('\xFF'), '\x9F');
  EXPECT_EQ(western.FromUtf8("č"), std::nullopt);

  const CodePage cyrillic(1251);
  EXPECT_EQ(cyrillic.FromUtf8("Жж"), "\xC6\xE6");
  EXPECT_EQ(cyrillic.ToUpper('\xE6'), '\xC6');
  EXPECT_EQ(cyrillic.ToLower('\xA8'), '\xB8');  // Ё and ё
}

TEST(CodePageTest, UnknownAndMultiByteCodePagesAreRefused) {
  EXPECT_THROW(CodePage(4711), std::invalid_argument);
  EXPECT_THROW(CodePage(932), std::invalid_argument);
  EXPECT_THROW(CodePage::Select(4711), std::invalid_argument);
  EXPECT_EQ(CodePage::Current().Number(), 1250);
}

TEST(CodePageTest, SelectSwitchesTheCurrentPageAndKeepsEarlierOnesAlive) {
  const CodePage& before = CodePage::Current();
  CodePage::Select(1252);
  EXPECT_EQ(CodePage::Current().Number(), 1252);
  EXPECT_EQ(before.Number(), 1250);  // still a valid object
  CodePage::Select(1250);
  EXPECT_EQ(&CodePage::Current(), &before);
}

#ifndef _WIN32
// The bytes a code page leaves undefined, as iconv sees them; Windows gives
// them the C1 control characters of the same number.

TEST(CodePageTest, BytesWithoutACharacter) {
  const CodePage cp(1250);
  EXPECT_EQ(cp.ToUtf8("a\x81"
                      "b"),
            "a\xEF\xBF\xBD"
            "b");  // U+FFFD
  EXPECT_EQ(cp.ToUtf8Exact("a\x81"
                           "b"),
            std::nullopt);
}
#endif  // _WIN32

}  // namespace
