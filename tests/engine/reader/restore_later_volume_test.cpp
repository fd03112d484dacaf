// Restore and the archive inspector given a further volume of a set whose
// earlier volumes are lost: the data that goes on there from an earlier
// volume is passed over, and the entries that begin there and after are
// read, through the volumes that follow.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/format.h"
#include "engine/reader/archive_inspector.h"
#include "platform/errors.h"
#include "tests/engine/reader/lzrw_test_encoder.h"
#include "tests/engine/reader/restore_fixture.h"
#include "tests/engine/reader/test_streams.h"

namespace {

using namespace testing_support;

struct SetFile {
  std::string name;  // in C:\src<n>
  Bytes data;
  int32_t date;
};

// What a walk of the inspector told.
struct Walked {
  engine::InspectionSummary summary;
  std::vector<engine::InspectedEntry> entries;
  std::vector<engine::ArchiveProblem> notes;
  std::vector<std::string> volumes;
};

class LaterVolumeTest : public RestoreFixture {
 protected:
  // Writes files into the set C:\arch<n>\v.bck of volumes of at most
  // max_size bytes; gives how many volumes it has.
  int WriteSet(int n, const std::vector<SetFile>& files, int32_t max_size) {
    const std::string source = "C:\\src" + std::to_string(n);
    for (const SetFile& file : files) {
      drives_.WriteFile(source + "\\" + file.name, Str(file.data), file.date);
    }
    EXPECT_TRUE(drives_.fs().ForceDirectories("C:\\arch" + std::to_string(n)).ok());
    engine::TBackupFile writer(nullptr, &drives_.services());
    writer.SetCompressionLevel(engine::clMax);
    writer.SetMaxSize(max_size);
    int volumes = 1;
    writer.SetOnNeedDisk([&volumes](platform::TObject*, uint16_t, bool& go_on) {
      ++volumes;
      go_on = true;
    });
    EXPECT_TRUE(writer.Backup({source + "\\*.*"}, SetName(n)));
    return volumes;
  }
  static std::string SetName(int n) { return "C:\\arch" + std::to_string(n) + "\\v.bck"; }

  Walked Walk(const std::string& archive) {
    Walked walked;
    engine::InspectionCallbacks callbacks;
    callbacks.entry = [&](const engine::InspectedEntry& e) { walked.entries.push_back(e); };
    callbacks.note = [&](const engine::ArchiveProblem& p) { walked.notes.push_back(p); };
    callbacks.volume = [&](int number, const std::string& name) {
      walked.volumes.push_back(std::to_string(number) + " " + name);
    };
    engine::ArchiveInspector inspector(drives_.fs());
    walked.summary = inspector.Inspect(archive, callbacks);
    return walked;
  }

  // A reader that may start at a further volume, its notices recorded in
  // notices_.
  engine::TBackupFile& LaterReader() {
    readers_.push_back(std::make_unique<engine::TBackupFile>(nullptr, &drives_.services()));
    engine::TBackupFile& bf = *readers_.back();
    Record(bf);
    bf.SetStartAtLaterVolume(true);
    bf.SetOnNeedDisk([this](platform::TObject*, uint16_t disk, bool& go_on) {
      disks_asked_.push_back(disk);
      go_on = true;
    });
    return bf;
  }

  // The notices told, as "notice stored name|target|detail".
  std::vector<std::string> Notices() const {
    std::vector<std::string> told;
    for (const NoticeEvent& n : notices_) {
      told.push_back(std::to_string(n.notice) + " " + n.stored_name + "|" + n.file + "|" +
                     n.detail);
    }
    return told;
  }
  static std::string StartsInside(const std::string& volume) {
    return std::to_string(engine::rnStartsInsideEntry) + " ||" + volume;
  }

