// The nightly chain of bck backup: an archive that is not read back intact
// leaves every archive attribute set, and a file that changes while it is
// read is named, keeps its attribute and makes the run exit 3.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "bck_runner.h"
#include "chunk_damage.h"
#include "tests/support/incompressible.h"
#include "tests/support/status_assertions.h"
#include "tests/support/test_drives.h"

namespace {

using bck_test::BckResult;
using testing::HasSubstr;
using testing::Not;

constexpr char kText[] = "C:\\Data\\a.txt";
constexpr char kBig[] = "C:\\Data\\big.db";

class BckChainTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!drives_.KeepsArchiveAttribute()) GTEST_SKIP() << "the host keeps no archive attribute";
    // A compressed chunk on the first volume, then data that fills three:
    // the run asks for disk 2 while big.db is half read.
    std::string prose;
    while (prose.size() < 12000) prose += "Vastor keeps its tables in files. ";
    drives_.WriteFile(kText, prose);
    drives_.WriteFile(kBig, test_support::Incompressible(90000, 5));
    for (const char* name : {kText, kBig}) {
      ASSERT_OK(drives_.fs().SetAttributes(name, platform::kFaArchive));
    }
  }

  std::vector<std::string> Args(std::vector<std::string> args) const {
    std::vector<std::string> all = {"backup",
                                    "--drive",
                                    "C=" + drives_.HostPath("C:\\"),
                                    "--drive",
                                    "A=" + drives_.HostPath("A:\\"),
                                    "--threads",
                                    "1",
                                    "--max-size",
                                    "40000"};
    all.insert(all.end(), args.begin(), args.end());
    all.insert(all.end(), {"A:\\v.bck", kText, kBig});
    return all;
  }

  // Runs bck with args and, while it waits for disk 2, does what the test
  // asks; then takes every further disk.
  BckResult RunWithBreak(const std::vector<std::string>& args,
                         const std::function<void()>& meddle) {
    auto bck = bck_.Start(Args(args));
    EXPECT_TRUE(bck->WaitForErr("Please insert disk 2")) << bck->ErrSoFar();
    meddle();
    bck->Answer("o\no\no\n");
    return bck->Wait();
  }

  bool Marked(const char* path) {
    return (drives_.fs().GetAttributes(path) & platform::kFaArchive) != 0;
  }

  test_support::TestDrives drives_;
  bck_test::BckRunner bck_{drives_.Root()};
};

// --incremental and --clear-archive both clear; --verify holds the clearing
// back until the archive is found intact.
class VerifiedClearingTest : public BckChainTest,
                             public testing::WithParamInterface<const char*> {};

TEST_P(VerifiedClearingTest, ArchiveFoundDamagedLeavesEveryAttributeSet) {
  const BckResult result = RunWithBreak({GetParam(), "--verify"}, [this] {
    bck_test::SpoilFirstChunkCheckValue(drives_, "A:\\v.bck", "c:\\data\\a.txt");
  });
  EXPECT_EQ(result.status, 1) << result.err;
  EXPECT_THAT(result.err, HasSubstr("bck: verify: damaged: 1 fault found\n"));
  EXPECT_THAT(result.err, HasSubstr("bck: the archive attributes were left set: the next "
                                    "incremental backup takes these files again\n"));
  EXPECT_TRUE(Marked(kText));
  EXPECT_TRUE(Marked(kBig));
}

TEST_P(VerifiedClearingTest, ArchiveFoundIntactClearsThem) {
  const BckResult result = RunWithBreak({GetParam(), "--verify"}, [] {});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_THAT(result.err, Not(HasSubstr("left set")));
  EXPECT_FALSE(Marked(kText));
  EXPECT_FALSE(Marked(kBig));
}

INSTANTIATE_TEST_SUITE_P(Clearing, VerifiedClearingTest,
                         testing::Values("--incremental", "--clear-archive"));

TEST_F(BckChainTest, FileThatGrowsWhileReadIsNamedAndExits3) {
  const BckResult result = RunWithBreak({"--incremental", "--json"}, [this] {
    std::ofstream(drives_.HostPath(kBig), std::ios::binary | std::ios::app) << "more";
  });
  EXPECT_EQ(result.status, 3) << result.err;
  EXPECT_THAT(result.err, HasSubstr("bck: " + drives_.HostPath(kBig) +
                                    ": changed while it was read: the stored copy may mix old "
                                    "and new\n"));
  EXPECT_THAT(result.err, Not(HasSubstr("left out")));
  // Taken again by the next incremental run; a.txt is done with.
  EXPECT_TRUE(Marked(kBig));
  EXPECT_FALSE(Marked(kText));
  const nlohmann::json document = nlohmann::json::parse(result.out);
  ASSERT_EQ(document["files"].size(), 2u);
  EXPECT_FALSE(document["files"][0].contains("changed_while_read"));
  EXPECT_EQ(document["files"][1]["path"], drives_.HostPath(kBig));
  EXPECT_EQ(document["files"][1]["changed_while_read"], true);
  EXPECT_EQ(document["files"][1]["bytes"], 90000);
  EXPECT_TRUE(document["left_out"].empty());
  EXPECT_TRUE(document["not_marked"].empty());
  EXPECT_EQ(document["exit_status"], 3);
}

}  // namespace
