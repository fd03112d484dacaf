// What comes out of an archive by the user's choice: --include for restore
// and list, --strip with --full-path, and restore --dry-run, on a tree
// three folders deep.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "platform/fat_time.h"
#include "reader_commands_fixture.h"

namespace bck_test {
namespace {

using testing::HasSubstr;
using testing::Not;

const int32_t kDate = platform::MakeFatTime(2001, 3, 15, 10, 30, 0);

class BckRestoreChoiceTest : public ReaderCommandsTest {
 protected:
  void SetUp() override {
    drives_.WriteFile("C:\\Top\\top.db", "top", kDate);
    drives_.WriteFile("C:\\Top\\Mid\\mid.db", "mid", kDate);
    drives_.WriteFile("C:\\Top\\Mid\\Low\\deep.db", "deep", kDate);
    drives_.WriteFile("C:\\Top\\Other\\o.txt", "other", kDate);
    const BckResult backup = Bck("backup", {"A:\\t.bck", "C:\\Top"});
    ASSERT_EQ(backup.status, 0) << backup.err;
  }
  // The files below a drive folder, as relative host paths with their
  // bytes.
  std::set<std::string> Files(const std::string& drive_folder) const {
    std::set<std::string> files;
    const std::string root = drives_.HostPath(drive_folder);
    if (!std::filesystem::exists(root)) return files;
    for (const auto& item : std::filesystem::recursive_directory_iterator(root)) {
      if (!item.is_regular_file()) continue;
      files.insert(std::filesystem::relative(item.path(), root).string() + "=" +
                   ReadHostFile(item.path().string()));
    }
    return files;
  }
};

struct IncludeCase {
  const char* name;
  std::vector<std::string> args;  // before ARCHIVE and TARGET_DIR
  std::set<std::string> restored;
};

class BckIncludeTest : public BckRestoreChoiceTest,
                       public testing::WithParamInterface<IncludeCase> {};

TEST_P(BckIncludeTest, RestoresAndListsOnlyWhatThePatternsPick) {
  std::vector<std::string> args = GetParam().args;
  args.insert(args.end(), {"A:\\t.bck", "C:\\Out"});
  const BckResult result = Bck("restore", args);
  // A pattern that picks nothing fails the run (see PatternThatPicksNothing).
  const int status = GetParam().restored.empty() ? 1 : 0;
  EXPECT_EQ(result.status, status) << result.err;
  EXPECT_EQ(Files("C:\\Out"), GetParam().restored);
  // Entries not picked are passed over without a word.
  EXPECT_THAT(result.out, Not(HasSubstr("skipped")));

  // list takes the same patterns.
  std::vector<std::string> list_args(GetParam().args.begin(), GetParam().args.end());
  std::erase(list_args, "--full-path");
  list_args.push_back("A:\\t.bck");
  const BckResult list = Bck("list", list_args);
  EXPECT_EQ(list.status, status) << list.err;
  size_t listed = 0;
  for (const char* entry : {"top.db", "mid.db", "deep.db", "o.txt"}) {
    listed += list.out.find(std::string("\\") + entry + "\n") != std::string::npos ? 1 : 0;
  }
  EXPECT_EQ(listed, GetParam().restored.size()) << list.out;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, BckIncludeTest,
    testing::Values(
        IncludeCase{"MaskAtAnyDepth",
                    {"--full-path", "-i", "*.DB"},
                    {"top/top.db=top", "top/mid/mid.db=mid", "top/mid/low/deep.db=deep"}},
        IncludeCase{"FolderNameAtAnyDepthPicksItsTree",
                    {"--full-path", "-i", "MID"},
                    {"top/mid/mid.db=mid", "top/mid/low/deep.db=deep"}},
        IncludeCase{"StarStaysWithinOneName",
                    {"--full-path", "--include", "top/mid/*.db"},
                    {"top/mid/mid.db=mid"}},
        IncludeCase{"PathFromTheStoredNamesStart",
                    {"--full-path", "-i", "top\\other"},
                    {"top/other/o.txt=other"}},
        IncludeCase{"DriveInThePatternIsPassedOver",
                    {"--full-path", "-i", "c:/top/top.db"},
                    {"top/top.db=top"}},
        IncludeCase{"PathNotFromTheStartPicksNothing", {"--full-path", "-i", "mid/mid.db"}, {}},
        IncludeCase{"SeveralPatterns",
                    {"--full-path", "-i", "o.txt", "-i", "low"},
                    {"top/other/o.txt=other", "top/mid/low/deep.db=deep"}},
        // Into TARGET_DIR by file name alone, picked by the whole stored name.
        IncludeCase{"WithoutFullPath", {"-i", "top/mid"}, {"mid.db=mid", "deep.db=deep"}}),
    [](const testing::TestParamInfo<IncludeCase>& info) { return info.param.name; });

// Each --include pattern that picks no entry of the whole archive is named,
// and the run exits 1 (a misspelt name is no success); the others still
// take what they pick.
TEST_F(BckRestoreChoiceTest, PatternThatPicksNothingIsNamedAndExitsOne) {
  const struct {
    const char* command;
    std::vector<std::string> args;
  } cases[] = {
      {"restore", {"-v", "A:\\t.bck", "C:\\R1"}},
      {"restore", {"-v", "--full-path", "A:\\t.bck", "C:\\R2"}},
      {"restore", {"--dry-run", "A:\\t.bck", "C:\\R3"}},
      {"list", {"A:\\t.bck"}},
      {"list", {"--json", "A:\\t.bck"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command + std::string(" ") + c.args.front());
    std::vector<std::string> args = {"-i", "Data/sklad.db", "-i", "o.txt", "-i", "*.nic"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const BckResult result = Bck(c.command, args);
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_THAT(result.err, HasSubstr("bck: --include \"Data/sklad.db\" picks no entry\n"));
    EXPECT_THAT(result.err, HasSubstr("bck: --include \"*.nic\" picks no entry\n"));
    EXPECT_THAT(result.err, Not(HasSubstr("\"o.txt\"")));
    EXPECT_THAT(result.out, HasSubstr("o.txt"));
  }
  EXPECT_EQ(Files("C:\\R1"), (std::set<std::string>{"o.txt=other"}));
  EXPECT_EQ(Files("C:\\R2"), (std::set<std::string>{"top/other/o.txt=other"}));
}

// --strip counts the names of the stored path as tar --strip-components
// does: folders and the file's own name.
TEST_F(BckRestoreChoiceTest, StripLeavesOutLeadingNamesAndSkipsShallowEntries) {
  const BckResult one = Bck("restore", {"--full-path", "--strip", "1", "A:\\t.bck", "C:\\S1"});
  EXPECT_EQ(one.status, 0) << one.err;
  EXPECT_EQ(Files("C:\\S1"), (std::set<std::string>{"top.db=top", "mid/mid.db=mid",
                                                    "mid/low/deep.db=deep", "other/o.txt=other"}));

  const BckResult two = Bck("restore", {"--full-path", "--strip", "2", "A:\\t.bck", "C:\\S2"});
  EXPECT_EQ(two.status, 0) << two.err;
  EXPECT_EQ(Files("C:\\S2"),
            (std::set<std::string>{"mid.db=mid", "low/deep.db=deep", "o.txt=other"}));
  EXPECT_THAT(two.out, HasSubstr("skipped c:\\top\\top.db: --strip 2 takes its whole path\n"));

  const BckResult four = Bck("restore", {"--full-path", "--strip", "4", "A:\\t.bck", "C:\\S4"});
  EXPECT_EQ(four.status, 0) << four.err;
  EXPECT_EQ(Files("C:\\S4"), std::set<std::string>{});
  for (const char* shallow :
       {"top\\top.db", "top\\mid\\mid.db", "top\\other\\o.txt", "top\\mid\\low\\deep.db"}) {
    EXPECT_THAT(four.out, HasSubstr(std::string("skipped c:\\") + shallow + ": --strip 4"));
  }

  for (const std::vector<std::string>& misuse :
       {std::vector<std::string>{"--strip", "1", "A:\\t.bck", "C:\\S3"},
        std::vector<std::string>{"--full-path", "--strip", "1", "A:\\t.bck"}}) {
    const BckResult refused = Bck("restore", misuse);
    EXPECT_EQ(refused.status, 2);
    EXPECT_THAT(refused.err, HasSubstr("--strip needs --full-path and TARGET_DIR"));
  }
}

// The restore mode is held against the place an entry goes to, after the
// folders are stripped and the pick is made.
TEST_F(BckRestoreChoiceTest, ModeDecidesOnTheStrippedTarget) {
  drives_.WriteFile("C:\\S\\mid\\mid.db", "kept", kDate);
  const BckResult result = Bck("restore", {"--mode", "no-overwrite", "--full-path", "--strip", "1",
                                           "-i", "mid", "A:\\t.bck", "C:\\S"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(Files("C:\\S"), (std::set<std::string>{"mid/mid.db=kept", "mid/low/deep.db=deep"}));
  EXPECT_THAT(result.out, HasSubstr("skipped c:\\top\\mid\\mid.db: the target exists (" +
                                    drives_.HostPath("C:\\S\\mid\\mid.db") + ")\n"));
  // --quiet leaves out what the mode passes over.
  const BckResult quiet = Bck("restore", {"-q", "--mode", "no-overwrite", "--full-path", "--strip",
                                          "1", "-i", "mid", "A:\\t.bck", "C:\\S"});
  EXPECT_EQ(quiet.status, 0) << quiet.err;
  EXPECT_EQ(quiet.out, "");
}

TEST_F(BckRestoreChoiceTest, DryRunNamesWhatWouldHappenAndWritesNothing) {
  drives_.WriteFile("C:\\Out\\mid.db", "kept", kDate);
  drives_.WriteFile("C:\\Data\\o.txt", "a second o.txt");
  ASSERT_EQ(Bck("backup", {"A:\\two.bck", "C:\\Top", "C:\\Data\\o.txt"}).status, 0);
  const std::set<std::string> before = Files("C:\\");
  const BckResult result = Bck("restore", {"--dry-run", "A:\\two.bck", "C:\\Out"});
  // The second o.txt would replace the first: as the restore would, exit 1.
  EXPECT_EQ(result.status, 1) << result.err;
  const std::string out = drives_.HostPath("C:\\Out");
  EXPECT_THAT(result.out, HasSubstr("would restore c:\\top\\top.db to " + out + "/top.db\n"));
  EXPECT_THAT(result.out,
              HasSubstr("would restore c:\\top\\mid\\mid.db over " + out + "/mid.db\n"));
  EXPECT_THAT(result.out, HasSubstr("would restore c:\\data\\o.txt over " + out +
                                    "/o.txt, written by an earlier entry"));
  EXPECT_EQ(Files("C:\\"), before);
  EXPECT_FALSE(drives_.Exists("C:\\Out\\top.db"));

  // Under a mode and with a pick, what is passed over is named as a
  // restore would name it.
  const BckResult picked =
      Bck("restore", {"--dry-run", "--mode", "no-overwrite", "-i", "*.db", "A:\\t.bck", "C:\\Out"});
  EXPECT_EQ(picked.status, 0) << picked.err;
  EXPECT_THAT(picked.out, HasSubstr("skipped c:\\top\\mid\\mid.db: the target exists"));
  EXPECT_THAT(picked.out, HasSubstr("would restore c:\\top\\mid\\low\\deep.db to "));
  EXPECT_THAT(picked.out, Not(HasSubstr("o.txt")));
  EXPECT_EQ(Files("C:\\"), before);
}

// A link below TARGET_DIR decides nothing: the mode does not look at what it
// leads to, and the entry is refused (with --dry-run: would be) naming it.
TEST_F(BckRestoreChoiceTest, WhatALinkLeadsToDecidesNothing) {
  drives_.WriteFile("C:\\Elsewhere\\mid\\mid.db", "elsewhere", kDate);
  const std::string out = drives_.HostPath("C:\\S");
  std::filesystem::create_directories(out);
  std::filesystem::create_directory_symlink(drives_.HostPath("C:\\Elsewhere\\mid"), out + "/mid");
  const std::string refused = "c:\\top\\mid\\mid.db: " + out +
                              "/mid is a link, which restore does not follow below TARGET_DIR\n";
  // What the link leads to would say "the target exists".
  const std::vector<std::string> picked = {"--mode", "no-overwrite", "--full-path", "--strip", "1",
                                           "-i",     "mid.db",       "A:\\t.bck",   "C:\\S"};
  std::vector<std::string> dry = picked;
  dry.insert(dry.begin(), "--dry-run");
  const BckResult would = Bck("restore", dry);
  EXPECT_EQ(would.status, 1) << would.err;
  EXPECT_THAT(would.out, HasSubstr("would refuse " + refused));

  const BckResult result = Bck("restore", picked);
  EXPECT_EQ(result.status, 1) << result.err;
  EXPECT_THAT(result.err, HasSubstr("refused " + refused));
  EXPECT_EQ(Files("C:\\Elsewhere"), (std::set<std::string>{"mid/mid.db=elsewhere"}));
}

}  // namespace
}  // namespace bck_test