  std::vector<std::unique_ptr<engine::TBackupFile>> readers_;
};

// Sets of random files, written with random volume sizes, read from each
// further volume: every file that begins there or after is restored byte
// for byte with its date, no other file (nor a temporary one) is written,
// the start is told once and no count is compared; the inspector finds the
// same entries, notes the start once and never calls the archive intact.
TEST_F(LaterVolumeTest, EachFurtherVolumeGivesTheFilesThatBeginThereAndAfter) {
  std::mt19937 random(20261218);
  int cases = 0;
  for (int n = 0; n < 24; ++n) {
    std::vector<SetFile> files;
    const int count = std::uniform_int_distribution<int>(2, 6)(random);
    for (int i = 0; i < count; ++i) {
      const size_t size = std::uniform_int_distribution<size_t>(0, 70000)(random);
      // Whole chunks now and then: a block that ends on one may go on.
      const size_t whole = (size / engine::kChunkSize) * engine::kChunkSize;
      const Bytes data = i % 3 == 2
                             ? Prose(size)
                             : Noise(i % 4 == 3 ? whole : size, static_cast<uint32_t>(random()));
      files.push_back({"f" + std::to_string(i) + ".db", data,
                       platform::MakeFatTime(2000 + i, 1 + i, 2, 3, 4, 2 * i)});
    }
    files.push_back({"big.db", Noise(70000, static_cast<uint32_t>(random())), kDate2});
    const int32_t max_size =
        std::uniform_int_distribution<int32_t>(engine::kMinVolumeSize, 40000)(random);
    const int volumes = WriteSet(n, files, max_size);
    ASSERT_GE(volumes, 2) << n;

    const Walked whole = Walk(SetName(n));
    ASSERT_TRUE(whole.summary.intact()) << n;
    std::map<std::string, int> first_volume;
    for (const engine::InspectedEntry& e : whole.entries) first_volume[e.name] = e.first_volume;

    for (int k = 2; k <= volumes; ++k, ++cases) {
      SCOPED_TRACE("set " + std::to_string(n) + ", volume " + std::to_string(k));
      const std::string volume = engine::VolumeFileName(SetName(n), k);
      const std::string target = "C:\\R" + std::to_string(n) + "_" + std::to_string(k);
      std::vector<std::string> expected;
      std::vector<std::string> expected_entries;
      for (const engine::InspectedEntry& e : whole.entries) {
        if (first_volume[e.name] >= k) expected_entries.push_back(e.name);
      }
      for (const SetFile& file : files) {
        if (first_volume["c:\\src" + std::to_string(n) + "\\" + file.name] >= k) {
          expected.push_back(file.name);
        }
      }
      std::sort(expected.begin(), expected.end());

      notices_.clear();
      disks_asked_.clear();
      engine::TBackupFile& bf = LaterReader();
      EXPECT_TRUE(bf.Restore(volume, target));
      EXPECT_EQ(bf.Error(), engine::BackupError::kNone);
      EXPECT_EQ(Notices(), std::vector<std::string>{StartsInside(volume)});
      EXPECT_EQ(Listing(target), expected);
      for (const SetFile& file : files) {
        if (std::find(expected.begin(), expected.end(), file.name) == expected.end()) continue;
        EXPECT_EQ(Read(target + "\\" + file.name), Str(file.data)) << file.name;
        EXPECT_EQ(Age(target + "\\" + file.name), file.date) << file.name;
      }
      EXPECT_EQ(bf.FilesDone(), static_cast<int32_t>(expected.size()));
      EXPECT_EQ(bf.EntriesFound(), static_cast<int64_t>(expected.size()));
      EXPECT_EQ(bf.FileCount(), 0);
      std::vector<int> later;
      for (int v = k + 1; v <= volumes; ++v) later.push_back(v);
      EXPECT_EQ(disks_asked_, later);

      const Walked walked = Walk(volume);
      std::vector<std::string> found;
      for (const engine::InspectedEntry& e : walked.entries) found.push_back(e.name);
      EXPECT_EQ(found, expected_entries);
      EXPECT_TRUE(walked.summary.starts_inside_entry);
      EXPECT_FALSE(walked.summary.header_read);
      EXPECT_TRUE(walked.summary.end_marker);
      EXPECT_FALSE(walked.summary.intact());
      EXPECT_EQ(walked.summary.problems, 0);
      EXPECT_EQ(walked.summary.mismatches, 0);
      EXPECT_EQ(walked.summary.volumes, volumes - k + 1);
      EXPECT_EQ(walked.summary.last_volume, volumes);
      ASSERT_EQ(walked.notes.size(), 1u);
      EXPECT_EQ(walked.notes[0].volume, k);
      EXPECT_EQ(walked.notes[0].volume_name, volume);
      EXPECT_TRUE(walked.notes[0].entry.empty());
      EXPECT_NE(walked.notes[0].what.find("inside an entry of an earlier volume"),
                std::string::npos);
      ASSERT_FALSE(walked.volumes.empty());
      EXPECT_EQ(walked.volumes[0], std::to_string(k) + " " + volume);
    }
  }
  EXPECT_GE(cases, 48);
}

TEST_F(LaterVolumeTest, WithoutTheChoiceAFurtherVolumeCannotBeRead) {
  ASSERT_GE(WriteSet(0, {{"big.db", Noise(70000, 3), kDate1}, {"a.db", TextBytes("a"), kDate2}},
                     engine::kMinVolumeSize),
            3);
  AcceptEveryDisk();
  try {
    bf_.Restore("C:\\arch0\\v.002", "C:\\R");
    FAIL() << "no exception";
  } catch (const platform::Exception& e) {
    EXPECT_STREQ(e.what(), "Cannot read archive");
    EXPECT_EQ(e.Reason(), "the volume begins inside an entry of an earlier volume");
  }
  EXPECT_TRUE(notices_.empty());
  EXPECT_TRUE(disks_asked_.empty());
  EXPECT_TRUE(progress_.empty());
  EXPECT_FALSE(Exists("C:\\R"));
  EXPECT_FALSE(bf_.Busy());
}

// A volume's name without a three-digit extension gives no number: its
// continuation record may name any further volume, which is then looked
// for beside it by that number; it may not lead back to a first volume.
TEST_F(LaterVolumeTest, VolumeWithoutANumberFollowsWhatItsRecordNames) {
  const Bytes rest = Noise(20000, 5);
  const Bytes carried = Cat({CurrentBlockOf(Prefix(rest, engine::kChunkSize)), Continuation(5)});
  Put("C:\\V\\part", carried);
  Put("C:\\V\\part.005",
      Cat({CurrentBlockOf(Bytes(rest.begin() + engine::kChunkSize, rest.end())),
           Entry("c:\\d\\next.db", kDate1), CurrentBlockOf(TextBytes("next")), EndMarker()}));
  engine::TBackupFile& bf = LaterReader();
  EXPECT_TRUE(bf.Restore("C:\\V\\part", "C:\\R"));
  EXPECT_EQ(disks_asked_, std::vector<int>{5});
  EXPECT_EQ(Listing("C:\\R"), std::vector<std::string>{"next.db"});
  EXPECT_EQ(Read("C:\\R\\next.db"), "next");
  EXPECT_EQ(Notices(), std::vector<std::string>{StartsInside("C:\\V\\part")});

  const Walked walked = Walk("C:\\V\\part");
  EXPECT_EQ(walked.volumes, (std::vector<std::string>{"0 C:\\V\\part", "5 C:\\V\\part.005"}));
  ASSERT_EQ(walked.entries.size(), 1u);
  EXPECT_EQ(walked.entries[0].name, "c:\\d\\next.db");
  EXPECT_EQ(walked.summary.problems, 0);
  EXPECT_EQ(walked.summary.last_volume, 5);

  Put("C:\\V\\back", Cat({CurrentBlockOf(Prefix(rest, engine::kChunkSize)), Continuation(1)}));
  try {
    LaterReader().Restore("C:\\V\\back", "C:\\B");
    FAIL() << "no exception";
  } catch (const platform::Exception& e) {
    EXPECT_STREQ(e.what(), "Cannot read archive");
  }
  EXPECT_FALSE(Exists("C:\\B"));
}

// The data carried over may be in a legacy block, which is read through
// without being decoded; the volume may come as a caller's stream, also one
// that cannot go back or hands out a byte at a time.
struct CarriedCase {
  const char* name;
  bool legacy;
  int source;  // 0: a file, 1: a stream that only moves forward, 2: one byte a read
};

class CarriedOverTest : public LaterVolumeTest, public testing::WithParamInterface<CarriedCase> {};

TEST_P(CarriedOverTest, IsPassedOverAndTheNextEntriesRestored) {
  const Bytes earlier = Cat({Prose(40000), Noise(30000, 8)});
  const Bytes later = Cat({Noise(20000, 9), Prose(9000)});
  const Bytes volume =
      Cat({GetParam().legacy ? LegacyBlockOf(earlier, 30000) : CurrentBlockOf(earlier),
           Entry("c:\\d\\l.db", kDate1), LegacyBlockOf(later, 30000), Entry("c:\\d\\c.db", kDate2),
           CurrentBlockOf(later), EndMarker()});
  engine::TBackupFile& bf = LaterReader();
  std::unique_ptr<platform::Stream> stream;
  if (GetParam().source == 1) stream = std::make_unique<ForwardOnlyStream>(volume);
  if (GetParam().source == 2) stream = std::make_unique<PieceStream>(volume, 1);
  std::string archive = "C:\\V\\a.003";
  if (stream) {
    archive = ":STREAM";
    bf.SetRestoreStream(stream.get());
  } else {
    Put(archive, volume);
  }
  EXPECT_TRUE(bf.Restore(archive, "C:\\R"));
  EXPECT_EQ(Listing("C:\\R"), (std::vector<std::string>{"c.db", "l.db"}));
  EXPECT_EQ(Read("C:\\R\\l.db"), Str(later));
  EXPECT_EQ(Read("C:\\R\\c.db"), Str(later));
  EXPECT_EQ(Age("C:\\R\\c.db"), kDate2);
  EXPECT_EQ(Notices(), std::vector<std::string>{StartsInside(archive)});
  EXPECT_EQ(bf.FilesDone(), 2);
  ASSERT_FALSE(progress_.empty());
  EXPECT_EQ(progress_.back().percent, 100);
  if (stream) {
    EXPECT_EQ(stream->Position(), static_cast<int64_t>(volume.size()));
  }
}

INSTANTIATE_TEST_SUITE_P(Blocks, CarriedOverTest,
                         testing::Values(CarriedCase{"Current", false, 0},
                                         CarriedCase{"Legacy", true, 0},
                                         CarriedCase{"CurrentForwardOnly", false, 1},
                                         CarriedCase{"LegacyForwardOnly", true, 1},
                                         CarriedCase{"CurrentByteAtATime", false, 2}),
                         [](const testing::TestParamInfo<CarriedCase>& info) {
                           return info.param.name;
                         });

// A first volume is still read by its header when the choice is set; one
// too short to hold a header is damage as before, not a further volume.
TEST_F(LaterVolumeTest, FirstVolumesAreReadAsBefore) {
  Put("C:\\V\\a.bck", Cat({Header("Vastor", 3, 1), Entry("c:\\d\\a.db", kDate1),
                           CurrentBlockOf(TextBytes("abc")), EndMarker()}));
  engine::TBackupFile& bf = LaterReader();
  EXPECT_TRUE(bf.Restore("C:\\V\\a.bck", "C:\\R"));
  EXPECT_EQ(Read("C:\\R\\a.db"), "abc");
  EXPECT_TRUE(notices_.empty());
  EXPECT_EQ(bf.FileCount(), 1);

  for (const Bytes& stub : {Bytes{'E', 'C', '2'}, Bytes{}}) {
    Put("C:\\V\\stub.002", stub);
    EXPECT_THROW(bf.Restore("C:\\V\\stub.002", "C:\\S"), platform::Exception);
    const Walked walked = Walk("C:\\V\\stub.002");
    EXPECT_FALSE(walked.summary.starts_inside_entry);
    EXPECT_EQ(walked.summary.problems, 1);
  }
  EXPECT_TRUE(notices_.empty());
}

}  // namespace
