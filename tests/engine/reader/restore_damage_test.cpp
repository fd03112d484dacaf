// Restore with PassOverDamage: an entry whose data is damaged is passed over
// (the file already at its target stays as it was, no temporary file stays),
// told once, and the entries after it are restored; the run ends false with
// error 6 naming the entry. Without it the first damaged entry ends the run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/engine/reader/lzrw_test_encoder.h"
#include "tests/engine/reader/restore_fixture.h"
#include "tests/engine/reader/test_streams.h"

namespace {

using namespace testing_support;

const Bytes kA = Prose(20000);
const Bytes kC = Cat({Noise(3000, 7), Prose(30000)});

// A compressed chunk of a full chunk's data with one byte of its stream
// flipped.
Bytes FlippedChunk(uint32_t seed) {
  Bytes chunk = CompressedChunk(Cat({Prose(12000), Noise(4384, seed)}));
  chunk[4 + (chunk.size() - 4) / 2] ^= 0x5a;
  return chunk;
}

// A legacy chunk whose first item copies from before the chunk's first byte.
const Bytes kMalformedLzrw = {0x00, 0x80, 0x00, 0x00, 0x31};

struct DamageCase {
  const char* name;
  // The volumes: a.bck, then a.002 when there is one. b.db is damaged.
  std::vector<Bytes> volumes;
  // The volume in which the damage lies.
  const char* damaged_volume;
};

Bytes Head() {
  return Cat({Header("", 0, 3), Entry("c:\\d\\a.db", kDate1), CurrentBlockOf(kA),
              Entry("c:\\d\\b.db", kDate1)});
}

Bytes Tail() { return Cat({Entry("c:\\d\\c.db", kDate1), CurrentBlockOf(kC), EndMarker()}); }

std::vector<DamageCase> Cases() {
  return {
      {"CompressedChunk",
       {Cat({Head(),
             CurrentBlock({CompressedChunk(Prose(16384)), FlippedChunk(1),
                           StoredChunk(Noise(16384, 2)), CompressedChunk(Prose(700))}),
             Tail()})},
       "C:\\V\\a.bck"},
      {"FirstChunk",
       {Cat({Head(), CurrentBlock({FlippedChunk(3), CompressedChunk(Prose(50))}), Tail()})},
       "C:\\V\\a.bck"},
      {"LegacyChunk",
       {Cat({Head(),
             LegacyBlock(
                 {LzrwEncodeChunk(Prose(3000)), kMalformedLzrw, LzrwEncodeChunk(Prose(2000))}),
             Tail()})},
       "C:\\V\\a.bck"},
      // The damage on the first volume: the rest of the entry, on the next
      // one, is passed over too.
      {"SpanningVolumesDamagedBeforeTheCut",
       {Cat({Head(), CurrentBlock({CompressedChunk(Prose(16384)), FlippedChunk(4)}),
             Continuation(2)}),
        Cat({CurrentBlock({CompressedChunk(Prose(16384)), CompressedChunk(Prose(900))}), Tail()})},
       "C:\\V\\a.bck"},
      // The damage on the second volume, after the entry's data on the first
      // was written.
      {"SpanningVolumesDamagedAfterTheCut",
       {Cat({Head(), CurrentBlock({CompressedChunk(Prose(16384))}), Continuation(2)}),
        Cat({CurrentBlock({FlippedChunk(5), CompressedChunk(Prose(900))}), Tail()})},
       "C:\\V\\a.002"},
  };
}

class RestoreDamageTest : public RestoreFixture, public testing::WithParamInterface<DamageCase> {
 protected:
  void SetUp() override {
    const std::vector<Bytes>& volumes = GetParam().volumes;
    Put("C:\\V\\a.bck", volumes[0]);
    if (volumes.size() > 1) Put("C:\\V\\a.002", volumes[1]);
    AcceptEveryDisk();
  }

  // Runs with a previous b.db in place.
  bool Run(bool pass_over, int threads) {
    std::filesystem::remove_all(drives_.HostPath("C:\\R"));
    drives_.WriteFile("C:\\R\\b.db", "previous", kDate2);
    notices_.clear();
    errors_.clear();
    bf_.SetPassOverDamage(pass_over);
    bf_.SetThreads(threads);
    return bf_.Restore("C:\\V\\a.bck", "C:\\R");
  }

