// The archive inspector: what it lists of an intact archive, and the damage
// it reports with the entry and volume concerned.
#include "engine/reader/archive_inspector.h"

#include <gtest/gtest.h>

#include "tests/engine/reader/lzrw_test_encoder.h"
#include "tests/engine/reader/restore_fixture.h"

namespace {

using namespace testing_support;

class ArchiveInspectorTest : public RestoreFixture {
 protected:
  engine::InspectionSummary Inspect(const std::string& archive = "C:\\V\\a.bck") {
    engine::InspectionCallbacks callbacks;
    callbacks.header = [this](const engine::InspectedHeader& h) { header_ = h; };
    callbacks.volume = [this](int number, const std::string& name) {
      volumes_.push_back(std::to_string(number) + " " + name);
    };
    callbacks.entry = [this](const engine::InspectedEntry& e) { entries_.push_back(e); };
    callbacks.problem = [this](const engine::ArchiveProblem& p) { problems_.push_back(p); };
    engine::ArchiveInspector inspector(drives_.fs());
    inspector.SetThreads(threads_);
    return inspector.Inspect(archive, callbacks);
  }

  // All that the walk told, in order, as text.
  std::string Told(const engine::InspectionSummary& summary) const {
    std::string told = std::to_string(summary.end_marker) + std::to_string(summary.entries) +
                       " " + std::to_string(summary.problems) + "\n";
    for (const engine::ArchiveProblem& p : problems_) told += p.entry + ": " + p.what + "\n";
    for (const engine::InspectedEntry& e : entries_) {
      told += e.name + " " + std::to_string(e.size) + "\n";
    }
    return told;
  }
  void Forget() {
    volumes_.clear();
    entries_.clear();
    problems_.clear();
  }

  int threads_ = 1;

