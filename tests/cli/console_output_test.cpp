// What bck tells on the way: the summary line that ends every command,
// --quiet, -v, and --version.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>

#include "platform/fat_time.h"
#include "reader_commands_fixture.h"
#include "vastor/version.h"

namespace bck_test {
namespace {

using testing::ContainsRegex;
using testing::HasSubstr;
using testing::Not;

const int32_t kDate = platform::MakeFatTime(2001, 3, 15, 10, 30, 0);

class BckConsoleTest : public ReaderCommandsTest {
 protected:
  // The two sizes, 3 and 70000, make the 70003 bytes that the summary lines are checked for; kDate
  // is older than the 2020 target in the verbose test.
  void SetUp() override {
    drives_.WriteFile("C:\\Data\\a.txt", "abc", kDate);
    drives_.WriteFile("C:\\Data\\b.txt", std::string(70000, 'b'), kDate);
  }
};

// The last line of standard error, its end included.
std::string LastLine(const std::string& text) {
  // Starts at the character before the final line end, so that one is not found: in "a\nb\n" the
  // search starts at index 2, finds the line end at 1 and gives "b\n". For empty text the position
  // wraps round to a huge number, nothing is found, and the text comes back empty.
  const size_t end = text.rfind('\n', text.size() - 2);
  return end == std::string::npos ? text : text.substr(end + 1);
}

TEST_F(BckConsoleTest, EveryCommandEndsWithASummaryLine) {
  // This first run only supplies the archive's size for the patterns; the backup case below writes
  // the same archive again and must come to that size.
  const BckResult backup = Bck("backup", {"A:\\s.bck", "C:\\Data\\*.txt"});
  ASSERT_EQ(backup.status, 0) << backup.err;
  const size_t size = drives_.ReadFile("A:\\s.bck").size();
  const std::string archive = std::to_string(size);
  // The archive's share of the files' 70003 bytes, as a pattern.
  char share[32];
  std::snprintf(share, sizeof share, "%.1f", 100.0 * static_cast<double>(size) / 70003);
  // The parentheses and the point are escaped to stand for themselves: 12.5 becomes \(12\.5%\).
  std::string percent = "\\(" + std::string(share) + "%\\)";
  percent.replace(percent.find('.'), 1, "\\.");
  const struct {
    const char* command;
    std::vector<std::string> args;
    std::string line;  // a regular expression
  } cases[] = {
      {"backup",
       {"A:\\s.bck", "C:\\Data\\*.txt"},
       "archived 2 files: 70003 bytes in, " + archive + " bytes out " + percent + ", 1 volume"},
      {"restore",
       {"A:\\s.bck", "C:\\Out"},
       "restored 2 files: " + archive + " bytes in, 70003 bytes out " + percent + ", 1 volume"},
      {"list", {"A:\\s.bck"}, "listed 2 files: " + archive + " bytes in, 70003 bytes out"},
      {"test", {"A:\\s.bck"}, "tested 2 files: " + archive + " bytes in, 70003 bytes out"},
      {"backup",
       {"--dry-run", "A:\\d.bck", "C:\\Data\\*.txt"},
       "would archive 2 files: 70003 bytes in"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command + std::string(" ") + c.args.front());
    const BckResult result = Bck(c.command, c.args);
    EXPECT_EQ(result.status, 0) << result.err;
    // The .* lets more text stand before the time, which must have two decimals and end the
    // output.
    EXPECT_THAT(LastLine(result.err), ContainsRegex("^" + c.line + ".*, [0-9]+\\.[0-9][0-9] s\n$"));
    // Standard error is no terminal here: no progress bar.
    EXPECT_THAT(result.err, Not(HasSubstr("\r")));
    std::vector<std::string> quiet = c.args;
    quiet.insert(quiet.begin(), "--quiet");
    const BckResult silent = Bck(c.command, quiet);
    EXPECT_EQ(silent.status, 0) << silent.err;
    EXPECT_EQ(silent.err, "");
  }
}

TEST_F(BckConsoleTest, VerboseNamesEachFile) {
  const BckResult backup = Bck("backup", {"-v", "A:\\v.bck", "C:\\Data\\*.txt"});
  EXPECT_EQ(backup.status, 0) << backup.err;
  const std::string data = drives_.HostPath("C:\\Data");
  EXPECT_EQ(backup.out, "added " + data + "/a.txt\nadded " + data + "/b.txt\n");

  // Dated 2020 against the stored 2001, so --mode newer skips b.txt, while a.txt has no target yet
  // and is restored.
  drives_.WriteFile("C:\\Out\\b.txt", "newer", platform::MakeFatTime(2020, 1, 1, 0, 0, 0));
  const BckResult restore =
      Bck("restore", {"--verbose", "--mode", "newer", "A:\\v.bck", "C:\\Out"});
  EXPECT_EQ(restore.status, 0) << restore.err;
  const std::string out = drives_.HostPath("C:\\Out");
  // A skipped file goes by its stored name, in lower case, then the target's host path; a restored
  // one by its host path alone.
  EXPECT_EQ(restore.out, "restored " + out +
                             "/a.txt\nskipped c:\\data\\b.txt: the target is as "
                             "new or newer (" +
                             out + "/b.txt)\n");

  const BckResult test = Bck("test", {"-v", "A:\\v.bck"});
  EXPECT_EQ(test.status, 0) << test.out;
  EXPECT_THAT(test.out, HasSubstr("tested c:\\data\\a.txt\ntested c:\\data\\b.txt\nintact"));
}

TEST_F(BckConsoleTest, VersionNamesProgramEngineAndZlib) {
  const BckResult result = bck_.Run({"--version"});
  EXPECT_EQ(result.status, 0);
  // zlibVersion() answers for the zlib this test runs with, so bck must use the same version to
  // match.
  EXPECT_EQ(result.out,
            std::string("bck ") + VASTOR_VERSION + "\nengine 3.00\nzlib " + zlibVersion() + "\n");
}

}  // namespace
}  // namespace bck_test
