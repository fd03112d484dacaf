// Restore with chunks inflated ahead on worker threads writes the same
// files, raises the same events in the same order, ends the same way and
// leaves a caller's stream at the same position as the single-threaded
// reader: across volumes, with stored chunks, on a stop request, a damaged
// chunk, a chunk length no chunk can have and an archive cut short.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/reader/inflate_pipeline.h"
#include "tests/engine/reader/restore_fixture.h"

namespace {

using namespace testing_support;

// Both ends are clamped to the data, so a slice may ask for more than there is; from must not
// exceed to.
Bytes Slice(const Bytes& data, size_t from, size_t to) {
  return Bytes(data.begin() + std::min(from, data.size()),
               data.begin() + std::min(to, data.size()));
}

// Built once, as the scenarios and several checks ask for the same 135,000 bytes.
const Bytes& Big() {
  static const Bytes big = Cat({Prose(70000), Noise(40000, 7), Prose(25000)});
  return big;
}

// A zlib stream that gives all its bytes before its check value fails.
Bytes DamagedChunk() {
  Bytes stream = ZlibStream(Prose(16384));
  // The last four bytes of a zlib stream are the Adler-32 of its data, so a change here leaves the
  // deflate data itself intact.
  stream.back() ^= 0x5a;
  return RawChunk(static_cast<int32_t>(stream.size()), stream);
}

// The same two files open the first volume of every scenario, so whatever tail adds is met only
// after them. An empty tail leaves the archive without an end marker; CutShort then takes 300 more
// bytes off, which cuts into the block of mixed.db.
Bytes Volume1(const Bytes& tail) {
  return Cat({Header("Paralelne", 300000, 4), Entry("c:\\data\\big.db", kDate1),
              CurrentBlockOf(Big()), Entry("c:\\data\\mixed.db", kDate2),
              CurrentBlock({CompressedChunk(Prose(16384)), StoredChunk(Noise(16384, 3)),
                            CompressedChunk(Prose(900))}),
              tail});
}

// The name also selects the checks in ScenarioDoesWhatItSays, by the whole name or by the prefixes
// "Stop" and "Damaged", so renaming a scenario changes what is expected of it.
struct Scenario {
  const char* name;
  Bytes volume1;
  Bytes volume2;  // empty: a single volume
  // Asked after each progress event: false clears Continue.
  std::function<bool(const ProgressEvent&)> go_on;
  // When true, volume1 is read through the caller's stream instead of from a.bck, and the position
  // where the stream is left becomes part of the outcome.
  bool stream_mode = false;
};

// GoogleTest finds this through the namespace of the parameter type; without it, a failure would
// print the struct as raw bytes.
void PrintTo(const Scenario& scenario, std::ostream* out) { *out << scenario.name; }

// A current block whose chunks begin with those that precede the ones
// workers inflate.
Bytes BlockAfterLead(std::initializer_list<Bytes> chunks) {
  std::vector<Bytes> parts{TextBytes("EC2"), Bytes{0}};
  // The lead takes its length from the engine's own constant, so the chunks passed in stay behind
  // it if that constant changes.
  parts.insert(parts.end(), engine::ChunksAhead::kChunksHere, CompressedChunk(Prose(16384)));
  parts.insert(parts.end(), chunks);
  parts.push_back(Int32(0));
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// Damage lies near the start of a block in some scenarios and behind the lead of BlockAfterLead in
// those named "OnAWorker", so it is met on both sides of that limit. The length 16,385 is one more
// than the 16,384 bytes of the full chunks here, and span.db is cut at 49,152, which is three of
// them.
std::vector<Scenario> Scenarios() {
  const Bytes last = Cat({Entry("c:\\data\\last.db", kDate1), CurrentBlockOf(Prose(20000))});
  // Gives false from the first event of big.db that reaches 20 percent; events of other files
  // pass.
  auto stop_in_big = [](const ProgressEvent& e) {
    return e.file.find("big.db") == std::string::npos || e.percent < 20;
  };
  return {
      {"Intact", Volume1(Cat({last, EndMarker()})), {}, nullptr},
      {"AcrossVolumes",
       Volume1(Cat({Entry("c:\\data\\span.db", kDate1), CurrentBlockOf(Slice(Big(), 0, 49152)),
                    Continuation(2)})),
       Cat({CurrentBlockOf(Slice(Big(), 49152, Big().size())), last, EndMarker()}), nullptr},
      {"StopMidFile", Volume1(Cat({last, EndMarker()})), {}, stop_in_big},
      {"StopInStream", Volume1(Cat({last, EndMarker()})), {}, stop_in_big, true},
      {"DamagedChunk",
       Volume1(Cat({Entry("c:\\data\\bad.db", kDate1),
                    CurrentBlock({CompressedChunk(Prose(16384)), CompressedChunk(Prose(16384)),
                                  DamagedChunk(), CompressedChunk(Prose(16384))}),
                    last, EndMarker()})),
       {},
       nullptr},
      {"DamagedChunkOnAWorker",
       Volume1(Cat({Entry("c:\\data\\bad.db", kDate1),
                    BlockAfterLead({CompressedChunk(Prose(16384)), DamagedChunk(),
                                    CompressedChunk(Prose(16384))}),
                    last, EndMarker()})),
       {},
       nullptr},
      {"DamagedChunkInStream",
       Volume1(Cat({Entry("c:\\data\\bad.db", kDate1),
                    CurrentBlock({CompressedChunk(Prose(16384)), DamagedChunk(),
                                  CompressedChunk(Prose(16384))}),
                    last, EndMarker()})),
       {},
       nullptr,
       true},
      {"ChunkTooLongOnAWorker",
       Volume1(Cat({Entry("c:\\data\\long.db", kDate1),
                    BlockAfterLead({CompressedChunk(Prose(16384)), RawChunk(16385, Prose(16385))}),
                    last, EndMarker()})),
       {},
       nullptr},
      {"ChunkTooLong",
       Volume1(Cat({Entry("c:\\data\\long.db", kDate1), TextBytes("EC2"), Bytes{0},
                    CompressedChunk(Prose(16384)), RawChunk(16385, Prose(16385)), Int32(0), last,
                    EndMarker()})),
       {},
       nullptr},
      {"CutShort", Slice(Volume1({}), 0, Volume1({}).size() - 300), {}, nullptr},
  };
}

class ParallelRestoreTest : public RestoreFixture, public testing::WithParamInterface<Scenario> {
 protected:
  RestoreOutcome Restore(int threads) {
    const Scenario& s = GetParam();
    // Each run starts without target files, so nothing left by an earlier run can pass for the
    // output of this one.
    std::filesystem::remove_all(drives_.HostPath("C:\\R"));
    Put("C:\\V\\a.bck", s.volume1);
    if (!s.volume2.empty()) Put("C:\\V\\a.002", s.volume2);
    platform::MemoryStream stream(s.volume1);
    engine::TBackupFile bf(nullptr, &drives_.services());
    bf.SetThreads(threads);
    bf.SetRestoreStream(&stream);
    RestoreOutcome outcome;
    bf.SetOnProgress(
        [&](platform::TObject*, const std::string& file, engine::TPercentage percent, bool& go_on) {
          // Progress, disk and error events go into one list as text, so a changed order between
          // the kinds shows up as well.
          outcome.events.push_back(file + " " + std::to_string(percent));
          if (s.go_on && !s.go_on({file, percent})) go_on = false;
        });
    bf.SetOnNeedDisk([&](platform::TObject*, uint16_t disk, bool& go_on) {
      outcome.events.push_back("disk " + std::to_string(disk));
      // The second volume was put in place above, so the request only has to be granted.
      go_on = true;
    });
    bf.SetOnError([&](platform::TObject*, int32_t code, const std::string& message) {
      outcome.events.push_back("error " + std::to_string(code) + " " + message);
    });
    RunRestore(bf, s.stream_mode ? ":STREAM" : "C:\\V\\a.bck", "C:\\R",
               {"big", "mixed", "span", "bad", "long", "last"}, outcome);
    if (s.stream_mode) outcome.stream_position = stream.Position();
    return outcome;
  }
};

TEST_P(ParallelRestoreTest, SameFilesEventsAndEndOnEveryThreadCount) {
  const RestoreOutcome classic = Restore(1);
  // Two runs without events would match each other and prove nothing.
  ASSERT_FALSE(classic.events.empty());
  for (int threads : {2, 3, 8}) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    const RestoreOutcome parallel = Restore(threads);
    ExpectSameOutcome(parallel, classic);
  }
}

// Each scenario's premise holds on the single-threaded reader.
TEST_P(ParallelRestoreTest, ScenarioDoesWhatItSays) {
  const std::string name = GetParam().name;
  const RestoreOutcome classic = Restore(1);
  const bool intact = name == "Intact" || name == "AcrossVolumes";
  EXPECT_EQ(classic.result, intact) << classic.exception;
  if (intact) {
    EXPECT_EQ(Read("C:\\R\\big.db"), Str(Big()));
    EXPECT_EQ(Read("C:\\R\\last.db"), Str(Prose(20000)));
  }
  if (name == "AcrossVolumes") {
    EXPECT_EQ(Read("C:\\R\\span.db"), Str(Big()));
  }
  // A requested stop is not an error, although Restore returns false. Since last.db comes after
  // big.db, it must not have been reached.
  if (name.starts_with("Stop")) {
    EXPECT_EQ(classic.error, engine::BackupError::kNone);
    EXPECT_FALSE(Exists("C:\\R\\last.db"));
  }
  if (name.starts_with("Damaged")) {
    EXPECT_EQ(classic.error, engine::BackupError::kCompressionError);
  }
  if (name == "ChunkTooLong" || name == "CutShort") {
    EXPECT_EQ(classic.error, engine::BackupError::kCannotReadFile);
  }
  // Both stream scenarios end early, so the stream must have been read in part but not to its end.
  if (GetParam().stream_mode) {
    EXPECT_GT(classic.stream_position, 0);
    EXPECT_LT(classic.stream_position, static_cast<int64_t>(GetParam().volume1.size()));
  }
}

INSTANTIATE_TEST_SUITE_P(Archives, ParallelRestoreTest, testing::ValuesIn(Scenarios()),
                         [](const testing::TestParamInfo<Scenario>& info) {
                           // GoogleTest needs these names to be unique and free of spaces and
                           // punctuation, which the scenario names have to respect.
                           return info.param.name;
                         });

}  // namespace