  engine::InspectedHeader header_;
  std::vector<std::string> volumes_;
  std::vector<engine::InspectedEntry> entries_;
  std::vector<engine::ArchiveProblem> problems_;
};

TEST_F(ArchiveInspectorTest, ListsAnIntactArchiveAcrossVolumes) {
  const Bytes big = Noise(40000, 3);
  Put("C:\\V\\a.bck",
      Cat({Header("Vastor", 40011, 2), Entry("FILE:LIST", kDate2),
           CurrentBlockOf(TextBytes("c:\\big.db\t1=2\r\n")), Entry("c:\\big.db", kDate1),
           CurrentBlockOf(Prefix(big, 32768)), Continuation(2)}));
  Put("C:\\V\\a.002", Cat({CurrentBlockOf(Bytes(big.begin() + 32768, big.end())),
                           Entry("c:\\old.db", kDate2),
                           LegacyBlock({LzrwEncodeChunk(TextBytes("legacy"))}), EndMarker()}));
  const engine::InspectionSummary summary = Inspect();
  EXPECT_TRUE(summary.intact());
  EXPECT_TRUE(problems_.empty());
  EXPECT_EQ(header_.title, "Vastor");
  EXPECT_EQ(header_.total_size, 40011);
  EXPECT_EQ(header_.file_count, 2);
  EXPECT_EQ(volumes_, (std::vector<std::string>{"1 C:\\V\\a.bck", "2 C:\\V\\a.002"}));
  ASSERT_EQ(entries_.size(), 3u);
  EXPECT_TRUE(entries_[0].file_list);
  EXPECT_EQ(entries_[0].size, 15);
  EXPECT_EQ(entries_[1].name, "c:\\big.db");
  EXPECT_EQ(entries_[1].size, 40000);
  EXPECT_EQ(entries_[1].date, kDate1);
  EXPECT_EQ(entries_[1].first_volume, 1);
  EXPECT_EQ(entries_[1].last_volume, 2);
  EXPECT_TRUE(entries_[2].legacy);
  EXPECT_EQ(entries_[2].size, 6);
  EXPECT_EQ(summary.entries, 2);
  EXPECT_EQ(summary.volumes, 2);
}

Bytes Stream(const Bytes& data) { return ZlibStream(data); }
Bytes Raw(const Bytes& payload) { return RawChunk(static_cast<int32_t>(payload.size()), payload); }

Bytes BadCheckValue() {
  Bytes s = Stream(TextBytes("abc"));
  s.back() ^= 1;
  return Raw(s);
}

struct DamageCase {
  const char* name;
  Bytes records;  // what follows the header on the first volume
  std::string what;  // the start of the problem reported
  bool walk_ends;    // nothing after the damage is read
  std::string entry = "c:\\x.db";  // the entry the problem concerns
};

class InspectorDamageTest : public ArchiveInspectorTest,
                            public testing::WithParamInterface<DamageCase> {};

TEST_P(InspectorDamageTest, IsReportedWithItsEntry) {
  Put("C:\\V\\a.bck", Cat({Header("", 0, 1), GetParam().records}));
  const engine::InspectionSummary summary = Inspect();
  EXPECT_FALSE(summary.intact());
  ASSERT_FALSE(problems_.empty());
  EXPECT_EQ(problems_[0].what.substr(0, GetParam().what.size()), GetParam().what)
      << problems_[0].what;
  EXPECT_EQ(problems_[0].volume, 1);
  EXPECT_EQ(problems_[0].volume_name, "C:\\V\\a.bck");
  EXPECT_EQ(problems_[0].entry, GetParam().entry);
  EXPECT_EQ(summary.end_marker, !GetParam().walk_ends);
}

// Chunks inflated ahead on workers change nothing of what the walk tells.
TEST_P(InspectorDamageTest, IsReportedAlikeWithThreadsInflatingAhead) {
  Put("C:\\V\\a.bck", Cat({Header("", 0, 1), GetParam().records}));
  const std::string classic = Told(Inspect());
  ASSERT_FALSE(problems_.empty());
  for (int threads : {2, 3}) {
    Forget();
    threads_ = threads;
    EXPECT_EQ(Told(Inspect()), classic) << threads << " threads";
  }
}

const Bytes kEntry = Entry("c:\\x.db", kDate1);

INSTANTIATE_TEST_SUITE_P(
    Damage, InspectorDamageTest,
    testing::Values(
        DamageCase{"WrongCheckValue", Cat({kEntry, CurrentBlock({BadCheckValue()}), EndMarker()}),
                   "chunk 1: the zlib stream is damaged", false},
        DamageCase{"DamageAmongManyChunks",
                   Cat({kEntry,
                        CurrentBlock({CompressedChunk(Prose(16384)), StoredChunk(Noise(16384, 2)),
                                      CompressedChunk(Prose(16384)), BadCheckValue(),
                                      CompressedChunk(Prose(16384)), CompressedChunk(Prose(16384)),
                                      StoredChunk(Noise(16384, 5)), CompressedChunk(Prose(16384)),
                                      CompressedChunk(Prose(900)), CompressedChunk(Prose(16385))}),
                        EndMarker()}),
                   "chunk 4: the zlib stream is damaged", false},
        DamageCase{"BytesAfterTheStream",
                   Cat({kEntry, CurrentBlock({Raw(Cat({Stream(TextBytes("abc")), Bytes{0}}))}),
                        EndMarker()}),
                   "chunk 1: 1 bytes follow the zlib stream", false},
        DamageCase{"StreamEndsEarly",
                   Cat({kEntry, CurrentBlock({Raw(Prefix(Stream(Prose(500)), 20))}), EndMarker()}),
                   "chunk 1: the zlib stream ends early", false},
        DamageCase{"StreamGivesTooMuch",
                   Cat({kEntry, CurrentBlock({CompressedChunk(Prose(16385))}), EndMarker()}),
                   "chunk 1: the zlib stream gives more than 16384 bytes", false},
        DamageCase{"ShortChunkInsideAFile",
                   Cat({kEntry, CurrentBlock({StoredChunk(TextBytes("ab")), StoredChunk(TextBytes("c"))}),
                        EndMarker()}),
                   "chunk 2 follows a chunk of fewer than 16384 bytes", false},
        DamageCase{"ChunkWithoutData",
                   Cat({kEntry, CurrentBlock({CompressedChunk({})}), EndMarker()}),
                   "chunk 1 holds no data", false},
        DamageCase{"ChunkTooLong", Cat({kEntry, CurrentBlock({StoredChunk(Bytes(16385, 1))}),
                                        EndMarker()}),
                   "chunk 1 is 16385 bytes long", true},
        DamageCase{"UnknownMagic", Cat({kEntry, TextBytes("EC3"), Bytes{0}, Int32(0), EndMarker()}),
                   "not a data block", true},
        DamageCase{"NegativeRecordLength",
                   Cat({kEntry, CurrentBlock({}), Int32(-4), EndMarker()}),
                   "a negative record length", false},
        DamageCase{"RecordTooLong", Cat({Int32(40000), Bytes(40000, 'a')}),
                   "a record length of 40000 bytes", true, ""},
        DamageCase{"NoEndMarker", Cat({kEntry, CurrentBlock({})}),
                   "the volume ends inside a record length", true},
        DamageCase{"BytesAfterTheEndMarker", Cat({kEntry, CurrentBlock({}), EndMarker(), Bytes{1}}),
                   "bytes follow the end marker", false, ""},
        DamageCase{"ContinuationFirst", Continuation(2),
                   "a continuation record before any file entry", true, ""},
        DamageCase{"FileListNotFirst",
                   Cat({kEntry, CurrentBlock({}), Entry("FILE:LIST", kDate1), CurrentBlock({}),
                        EndMarker()}),
                   "the file-ID list is not the first entry", false, "FILE:LIST"},
        DamageCase{"MalformedLegacyChunk",
                   Cat({kEntry, LegacyBlock({Bytes{0x00, 0x80, 0x00, 0x00, 0x31}}), EndMarker()}),
                   "chunk 1: the LZRW1-KH data is malformed", false},
        DamageCase{"LegacyLengthMismatch",
                   Cat({kEntry, Bytes{'E', 'C', 'S', 0}, Int32(3), Int32(2), Bytes{0x80, 'a'},
                        EndMarker()}),
                   "the legacy block's length does not match its chunks", false},
        DamageCase{"LegacyChunkOfZero", Cat({kEntry, Bytes{'E', 'C', 'S', 0}, Int32(8), Int32(0)}),
                   "chunk 1 has the length 0", true}),
    [](const testing::TestParamInfo<DamageCase>& info) { return info.param.name; });

class InspectorVolumeTest : public ArchiveInspectorTest {
 protected:
  void PutFirst(const Bytes& tail = {}) {
    Put("C:\\V\\a.bck", Cat({Header("", 0, 1), kEntry, CurrentBlockOf(Noise(32768, 1)),
                             Continuation(2), tail}));
  }
};

TEST_F(InspectorVolumeTest, MissingVolumeIsNamed) {
  PutFirst();
  EXPECT_FALSE(Inspect().intact());
  ASSERT_EQ(problems_.size(), 1u);
  EXPECT_EQ(problems_[0].what, "the volume is missing");
  EXPECT_EQ(problems_[0].volume, 2);
  EXPECT_EQ(problems_[0].volume_name, "C:\\V\\a.002");
  EXPECT_EQ(problems_[0].entry, "c:\\x.db");
}

TEST_F(InspectorVolumeTest, VolumesOutOfOrderEndTheWalk) {
  PutFirst();
  Put("C:\\V\\a.002", Cat({CurrentBlockOf(TextBytes("x")), Continuation(2)}));
  EXPECT_FALSE(Inspect().intact());
  ASSERT_EQ(problems_.size(), 1u);
  EXPECT_EQ(problems_[0].what, "the continuation record names volume 2");
  EXPECT_EQ(problems_[0].volume, 2);
}

TEST_F(InspectorVolumeTest, BytesAfterAContinuationAreDamage) {
  PutFirst(Bytes{0});
  Put("C:\\V\\a.002", Cat({CurrentBlockOf(TextBytes("x")), EndMarker()}));
  EXPECT_FALSE(Inspect().intact());
  ASSERT_EQ(problems_.size(), 1u);
  EXPECT_EQ(problems_[0].what, "bytes follow the continuation record");
  ASSERT_EQ(entries_.size(), 1u);
  EXPECT_EQ(entries_[0].last_volume, 2);
}

TEST_F(ArchiveInspectorTest, ContinuationInAStreamIsDamage) {
  platform::MemoryStream stream(Cat({Header("", 0, 1), kEntry, CurrentBlock({}), Continuation(2)}));
  engine::InspectionCallbacks callbacks;
  callbacks.problem = [this](const engine::ArchiveProblem& p) { problems_.push_back(p); };
  engine::ArchiveInspector inspector(drives_.fs());
  EXPECT_FALSE(inspector.Inspect(stream, callbacks).intact());
  ASSERT_EQ(problems_.size(), 1u);
  EXPECT_EQ(problems_[0].volume_name, ":STREAM");
}

TEST_F(ArchiveInspectorTest, MissingArchiveCannotBeOpened) {
  EXPECT_FALSE(Inspect("C:\\none.bck").header_read);
  ASSERT_EQ(problems_.size(), 1u);
  EXPECT_EQ(problems_[0].what, "the archive cannot be opened");
}

// Cut anywhere, an archive never tests intact, and the walk reports why.
TEST_F(ArchiveInspectorTest, ArchiveCutAtEveryOffsetIsNeverIntact) {
  const Bytes archive =
      Cat({Header("Vastor", 30, 3), Entry("FILE:LIST", kDate1), CurrentBlockOf(TextBytes("l\r\n")),
           Entry("c:\\d\\a.db", kDate1), CurrentBlock({StoredChunk(TextBytes("abc"))}),
           Entry("c:\\d\\c.db", kDate1), CurrentBlock({CompressedChunk(TextBytes("def"))}),
           Entry("c:\\d\\b.db", kDate2), LegacyBlock({LzrwEncodeChunk(TextBytes("legacy legacy"))}),
           EndMarker()});
  engine::ArchiveInspector inspector(drives_.fs());
  engine::InspectionCallbacks callbacks;
  callbacks.problem = [this](const engine::ArchiveProblem& p) { problems_.push_back(p); };
  platform::MemoryStream whole(archive);
  ASSERT_TRUE(inspector.Inspect(whole, callbacks).intact());
  engine::ArchiveInspector ahead(drives_.fs());
  ahead.SetThreads(3);
  for (size_t size = 0; size < archive.size(); ++size) {
    SCOPED_TRACE(size);
    platform::MemoryStream cut(Prefix(archive, size));
    problems_.clear();
    EXPECT_FALSE(inspector.Inspect(cut, callbacks).intact());
    EXPECT_FALSE(problems_.empty());
    const std::string classic = Told({});
    platform::MemoryStream cut_again(Prefix(archive, size));
    problems_.clear();
    ahead.Inspect(cut_again, callbacks);
    EXPECT_EQ(Told({}), classic);
  }
}

}  // namespace
