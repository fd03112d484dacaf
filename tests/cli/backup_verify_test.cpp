// bck backup --verify: the archive read back as bck test reads it, every
// volume, after it was written.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "bck_runner.h"
#include "chunk_damage.h"
#include "tests/support/incompressible.h"
#include "tests/support/test_drives.h"

namespace {

using bck_test::BckResult;
using testing::HasSubstr;

class BckVerifyTest : public testing::Test {
 protected:
  void SetUp() override {
    // A compressed chunk on the first volume, then data that fills three.
    std::string prose;
    while (prose.size() < 12000) prose += "Vastor keeps its tables in files. ";
    drives_.WriteFile("C:\\Data\\a.txt", prose);
    drives_.WriteFile("C:\\Data\\big.db", test_support::Incompressible(90000, 5));
  }

  std::vector<std::string> Args(std::vector<std::string> args) const {
    std::vector<std::string> all = {"backup", "--drive", "C=" + drives_.HostPath("C:\\"), "--drive",
                                    "A=" + drives_.HostPath("A:\\")};
    all.insert(all.end(), args.begin(), args.end());
    return all;
  }

  test_support::TestDrives drives_;
  bck_test::BckRunner bck_{drives_.Root()};
};

TEST_F(BckVerifyTest, SoundVolumesAreVerified) {
  const BckResult result = bck_.Run(Args({"--verify", "--yes", "-v", "--max-size", "40000",
                                          "A:\\v.bck", "C:\\Data\\a.txt", "C:\\Data\\big.db"}));
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_THAT(result.out, HasSubstr("verified intact: 2 files in 3 volumes\n"));
  EXPECT_THAT(result.err, testing::Not(HasSubstr("verify:")));
}

// The first volume is damaged while the run waits for the second disk: the
// writer knows nothing of it, the read-back finds it.
TEST_F(BckVerifyTest, DamageWrittenBehindItsBackIsFound) {
  auto bck = bck_.Start(Args(
      {"--verify", "--max-size", "40000", "A:\\v.bck", "C:\\Data\\a.txt", "C:\\Data\\big.db"}));
  ASSERT_TRUE(bck->WaitForErr("Please insert disk 2")) << bck->ErrSoFar();
  bck_test::SpoilFirstChunkCheckValue(drives_, "A:\\v.bck", "c:\\data\\a.txt");
  bck->Answer("o\no\no\n");
  const BckResult result = bck->Wait();
  EXPECT_EQ(result.status, 1) << result.err;
  EXPECT_THAT(result.err, HasSubstr("bck: verify: volume 1 (" + drives_.HostPath("A:\\v.bck") +
                                    "), c:\\data\\a.txt: chunk 1: the zlib stream is damaged "
                                    "(incorrect data check)\n"));
  EXPECT_THAT(result.err, HasSubstr("bck: verify: damaged: 1 fault found\n"));
  EXPECT_TRUE(drives_.Exists("A:\\v.003"));
}

TEST_F(BckVerifyTest, VerifyAndDryRunAreAUsageError) {
  EXPECT_EQ(bck_.Run(Args({"--verify", "--dry-run", "A:\\v.bck", "C:\\Data\\a.txt"})).status, 2);
}

}  // namespace
