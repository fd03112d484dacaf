/*
 * Checks path and name helpers that work on text alone: inputs are literals, results are compared
 * as strings or flags, and no file is touched. Most tests walk a table of inputs and exact
 * results. Where a row depends on a non-ASCII letter's code, the letter is written as one escaped
 * byte, as in a single-byte code page.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>

namespace {

using namespace platform;

// For each row, file_path followed by name gives path back unchanged; dir is file_path without its
// closing separator, where that can be dropped.
struct PathCase {
  const char* path;
  const char* name;
  const char* file_path;
  const char* dir;
};

TEST(PathsTest, PartsOfAPath) {
  // The closing separator stays in dir when it marks a root ("C:\", "\") or follows another
  // separator, as in "C:\Data\\". "C:" without a separator is kept as it is, since it means the
  // drive's current folder and not its root.
  const PathCase cases[] = {
      {"C:\\Data\\A.DB", "A.DB", "C:\\Data\\", "C:\\Data"},
      {"C:\\A.DB", "A.DB", "C:\\", "C:\\"},
      {"C:A.DB", "A.DB", "C:", "C:"},
      {"A.DB", "A.DB", "", ""},
      {"\\A.DB", "A.DB", "\\", "\\"},
      {"C:\\Data\\", "", "C:\\Data\\", "C:\\Data"},
      {"C:\\Data\\\\A.DB", "A.DB", "C:\\Data\\\\", "C:\\Data\\\\"},
      // "/" separates as "\" does, also mixed with it.
      {"c:/src/x.c", "x.c", "c:/src/", "c:/src"},
      {"C:/A.DB", "A.DB", "C:/", "C:/"},
      {"C:\\Data/sub\\x.db", "x.db", "C:\\Data/sub\\", "C:\\Data/sub"},
      {"C:/Data/", "", "C:/Data/", "C:/Data"},
      {"", "", "", ""},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(ExtractFileName(c.path), c.name);
    EXPECT_EQ(ExtractFilePath(c.path), c.file_path);
    EXPECT_EQ(ExtractFileDir(c.path), c.dir);
  }
}

// The extension starts at the last dot after the last separator: "C:\a.b\c" has none, so ".x" is
// appended, while "a.tar.gz" loses only ".gz". The new extension brings its own dot, and an empty
// one just removes the old.
TEST(PathsTest, ChangeFileExtReplacesOnlyTheNamesExtension) {
  const struct {
    const char* path;
    const char* extension;
    const char* result;
  } cases[] = {
      {"A:\\Vastor.bck", ".002", "A:\\Vastor.002"},
      {"A:\\Vastor", ".002", "A:\\Vastor.002"},
      {"C:\\a.b\\c", ".x", "C:\\a.b\\c.x"},
      {"C:\\a.tar.gz", ".z", "C:\\a.tar.z"},
      {"C:\\a.", ".db", "C:\\a.db"},
      {"x.db", "", "x"},
      {"C:/v.d/x", ".002", "C:/v.d/x.002"},
      {"C:/v/x.bck", ".002", "C:/v/x.002"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ChangeFileExt(c.path, c.extension), c.result) << c.path;
  }
}

TEST(PathsTest, SmallTextHelpers) {
  EXPECT_EQ(IncludeTrailingBackslash("C:\\Data"), "C:\\Data\\");
  EXPECT_EQ(IncludeTrailingBackslash("C:\\"), "C:\\");
  EXPECT_EQ(IncludeTrailingBackslash("C:/Data/"), "C:/Data/");
  // An empty path stays empty; a lone backslash would name a root instead.
  EXPECT_EQ(IncludeTrailingBackslash(""), "");
  EXPECT_EQ(AsciiLowerCase("C:\\DATA\\\xC8.DB"),
            "c:\\data\\\xC8.db");  // Č stays
  EXPECT_EQ(AsciiUpperCase("c:\\\xE8.db"), "C:\\\xE8.DB");
  EXPECT_EQ(Trim(" \t x y \x01\n"), "x y");
  // Where char is signed, 0x80 is negative, so a plain "not above space" comparison would wrongly
  // strip it.
  EXPECT_EQ(Trim("\x80 "), "\x80");  // bytes above 127 are not blanks
  EXPECT_EQ(Trim("   "), "");
}

// Masks ignore case, also for code page letters that AsciiLowerCase leaves alone: 0xC8 matches
// 0xE8 but not "c". ".*" also matches a name without a dot, so "*.*" takes "README". A star must
// be able to retry: for "*abd" on "abcabd" the first "ab" leads nowhere and the match starts at
// the second.
TEST(PathsTest, MatchesMask) {
  const struct {
    const char* name;
    const char* mask;
    bool matches;
  } cases[] = {
      {"A.DB", "*.db", true},    {"a.db", "*.DB", true},
      {"A.DBX", "*.db", false},  {"README", "*.*", true},
      {"README", "R*.*", true},  {"README", "*.txt", false},
      {".profile", "*.*", true}, {"A.PX", "A.*", true},
      {"AB.PX", "A.*", false},   {"X.Y.DB", "X.*", true},
      {"abc", "a?c", true},      {"ac", "a?c", false},
      {"abc", "?", false},       {"abc", "*", true},
      {"", "*", true},           {"abcabd", "*abd", true},
      {"abcab", "*ab*c", false}, {"\xC8.db", "\xE8*", true},  // Č.db against č*
      {"\xC8.db", "c*", false},  {"Vastor.002", "vastor.00?", true},
      {"data", "data", true},    {"data", "dat", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MatchesMask(c.name, c.mask), c.matches) << c.name << " vs " << c.mask;
  }
}

TEST(PathsTest, IsValidFileName) {
  // "." and ".." are refused only as whole names, so ".profile" passes. The tab row stands for
  // control characters.
  const struct {
    const char* name;
    bool valid;
  } cases[] = {
      {"Zálohy 2024", true}, {"\xC8.db", true}, {".profile", true}, {"", false},
      {".", false},          {"..", false},     {"a<b", false},     {"a>b", false},
      {"a:b", false},        {"a\"b", false},   {"a/b", false},     {"a\\b", false},
      {"a|b", false},        {"a?b", false},    {"a*b", false},     {"a\tb", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsValidFileName(c.name), c.valid) << c.name;
}

}  // namespace
