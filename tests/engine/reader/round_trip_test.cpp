// Archives written by Backup, at every compression level, with and without
// volumes and the file-ID list, restore to files identical to their sources
// with their last-write times, and test intact.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "engine/reader/archive_inspector.h"
#include "tests/engine/reader/restore_fixture.h"
#include "tests/support/status_assertions.h"

namespace {

using namespace testing_support;

struct SourceFile {
  const char* name;
  Bytes data;
  int32_t date;
};

// Built once on first use and shared by the loops that write, inspect and compare. The sizes probe
// the chunk limit of 16384: exactly one chunk, one byte more, several chunks and no data at all.
const std::vector<SourceFile>& Sources() {
  static const std::vector<SourceFile> files = {
      {"a.db", Prose(100000), kDate1},
      {"b.db", Noise(50000, 6), kDate2},
      {"c.db", Noise(16384, 7), platform::MakeFatTime(1999, 1, 2, 3, 4, 6)},
      {"d.db", Cat({Prose(16385)}), kDate1},
      {"empty.db", {}, kDate2},
  };
  return files;
}

using RoundTripParam = std::tuple<engine::TCompressionLevel, bool, int32_t>;

class RoundTripTest : public RestoreFixture, public testing::WithParamInterface<RoundTripParam> {};

TEST_P(RoundTripTest, RestoresWhatWasBackedUp) {
  const auto [level, file_id, max_size] = GetParam();
  for (const SourceFile& file : Sources()) {
    drives_.WriteFile(std::string("C:\\src\\") + file.name, AsString(file.data), file.date);
  }
  ASSERT_OK(drives_.fs().ForceDirectories("C:\\arch"));
  engine::TBackupFile writer(nullptr, &drives_.services());
  writer.SetCompressionLevel(level);
  writer.SetSaveFileID(file_id);
  writer.SetMaxSize(max_size);
  // The first volume is opened without a question, so the count starts at 1 and each question adds
  // one.
  int volumes = 1;
  writer.SetOnNeedDisk([&](platform::TObject*, uint16_t, bool& go_on) {
    ++volumes;
    go_on = true;
  });
  ASSERT_TRUE(writer.Backup({"C:\\src\\*.*"}, "C:\\arch\\v.bck"));
  // With more than two volumes, at least one both continues an earlier volume and is continued by
  // a later one, which a set of two would not cover.
  if (max_size != 0) {
    EXPECT_GT(volumes, 2);
  }

  engine::ArchiveInspector inspector(drives_.fs());
  std::vector<std::string> problems;
  int entries = 0;
  engine::InspectionCallbacks callbacks;
  callbacks.problem = [&](const engine::ArchiveProblem& p) { problems.push_back(p.what); };
  callbacks.entry = [&](const engine::InspectedEntry& e) {
    // The file-ID list is reported as an entry of its own; leaving it out keeps the count equal to
    // the number of sources with and without file IDs.
    if (e.file_list) return;
    ++entries;
    for (const SourceFile& file : Sources()) {
      if (e.name == std::string("c:\\src\\") + file.name) {
        EXPECT_EQ(e.size, static_cast<int64_t>(file.data.size())) << e.name;
        EXPECT_EQ(e.date, file.date) << e.name;
      }
    }
  };
  const engine::InspectionSummary summary = inspector.Inspect("C:\\arch\\v.bck", callbacks);
  EXPECT_TRUE(summary.intact());
  EXPECT_EQ(problems, std::vector<std::string>{});
  EXPECT_EQ(summary.volumes, volumes);
  EXPECT_EQ(entries, static_cast<int>(Sources().size()));

  AcceptEveryDisk();
  // With full paths, C:\src\a.db comes back as C:\out\src\a.db: the drive is dropped and the
  // folders go below the target.
  bf_.SetRestoreFullPath(true);
  ASSERT_TRUE(bf_.Restore("C:\\arch\\v.bck", "C:\\out"));
  EXPECT_EQ(bf_.FilesDone(), static_cast<int32_t>(Sources().size()));
  // The file-ID list counts in TotalSize but is passed over.
  if (file_id) {
    EXPECT_LT(bf_.BytesDone(), bf_.TotalSize());
  } else {
    EXPECT_EQ(bf_.BytesDone(), bf_.TotalSize());
  }
  for (const SourceFile& file : Sources()) {
    const std::string restored = std::string("C:\\out\\src\\") + file.name;
    EXPECT_EQ(Read(restored), AsString(file.data)) << restored;
    EXPECT_EQ(Age(restored), file.date) << restored;
  }
  EXPECT_FALSE(Exists("C:\\out\\LIST"));
}

// The level's numeric value indexes kLevels, so the table must keep the order of
// TCompressionLevel. GoogleTest needs unique names without spaces or punctuation; the maximum
// level with file IDs and a size of 40000 gives MaxWithFileIdsInVolumes.
std::string ParamName(const testing::TestParamInfo<RoundTripParam>& info) {
  static const char* const kLevels[] = {"Fastest", "None", "Default", "Max"};
  return std::string(kLevels[std::get<0>(info.param)]) +
         (std::get<1>(info.param) ? "WithFileIds" : "") +
         (std::get<2>(info.param) != 0 ? "InVolumes" : "");
}

// Four levels, two file-ID settings and two sizes make 16 runs; the size 0 stands for the runs
// without a volume limit.
INSTANTIATE_TEST_SUITE_P(Archives, RoundTripTest,
                         testing::Combine(testing::Values(engine::clFastest, engine::clNone,
                                                          engine::clDefault, engine::clMax),
                                          testing::Bool(), testing::Values(0, 40000)),
                         ParamName);

}  // namespace
