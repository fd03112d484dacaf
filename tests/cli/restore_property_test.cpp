// "Never exit 0 over a wrong file" through the built program, for a handful
// of cases (fixed seeds; the engine's property test tries hundreds): a bit
// flipped in a compressed chunk, or the archive cut off anywhere. bck
// restore exits 0 only when every file is back byte for byte, and every file
// it put in place is whole whatever its exit status; bck test exits 0 only
// where bck restore does.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>
#include <string>

#include "platform/fat_time.h"
#include "reader_commands_fixture.h"

namespace bck_test {
namespace {

using namespace testing_support;

class BckRestorePropertyTest : public ReaderCommandsTest {
 protected:
  void SetUp() override {
    const int32_t date = platform::MakeFatTime(2003, 5, 6, 7, 8, 10);
    files_ = {{"orders.db", AsString(Prose(40000))},
              {"notes.txt", AsString(Prose(3000))},
              {"full.db", AsString(Prose(32768))},
              {"photo.px", AsString(Noise(20000, 5))}};
    for (const auto& [name, bytes] : files_) drives_.WriteFile("C:\\Data\\" + name, bytes, date);
    ASSERT_EQ(Bck("backup", {"--quiet", "A:\\v.bck", "C:\\Data\\*.*"}).status, 0);
    archive_ = drives_.ReadFile("A:\\v.bck");
    chunks_ = CompressedChunkSpans({archive_});
    records_ = RecordSpans({archive_});
    ASSERT_GT(chunks_.size(), 3u);
  }

  void Check(const std::string& damaged, const std::string& what) {
    SCOPED_TRACE(what);
    drives_.WriteFile("A:\\d.bck", damaged);
    std::filesystem::remove_all(drives_.HostPath("C:\\Out"));
    const BckResult restore = Bck("restore", {"--quiet", "A:\\d.bck", "C:\\Out"});
    int whole = 0;
    for (const auto& [name, bytes] : files_) {
      const std::string copy = "C:\\Out\\" + name;
      if (!drives_.Exists(copy)) continue;
      EXPECT_TRUE(drives_.ReadFile(copy) == bytes) << "wrong bytes in " << name;
      ++whole;
    }
    if (restore.status == 0) {
      EXPECT_EQ(whole, static_cast<int>(files_.size())) << "exit 0 without every file";
    } else {
      EXPECT_EQ(restore.status, 1) << restore.err;
      EXPECT_FALSE(restore.err.empty());
    }
    const BckResult test = Bck("test", {"--quiet", "A:\\d.bck"});
    if (test.status == 0) {
      EXPECT_EQ(restore.status, 0) << "tested intact, not restored whole";
    }
  }

  std::map<std::string, std::string> files_;
  std::string archive_;
  std::vector<ChunkSpan> chunks_;
  std::vector<ChunkSpan> records_;
};

TEST_F(BckRestorePropertyTest, BitFlippedInACompressedChunk) {
  std::mt19937 random(1201u);
  for (int n = 0; n < 8; ++n) {
    const ChunkSpan& chunk = chunks_[random() % chunks_.size()];
    const size_t at = chunk.at + random() % chunk.size;
    const int bit = static_cast<int>(random() % 8);
    std::string damaged = archive_;
    damaged[at] = static_cast<char>(damaged[at] ^ (1 << bit));
    Check(damaged, "byte " + std::to_string(at) + ", bit " + std::to_string(bit));
  }
}

// Half of the cuts anywhere, half inside a record, where a file's data has
// just ended.
TEST_F(BckRestorePropertyTest, ArchiveCutAnywhere) {
  std::mt19937 random(1202u);
  for (int n = 0; n < 6; ++n) {
    const ChunkSpan& record = records_[random() % records_.size()];
    const size_t size =
        n % 2 == 0 ? random() % archive_.size() : record.at + random() % record.size;
    Check(archive_.substr(0, size), "cut to " + std::to_string(size));
  }
}

}  // namespace
}  // namespace bck_test
