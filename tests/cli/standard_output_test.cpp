// What bck writes on standard output is checked: a write that fails (a full
// device, a file-size limit) ends the run with exit status 1 and the
// host's reason, before the summary line, rather than with a cut listing
// and a status of 0.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/fat_time.h"
#include "reader_commands_fixture.h"

namespace bck_test {
namespace {

using testing::HasSubstr;

const int32_t kDate = platform::MakeFatTime(2001, 3, 15, 10, 30, 0);

class BckStandardOutputTest : public ReaderCommandsTest {
 protected:
  void SetUp() override {
    // Enough names that every listing outgrows a 1024-byte file.
    for (int i = 0; i < 40; ++i) {
      drives_.WriteFile("C:\\Data\\table" + std::to_string(i) + ".db", "row " + std::to_string(i),
                        kDate);
    }
    ASSERT_EQ(Bck("backup", {"A:\\v.bck", "C:\\Data"}).status, 0);
  }
  // bck with C: and A: mapped, under a shell prefix.
  BckResult BckUnder(const std::string& prefix, const std::string& command,
                     std::vector<std::string> args) {
    std::vector<std::string> all = {command, "--drive", "C=" + drives_.HostPath("C:\\"), "--drive",
                                    "A=" + drives_.HostPath("A:\\")};
    all.insert(all.end(), args.begin(), args.end());
    return bck_.Run(all, "", "", prefix);
  }
};

struct OutputCase {
  const char* command;
  std::vector<std::string> args;
};

const OutputCase kCases[] = {
    {"list", {"A:\\v.bck"}},
    {"list", {"--long", "A:\\v.bck"}},
    {"list", {"--json", "A:\\v.bck"}},
    {"test", {"A:\\v.bck"}},
    {"test", {"-v", "A:\\v.bck"}},
    {"test", {"--json", "A:\\v.bck"}},
    {"restore", {"-v", "A:\\v.bck", "C:\\Out"}},
    {"restore", {"--dry-run", "A:\\v.bck", "C:\\Dry"}},
    {"backup", {"-v", "A:\\w.bck", "C:\\Data"}},
    {"backup", {"--dry-run", "A:\\d.bck", "C:\\Data"}},
};

TEST_F(BckStandardOutputTest, FullDeviceFailsTheRun) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  for (const OutputCase& c : kCases) {
    SCOPED_TRACE(c.command + std::string(" ") + c.args.front());
    const BckResult result = BckUnder("exec >/dev/full", c.command, c.args);
    EXPECT_EQ(result.status, 1) << result.err;
    // Told once, before the summary line that ends the run.
    const std::string told = "bck: cannot write to standard output: No space left on device\n";
    EXPECT_THAT(result.err, HasSubstr(told));
    EXPECT_EQ(result.err.find(told), result.err.rfind(told));
    EXPECT_THAT(result.err.substr(result.err.find(told) + told.size()),
                testing::ContainsRegex("^[a-z ]+ [0-9]+ files?: [^\n]*\n$"));
  }
  // What restore was asked for is still done.
  EXPECT_EQ(drives_.ReadFile("C:\\Out\\table7.db"), "row 7");
}

// ulimit -f counts 512-byte blocks: a listing longer than that is cut.
TEST_F(BckStandardOutputTest, FileSizeLimitFailsTheRun) {
  for (const OutputCase& c : kCases) {
    if (std::string(c.command) == "restore" || std::string(c.command) == "backup") continue;
    SCOPED_TRACE(c.command + std::string(" ") + c.args.front());
    if (Bck(c.command, c.args).out.size() <= 512) continue;
    const BckResult result = BckUnder("ulimit -f 1", c.command, c.args);
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_THAT(result.err, HasSubstr("bck: cannot write to standard output: File too large\n"));
    EXPECT_EQ(result.out.size(), 512u);
  }
}

TEST_F(BckStandardOutputTest, OutputThatFitsIsNoFailure) {
  for (const OutputCase& c : kCases) {
    SCOPED_TRACE(c.command + std::string(" ") + c.args.front());
    const BckResult result = BckUnder("ulimit -f 64", c.command, c.args);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_THAT(result.err, testing::Not(HasSubstr("standard output")));
  }
}

}  // namespace
}  // namespace bck_test
