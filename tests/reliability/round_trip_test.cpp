// Generated trees through bck backup and bck restore at every compression
// level, in one file and in volumes: every file comes back with its bytes
// and its last-write time (to the 2 seconds a FAT time holds), under its
// stored name, and nothing else comes back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <tuple>

#include "platform/fat_time.h"
#include "platform/paths.h"
#include "tests/cli/bck_runner.h"
#include "tests/reliability/source_tree.h"
#include "tests/support/status_assertions.h"

namespace reliability {
namespace {

// A level, and the volume size (0: one file).
using RoundTrip = std::tuple<std::string, int>;

class RoundTripTest : public testing::TestWithParam<RoundTrip> {
 protected:
  void RunRoundTrip(bool big) {
    const auto& [level, volume_size] = GetParam();
    const std::vector<SourceFile> tree = RoundTripTree(big);
    WriteTree(drives_, tree);
    ASSERT_OK(drives_.fs().SetAttributes(kReadOnlyFile, platform::kFaReadOnly));
    ASSERT_OK(drives_.fs().SetAttributes(kHiddenFile, platform::kFaHidden));
    // Odd seconds on the host, which the archive stores rounded down.
    for (size_t i = 0; i < tree.size(); i += 2) {
      const std::string host = drives_.HostPath(tree[i].path);
      const timespec times[2] = {{0, UTIME_OMIT}, {platform::FatTimeToUnix(tree[i].date) + 1, 0}};
      ASSERT_EQ(utimensat(AT_FDCWD, host.c_str(), times, 0), 0) << host;
      ASSERT_EQ(drives_.fs().FileAge(tree[i].path), tree[i].date);
    }

    std::vector<std::string> backup = {"--level", level, "A:\\rt.bck", kRoundTripSpec};
    if (volume_size != 0) {
      backup.insert(backup.begin(), {"--yes", "--max-size", std::to_string(volume_size)});
    }
    const bck_test::BckResult written = Bck("backup", backup);
    ASSERT_EQ(written.status, 0) << written.err;
    if (volume_size != 0) {
      EXPECT_TRUE(drives_.Exists("A:\\rt.002"));
    }
    const bck_test::BckResult read =
        Bck("restore", {"--yes", "--full-path", "A:\\rt.bck", "C:\\Out"});
    ASSERT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(read.err, "");

    std::vector<std::string> expected;
    for (const SourceFile& file : tree) expected.push_back(RestoredPath("C:\\Out", file.path));
    std::vector<std::string> restored = ListFiles(drives_.fs(), "C:\\Out");
    std::sort(expected.begin(), expected.end());
    std::sort(restored.begin(), restored.end());
    EXPECT_EQ(restored, expected);
    for (const SourceFile& file : tree)
      ExpectCopy(drives_, file, RestoredPath("C:\\Out", file.path));
  }

  bck_test::BckResult Bck(const std::string& command, std::vector<std::string> args) {
    std::vector<std::string> all = {command,   "--quiet",
                                    "--drive", "C=" + drives_.HostPath("C:\\"),
                                    "--drive", "A=" + drives_.HostPath("A:\\")};
    all.insert(all.end(), args.begin(), args.end());
    return bck_.Run(all);
  }

  test_support::TestDrives drives_;
  bck_test::BckRunner bck_{drives_.Root()};
};

std::string Name(const testing::TestParamInfo<RoundTrip>& info) {
  const auto& [level, volume_size] = info.param;
  return level + (volume_size == 0 ? "OneFile" : "Volumes" + std::to_string(volume_size));
}

const auto kLevels = testing::Values("fastest", "none", "default", "max");

using SmallTreeRoundTripTest = RoundTripTest;
TEST_P(SmallTreeRoundTripTest, EveryFileComesBackExactly) { RunRoundTrip(false); }
INSTANTIATE_TEST_SUITE_P(Levels, SmallTreeRoundTripTest,
                         testing::Combine(kLevels, testing::Values(0, 100000)), Name);

// Files up to 40 MB: labelled slow, and left out of the sanitizer run.
using BigTreeRoundTripTest = RoundTripTest;
TEST_P(BigTreeRoundTripTest, EveryFileComesBackExactly) { RunRoundTrip(true); }
INSTANTIATE_TEST_SUITE_P(Levels, BigTreeRoundTripTest,
                         testing::Combine(kLevels, testing::Values(0, 1440000)), Name);

}  // namespace
}  // namespace reliability