  void ExpectTheDamageNamed() {
    EXPECT_EQ(bf_.Error(), engine::BackupError::kCompressionError);
    EXPECT_EQ(errors_,
              (std::vector<std::pair<int32_t, std::string>>{
                  {engine::ToCode(engine::BackupError::kCompressionError), "Compression error"}}));
    EXPECT_EQ(bf_.ErrorFile(), GetParam().damaged_volume);
    EXPECT_EQ(bf_.ErrorEntry(), "c:\\d\\b.db");
    EXPECT_FALSE(bf_.ErrorReason().empty());
    EXPECT_EQ(Read("C:\\R\\b.db"), "previous");
    EXPECT_EQ(Age("C:\\R\\b.db"), kDate2);
    EXPECT_EQ(Read("C:\\R\\a.db"), Str(kA));
  }
};

TEST_P(RestoreDamageTest, PassedOverTheRunRestoresTheEntriesAfterIt) {
  for (const int threads : {1, 3}) {
    SCOPED_TRACE(std::to_string(threads) + " thread(s)");
    EXPECT_FALSE(Run(true, threads));
    ExpectTheDamageNamed();
    EXPECT_EQ(Read("C:\\R\\c.db"), Str(kC));
    EXPECT_EQ(Age("C:\\R\\c.db"), kDate1);
    EXPECT_EQ(Listing("C:\\R"), (std::vector<std::string>{"a.db", "b.db", "c.db"}));
    EXPECT_EQ(bf_.FilesDone(), 2);
    ASSERT_EQ(notices_.size(), 1u);
    EXPECT_EQ(notices_[0].notice, engine::rnDamagedPassedOver);
    EXPECT_EQ(notices_[0].stored_name, "c:\\d\\b.db");
    EXPECT_EQ(notices_[0].file, "C:\\R\\b.db");
    EXPECT_EQ(notices_[0].detail, bf_.ErrorReason());
    EXPECT_EQ(bf_.CurrentFile(), "C:\\R\\c.db");
    EXPECT_EQ(progress_.back().percent, 100);
  }
}

TEST_P(RestoreDamageTest, NotPassedOverTheRunStopsThere) {
  for (const int threads : {1, 3}) {
    SCOPED_TRACE(std::to_string(threads) + " thread(s)");
    EXPECT_FALSE(Run(false, threads));
    ExpectTheDamageNamed();
    EXPECT_FALSE(Exists("C:\\R\\c.db"));
    EXPECT_EQ(Listing("C:\\R"), (std::vector<std::string>{"a.db", "b.db"}));
    EXPECT_EQ(bf_.FilesDone(), 1);
    EXPECT_TRUE(notices_.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Damage, RestoreDamageTest, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<DamageCase>& info) {
                           return info.param.name;
                         });

class RestorePassOverDamageTest : public RestoreFixture {};

// Read straight through, with workers ahead that cannot go back: the
// chunks read ahead of the damage are passed over in their order.
TEST_F(RestorePassOverDamageTest, SourceReadStraightThroughStaysInStep) {
  const Bytes archive =
      Cat({Head(),
           CurrentBlock({FlippedChunk(6), CompressedChunk(Prose(16384)),
                         StoredChunk(Noise(16384, 8)), CompressedChunk(Prose(9))}),
           Tail()});
  for (const int threads : {1, 4}) {
    SCOPED_TRACE(std::to_string(threads) + " thread(s)");
    ForwardOnlyStream forward(archive);
    notices_.clear();
    bf_.SetRestoreStream(&forward);
    bf_.SetPassOverDamage(true);
    bf_.SetThreads(threads);
    EXPECT_FALSE(bf_.Restore(":STREAM", "C:\\R"));
    EXPECT_EQ(bf_.Error(), engine::BackupError::kCompressionError);
    EXPECT_EQ(bf_.ErrorEntry(), "c:\\d\\b.db");
    EXPECT_EQ(Read("C:\\R\\a.db"), Str(kA));
    EXPECT_EQ(Read("C:\\R\\c.db"), Str(kC));
    EXPECT_FALSE(Exists("C:\\R\\b.db"));
    EXPECT_EQ(Listing("C:\\R"), (std::vector<std::string>{"a.db", "c.db"}));
    ASSERT_EQ(notices_.size(), 1u);
    EXPECT_EQ(notices_[0].notice, engine::rnDamagedPassedOver);
    EXPECT_EQ(forward.Position(), static_cast<int64_t>(archive.size()));
    EXPECT_EQ(forward.refused_seeks(), 0);
  }
}

// Two damaged entries: both are told, and the run's error names the last.
TEST_F(RestorePassOverDamageTest, ErrorNamesTheLastDamagedEntry) {
  Put("C:\\a.bck",
      Cat({Header("", 0, 3), Entry("c:\\d\\a.db", kDate1), CurrentBlock({FlippedChunk(9)}),
           Entry("c:\\d\\b.db", kDate1), CurrentBlock({FlippedChunk(10)}),
           Entry("c:\\d\\c.db", kDate1), CurrentBlockOf(kC), EndMarker()}));
  bf_.SetPassOverDamage(true);
  EXPECT_FALSE(bf_.Restore("C:\\a.bck", "C:\\R"));
  ASSERT_EQ(notices_.size(), 2u);
  EXPECT_EQ(notices_[0].stored_name, "c:\\d\\a.db");
  EXPECT_EQ(notices_[1].stored_name, "c:\\d\\b.db");
  EXPECT_EQ(bf_.Error(), engine::BackupError::kCompressionError);
  EXPECT_EQ(bf_.ErrorEntry(), "c:\\d\\b.db");
  EXPECT_EQ(errors_.size(), 1u);
  EXPECT_EQ(Listing("C:\\R"), std::vector<std::string>{"c.db"});
}

// Damage that leaves the reader out of step ends the run as without the
// choice: a chunk length that no chunk can have after the damaged chunk.
TEST_F(RestorePassOverDamageTest, LengthNoChunkCanHaveAfterTheDamageEndsTheRun) {
  Put("C:\\a.bck", Cat({Header("", 0, 2), Entry("c:\\d\\b.db", kDate1), Bytes{'E', 'C', '2', 0},
                        FlippedChunk(11), Int32(20000), Bytes(20000, 1), Int32(0),
                        Entry("c:\\d\\c.db", kDate1), CurrentBlockOf(kC), EndMarker()}));
  bf_.SetPassOverDamage(true);
  EXPECT_FALSE(bf_.Restore("C:\\a.bck", "C:\\R"));
  EXPECT_EQ(bf_.Error(), engine::BackupError::kCannotReadFile);
  EXPECT_EQ(bf_.ErrorFile(), "C:\\a.bck");
  EXPECT_EQ(bf_.ErrorEntry(), "c:\\d\\b.db");
  EXPECT_EQ(bf_.ErrorReason(), "a length of 20000 bytes that no record can have");
  EXPECT_EQ(Listing("C:\\R"), std::vector<std::string>{});
}

// The archive ending inside data that is passed over (an entry that the
// mode skips, or the rest of a damaged one on its next volume) is told as
// the archive ending anywhere inside an entry: error 1, the volume and the
// entry named.
TEST_F(RestorePassOverDamageTest, CutInsideDataPassedOverNamesTheArchiveAndTheEntry) {
  const struct {
    const char* name;
    Bytes first;
    Bytes second;  // empty: one volume
    engine::TRestoreMode mode;
    const char* volume;
  } cases[] = {
      {"skipped by the mode",
       Cat({Header("", 0, 1), Entry("c:\\d\\b.db", kDate1), Bytes{'E', 'C', '2', 0},
            StoredChunk(TextBytes("skipped")), Bytes{5, 0}}),
       {},
       engine::rmExisting,
       "C:\\V\\a.bck"},
      {"rest of a damaged entry",
       Cat({Header("", 0, 1), Entry("c:\\d\\b.db", kDate1),
            CurrentBlock({CompressedChunk(Prose(16384)), FlippedChunk(12)}), Continuation(2)}),
       Cat({Bytes{'E', 'C', '2', 0}, StoredChunk(TextBytes("rest")), Bytes{5, 0}}), engine::rmAll,
       "C:\\V\\a.002"},
  };
  AcceptEveryDisk();
  bf_.SetPassOverDamage(true);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Put("C:\\V\\a.bck", c.first);
    if (!c.second.empty()) Put("C:\\V\\a.002", c.second);
    bf_.SetRestoreMode(c.mode);
    errors_.clear();
    EXPECT_FALSE(bf_.Restore("C:\\V\\a.bck", "C:\\R"));
    EXPECT_EQ(bf_.Error(), engine::BackupError::kCannotReadFile);
    EXPECT_EQ(errors_.size(), 1u);
    EXPECT_EQ(bf_.ErrorFile(), c.volume);
    EXPECT_EQ(bf_.ErrorEntry(), "c:\\d\\b.db");
    EXPECT_EQ(bf_.ErrorReason(), "the archive ends inside a chunk length");
    EXPECT_FALSE(bf_.Busy());
  }
}

}  // namespace
