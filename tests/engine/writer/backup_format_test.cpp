// The archive that Backup writes, byte for byte where the format fixes it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "backup_fixture.h"
#include "engine/error_code.h"
#include "engine/format.h"
#include "platform/fat_time.h"
#include "platform/paths.h"
#include "platform/stream.h"
#include "tests/support/incompressible.h"
#include "tests/support/status_assertions.h"

namespace engine {
namespace {

using test_support::Incompressible;
using testing::ElementsAre;

using testing_archive::Int32;
using testing_archive::TwoFileArchive;

// Both parameter sets name the same two files, so both runs must give the same archive. The files
// get a fixed date because dates are part of the compared bytes.
class TwoFileArchiveTest : public BackupTest,
                           public testing::WithParamInterface<std::vector<std::string>> {
 protected:
  void SetUp() override {
    // The date packs year - 1980, month and day into the high half and the time into the low half:
    // 10863 * 65536 + 21440 = 711939008, the number the file list test expects as text. A mismatch
    // stops the test here, before it can show up as an unexplained difference in bytes.
    ASSERT_EQ(platform::MakeFatTime(2001, 3, 15, 10, 30, 0), kExampleDate);
    drives_.WriteFile("C:\\Data\\a.txt", "abc", kExampleDate);
    drives_.WriteFile("C:\\Data\\b.txt", "hello", kExampleDate);
    ASSERT_OK(drives_.fs().CreateDir("C:\\out"));
  }
};

TEST_P(TwoFileArchiveTest, WritesTheExampleByteForByte) {
  ASSERT_TRUE(Run(GetParam(), "C:\\out\\example.bck"));
  const std::string archive = drives_.ReadFile("C:\\out\\example.bck");
  // The header takes 18 bytes, a.txt 44, b.txt 46 and the end marker 4. An entry is a 4-byte name
  // length, 13 bytes of name and a 4-byte date, then the block: magic, chunk length, 11 or 13
  // compressed bytes and a 4-byte block end.
  EXPECT_EQ(archive.size(), 112u);
  EXPECT_EQ(archive, TwoFileArchive());
  EXPECT_EQ(backup_->TotalSize(), 8);
  EXPECT_EQ(backup_->FileCount(), 2);
  EXPECT_EQ(backup_->FilesDone(), 2);
  EXPECT_EQ(backup_->BytesDone(), 8);
  // Magic and chunk of each block: 4 + (4 + 11) and 4 + (4 + 13).
  EXPECT_EQ(backup_->ArchiveSize(), 40);
  EXPECT_EQ(backup_->Error(), BackupError::kNone);
  EXPECT_TRUE(errors_.empty());
  EXPECT_EQ(backup_->CurrentFile(), "c:\\data\\b.txt");
}

TEST_P(TwoFileArchiveTest, FileIdListLeadsTheArchive) {
  backup_->SetSaveFileID(true);
  std::string list_file;
  on_progress_ = [&](const ProgressEvent& e, bool&) {
    // The list is the first entry, so the first event with a file name carries the path of its
    // temporary file. Later events must not overwrite it.
    if (list_file.empty() && !e.file.empty()) list_file = e.file;
  };
  ASSERT_TRUE(Run(GetParam(), "C:\\out\\example.bck"));
  const std::string archive = drives_.ReadFile("C:\\out\\example.bck");
  const testing_archive::Image image = testing_archive::Parse(archive);
  const std::string line_date = "\t711939008=";
  const std::string list =
      "c:\\data\\a.txt" + line_date + "3\r\n" + "c:\\data\\b.txt" + line_date + "5\r\n";
  // A line is 13 bytes of path, 11 of date with its tab and equals sign, one size digit and CR LF,
  // so 27 bytes, twice. The list adds to the total size (54 + 8 = 62) but not to the file count,
  // although the image has three entries.
  ASSERT_EQ(list.size(), 54u);
  EXPECT_EQ(image.total_size, 62);
  EXPECT_EQ(image.file_count, 2);
  ASSERT_EQ(image.entries.size(), 3u);
  EXPECT_EQ(image.entries[0].name, "FILE:LIST");
  EXPECT_EQ(image.entries[0].Content(), list);
  EXPECT_NE(image.entries[0].date, -1);
  EXPECT_TRUE(image.end_marker);
  // The rest is the example from its first entry on.
  const std::string example = TwoFileArchive();
  const size_t list_entry = 4 + 9 + 4;
  // How far the list compresses is not fixed here, so its block's length is taken from what the
  // archive has beyond the example.
  const size_t list_block = archive.size() - example.size() - list_entry;
  // The comparison skips the 18 header bytes because they differ: one total size is 62, the other
  // 8.
  EXPECT_EQ(archive.substr(18 + list_entry + list_block), example.substr(18));
  EXPECT_EQ(backup_->FilesDone(), 2);
  EXPECT_EQ(backup_->TotalSize(), 62);
  // The list was read from its temporary file, which is gone.
  EXPECT_EQ(platform::ExtractFileName(list_file).rfind("FID", 0), 0u) << list_file;
  EXPECT_FALSE(drives_.fs().FileExists(list_file));
}

// The second set spells b.txt's path in capitals. Archived names are in lower case, so the bytes
// stay the same.
INSTANTIATE_TEST_SUITE_P(Specs, TwoFileArchiveTest,
                         testing::Values(std::vector<std::string>{"c:\\data\\*.txt"},
                                         std::vector<std::string>{"c:\\data\\a.txt",
                                                                  "C:\\DATA\\B.TXT"}),
                         [](const auto& info) { return info.index == 0 ? "Mask" : "NamedFiles"; });

TEST_F(BackupTest, EmptySpecificationListGivesHeaderAndEndMarker) {
  platform::MemoryStream stream;
  backup_->SetBackupStream(&stream);
  ASSERT_TRUE(Run({}, ":STREAM"));
  const std::string bytes(stream.Bytes().begin(), stream.Bytes().end());
  // Title length, title, total size, file count and end marker: 4 + 6 + 4 + 4 + 4 = 22 bytes.
  // Having nothing to archive counts as success.
  EXPECT_EQ(bytes, Int32(6) + "Vastor" + Int32(0) + Int32(0) + Int32(0));
  EXPECT_EQ(bytes.size(), 22u);
  ASSERT_EQ(events_.size(), 2u);
  EXPECT_EQ(events_[0].file, "");
  EXPECT_EQ(events_[0].percent, 0);
  EXPECT_EQ(events_[1].file, "");
  EXPECT_EQ(events_[1].percent, 100);
}

// The sizes sit around the chunk length of 16384: exactly one chunk, one byte more, two chunks and
// a rest, and none.
TEST_F(BackupTest, ChunksCutAtFullChunksWithOneEventEach) {
  const std::string big = Incompressible(40000, 7);
  drives_.WriteFile("C:\\d\\1.bin", std::string(16384, 'a'));
  drives_.WriteFile("C:\\d\\2.bin", big.substr(0, 16385));
  drives_.WriteFile("C:\\d\\3.bin", big);
  drives_.WriteFile("C:\\d\\4.bin", "");
  platform::MemoryStream stream;
  backup_->SetBackupStream(&stream);
  ASSERT_TRUE(Run({"c:\\d\\*.bin"}, ":STREAM"));
  const auto image =
      testing_archive::Parse(std::string(stream.Bytes().begin(), stream.Bytes().end()));
  ASSERT_EQ(image.entries.size(), 4u);
  EXPECT_THAT(image.entries[0].Sizes(), ElementsAre(16384u));
  EXPECT_THAT(image.entries[1].Sizes(), ElementsAre(16384u, 1u));
  EXPECT_THAT(image.entries[2].Sizes(), ElementsAre(16384u, 16384u, 7232u));
  EXPECT_TRUE(image.entries[3].Sizes().empty());
  EXPECT_EQ(image.entries[2].Content(), big);
  // An incompressible full chunk is stored; a short one fits compressed.
  EXPECT_EQ(image.entries[1].Lengths()[0], -16384);
  EXPECT_GT(image.entries[1].Lengths()[1], 0);
  // A negative length marks a stored chunk, a positive one a compressed chunk. The last 7232 bytes
  // do not shrink, so their compressed form is longer than they are.
  EXPECT_THAT(image.entries[2].Lengths(), ElementsAre(-16384, -16384, testing::Gt(7232)));

  const int32_t total = 16384 + 16385 + 40000;
  std::vector<std::pair<std::string, int>> chunks;
  for (const ProgressEvent& e : ChunkEvents()) chunks.emplace_back(e.file, e.percent);
  int64_t done = 0;
  std::vector<std::pair<std::string, int>> expected;
  for (const auto& [file, sizes] : std::vector<std::pair<std::string, std::vector<int>>>{
           {"c:\\d\\1.bin", {16384}},
           {"c:\\d\\2.bin", {16384, 1}},
           {"c:\\d\\3.bin", {16384, 16384, 7232}}}) {
    for (int size : sizes) {
      done += size;
      // Percentages run over all files together and are rounded down: the first chunk gives
      // 1638400 / 72769 = 22, and the one-byte chunk leaves the value at 45.
      expected.emplace_back(file, static_cast<int>(done * 100 / total));
    }
  }
  EXPECT_EQ(chunks, expected);
  EXPECT_EQ(backup_->FilesDone(), 4);
  // Each block's magic and each chunk with its length field.
  int32_t block_bytes = 0;
  // The empty 4.bin still adds the 4 bytes of its magic. Header, names, dates and block ends are
  // not part of ArchiveSize.
  for (const auto& entry : image.entries) {
    block_bytes += 4;
    for (int32_t length : entry.Lengths()) block_bytes += 4 + std::abs(length);
  }
  EXPECT_EQ(backup_->ArchiveSize(), block_bytes);
}

TEST_F(BackupTest, NoneLevelStoresFullChunksAndCompressesTheRest) {
  drives_.WriteFile("C:\\d\\x.bin", std::string(40000, 'x'));
  backup_->SetCompressionLevel(clNone);
  platform::MemoryStream stream;
  backup_->SetBackupStream(&stream);
  ASSERT_TRUE(Run({"c:\\d\\x.bin"}, ":STREAM"));
  const auto image =
      testing_archive::Parse(std::string(stream.Bytes().begin(), stream.Bytes().end()));
  ASSERT_EQ(image.entries.size(), 1u);
  // Repeated letters would compress well, so stored full chunks show that the level took effect.
  // The short rest still goes through the compressor, which at this level only adds to its 7232
  // bytes.
  EXPECT_THAT(image.entries[0].Lengths(), ElementsAre(-16384, -16384, testing::Gt(7232)));
  EXPECT_EQ(image.entries[0].Content(), std::string(40000, 'x'));
}

TEST_F(BackupTest, StreamModeWritesFromTheStreamsPositionAndKeepsIt) {
  drives_.WriteFile("C:\\d\\a.txt", "abc", kExampleDate);
  platform::MemoryStream stream;
  stream.WriteBuffer("XYZ", 3);
  backup_->SetBackupStream(&stream);
  ASSERT_TRUE(Run({"c:\\d\\a.txt"}, ":STREAM"));
  const std::string bytes(stream.Bytes().begin(), stream.Bytes().end());
  EXPECT_EQ(bytes.substr(0, 3), "XYZ");
  // The archive starts at offset 3, behind the bytes already in the stream, and the position ends
  // up just after its last byte.
  const auto image = testing_archive::Parse(bytes.substr(3));
  EXPECT_TRUE(image.end_marker);
  EXPECT_EQ(stream.Position(), static_cast<int64_t>(bytes.size()));
}

}  // namespace
}  // namespace engine
