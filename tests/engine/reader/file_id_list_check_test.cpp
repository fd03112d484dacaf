// The check of entries against the file-ID list, which keeps a few bytes per
// line: random lists, taken in random pieces, answer as a map of the lines
// would, and the names of the lines never met are picked from the text
// taken again.
#include "engine/reader/file_id_list_check.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using engine::FileIdListCheck;

struct Line {
  int32_t date = 0;
  int64_t size = 0;
  int64_t place = 0;  // of its first line
  bool met = false;
};

// Gives text to take in pieces of random length, also cutting CR LF apart.
template <typename Take>
void InPieces(const std::string& text, std::mt19937& random, Take take) {
  for (size_t at = 0; at < text.size();) {
    const size_t n = std::min<size_t>(text.size() - at, 1 + random() % 40);
    take(reinterpret_cast<const uint8_t*>(text.data()) + at, n);
    at += n;
  }
}

std::vector<std::string> NamesFrom(const FileIdListCheck& check, const std::string& text,
                                   std::mt19937& random, int64_t& unnamed) {
  FileIdListCheck::UnmetNames names(check);
  std::vector<std::string> named;
  InPieces(text, random, [&](const uint8_t* data, size_t n) {
    names.Take(data, n, [&](const std::string& name) { named.push_back(name); });
  });
  unnamed = names.Unnamed();
  return named;
}

TEST(FileIdListCheckTest, AnswersAsAMapOfTheLinesWould) {
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    // Lines of names from a pool, some twice, and some malformed.
    std::string text;
    std::map<std::string, Line> listed;
    std::vector<std::string> order;  // names by their first line
    int64_t malformed = 0;
    const int lines = 200 + static_cast<int>(random() % 800);
    for (int64_t place = 0; place < lines; ++place) {
      std::string name =
          "c:\\data\\t" + std::to_string(random() % (lines * 2)) + (random() % 2 ? ".db" : ".px");
      const auto date = static_cast<int32_t>(random());
      const int64_t size = random() % 100000;
      switch (random() % 10) {
        case 0:
          text += name + " " + std::to_string(size) + "\r\n";
          ++malformed;
          continue;
        case 1:
          text += name + "\t" + std::to_string(date) + "=\r\n";
          ++malformed;
          continue;
        case 2:
          // A bare LF does not end a line: it is part of the name.
          name = "\n" + name;
          break;
      }
      text += name + "\t" + std::to_string(date) + "=" + std::to_string(size) + "\r\n";
      if (listed.emplace(name, Line{date, size, place}).second) order.push_back(name);
    }
    FileIdListCheck check;
    InPieces(text, random, [&](const uint8_t* data, size_t n) { check.Take(data, n); });
    ASSERT_TRUE(check.Finish());
    ASSERT_TRUE(check.Active());
    EXPECT_EQ(check.MalformedLines(), malformed);

    // Entries: most listed names, some with another size or date, and some
    // names that are not listed.
    for (const std::string& name : order) {
      if (random() % 4 == 0) continue;
      Line& line = listed.at(name);
      const bool other_size = random() % 5 == 0;
      const bool other_date = random() % 5 == 0;
      const int64_t size = other_size ? line.size + 1 : line.size;
      const int32_t date = other_date ? line.date ^ 1 : line.date;
      const std::vector<std::string> told = check.Check(name, date, size);
      line.met = true;
      ASSERT_EQ(told.size(), size_t{other_size} + size_t{other_date}) << name;
      if (other_size) {
        EXPECT_EQ(told[0], std::to_string(size) + " bytes, the file-ID list says " +
                               std::to_string(line.size));
      }
      if (other_date) {
        EXPECT_TRUE(told.back().starts_with("dated ")) << told.back();
      }
    }
    for (int i = 0; i < 20; ++i) {
      const std::string name = "c:\\other\\u" + std::to_string(i) + ".db";
      EXPECT_EQ(check.Check(name, 0, 0), std::vector<std::string>{"not in the file-ID list"});
    }

    std::vector<std::string> unmet;
    for (const std::string& name : order) {
      if (!listed.at(name).met) unmet.push_back(name);
    }
    EXPECT_EQ(check.UnmetCount(), static_cast<int64_t>(unmet.size()));
    int64_t unnamed = -1;
    EXPECT_EQ(NamesFrom(check, text, random, unnamed), unmet);
    EXPECT_EQ(unnamed, 0);

    // A text that differs from the one checked names nothing from there on.
    if (unmet.size() < 2) continue;
    const std::string changed = unmet[unmet.size() / 2];
    const int64_t place = listed.at(changed).place;
    size_t at = 0;
    for (int64_t i = 0; i < place; ++i) at = text.find("\r\n", at) + 2;
    std::string other = text;
    other[at + 2] = 'X';  // c:X...
    const std::vector<std::string> named = NamesFrom(check, other, random, unnamed);
    EXPECT_EQ(named, std::vector<std::string>(unmet.begin(), unmet.begin() + unmet.size() / 2));
    EXPECT_EQ(unnamed, static_cast<int64_t>(unmet.size() - named.size()));
  }
}

// A line longer than any stored name is malformed, and the lines after it
// are taken as ever; so is a last line without CR LF.
TEST(FileIdListCheckTest, OverlongAndUnendedLinesAreMalformed) {
  const std::string overlong(FileIdListCheck::kMaxLineBytes + 10, 'n');
  const std::string text =
      "c:\\a.db\t5=3\r\n" + overlong + "\t5=3\r\nc:\\b.db\t5=4\r\nc:\\c.db\t5=1";
  FileIdListCheck check;
  check.Take(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  ASSERT_TRUE(check.Finish());
  EXPECT_EQ(check.MalformedLines(), 2);
  EXPECT_TRUE(check.Check("c:\\b.db", 5, 4).empty());
  EXPECT_EQ(check.Check("c:\\c.db", 5, 1), std::vector<std::string>{"not in the file-ID list"});
  EXPECT_EQ(check.UnmetCount(), 1);
  std::mt19937 random(3);
  int64_t unnamed = -1;
  EXPECT_EQ(NamesFrom(check, text, random, unnamed), std::vector<std::string>{"c:\\a.db"});
  EXPECT_EQ(unnamed, 0);
}

}  // namespace
