// A caller's stream that only moves forward (a pipe) is read straight
// through: Restore and the inspector never ask it to seek, pass over
// skipped data by reading it, and come to the same files, events, findings
// and end as on a stream that seeks, with and without workers reading ahead.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/reader/archive_inspector.h"
#include "tests/engine/reader/lzrw_test_encoder.h"
#include "tests/engine/reader/restore_fixture.h"
#include "tests/engine/reader/test_streams.h"

namespace {

using namespace testing_support;

// A zlib stream that gives all its bytes before its check value fails.
Bytes DamagedChunk() {
  Bytes stream = ZlibStream(Prose(16384));
  stream.back() ^= 0x5a;
  return RawChunk(static_cast<int32_t>(stream.size()), stream);
}

// Entries of every kind of block, some of them large enough for workers to
// read far ahead; "skip" in a name makes the handler pass over the entry.
Bytes Archive(const Bytes& middle) {
  return Cat(
      {Header("Rura", 0, 5), Entry("c:\\data\\first.db", kDate1),
       CurrentBlockOf(Cat({Prose(40000), Noise(20000, 5)})), Entry("c:\\data\\skip-big.db", kDate2),
       CurrentBlockOf(Cat({Noise(50000, 9), Prose(30000)})),
       Entry("c:\\data\\skip-mixed.db", kDate1),
       CurrentBlock({CompressedChunk(Prose(16384)), StoredChunk(Noise(16384, 2)),
                     CompressedChunk(Prose(100))}),
       middle, Entry("c:\\data\\last.db", kDate2), CurrentBlockOf(Prose(33000)), EndMarker()});
}

struct Scenario {
  const char* name;
  Bytes archive;
  // Asked after each progress event: false clears Continue.
  std::function<bool(const std::string& file, int percent)> go_on;
  // The stream's position after the run is the same on both kinds of
  // stream (not where a run stops inside a block read ahead).
  bool same_end = true;
};

void PrintTo(const Scenario& scenario, std::ostream* out) { *out << scenario.name; }

std::vector<Scenario> Scenarios() {
  const Bytes legacy = Cat({Entry("c:\\data\\skip-legacy.db", kDate2),
                            LegacyBlockOf(Cat({Prose(3000), Noise(500, 4)}), 1000)});
  return {
      {"SkippedEntries", Archive(legacy), nullptr},
      {"StopInsideABlock", Archive({}),
       [](const std::string& file, int percent) {
         return file.find("last.db") == std::string::npos || percent < 60;
       },
       false},
      {"DamagedChunk",
       Archive(Cat({Entry("c:\\data\\bad.db", kDate1),
                    CurrentBlock({CompressedChunk(Prose(16384)), DamagedChunk(),
                                  CompressedChunk(Prose(16384)), CompressedChunk(Prose(50))})})),
       nullptr, false},
      {"CutShort", Prefix(Archive({}), Archive({}).size() - 30), nullptr},
  };
}

class ForwardOnlySourceTest : public RestoreFixture, public testing::WithParamInterface<Scenario> {
 protected:
  RestoreOutcome Restore(platform::Stream& stream, int threads) {
    const Scenario& s = GetParam();
    std::filesystem::remove_all(drives_.HostPath("C:\\R"));
    engine::TBackupFile bf(nullptr, &drives_.services());
    bf.SetThreads(threads);
    bf.SetRestoreStream(&stream);
    RestoreOutcome outcome;
    bf.SetOnProgress(
        [&](platform::TObject*, const std::string& file, engine::TPercentage percent, bool& go_on) {
          outcome.events.push_back(file + " " + std::to_string(percent));
          if (s.go_on && !s.go_on(file, percent)) go_on = false;
        });
    bf.SetOnRestoreFile([&](platform::TObject*, std::string& file, int32_t date, bool& do_restore) {
      outcome.events.push_back("entry " + file + " " + std::to_string(date));
      if (file.find("skip") != std::string::npos) do_restore = false;
    });
    bf.SetOnError([&](platform::TObject*, int32_t code, const std::string& message) {
      outcome.events.push_back("error " + std::to_string(code) + " " + message);
    });
    RunRestore(bf, ":STREAM", "C:\\R",
               {"first", "skip-big", "skip-mixed", "skip-legacy", "bad", "last"}, outcome);
    outcome.stream_position = stream.Position();
    return outcome;
  }

  // All that the inspector told, in order.
  std::vector<std::string> Inspect(platform::Stream& stream, int threads) {
    std::vector<std::string> told;
    engine::InspectionCallbacks callbacks;
    callbacks.header = [&](const engine::InspectedHeader& h) {
      told.push_back("header " + h.title + " " + std::to_string(h.file_count));
    };
    callbacks.entry = [&](const engine::InspectedEntry& e) {
      told.push_back("entry " + e.name + " " + std::to_string(e.size) + " " +
                     std::to_string(e.date) + (e.legacy ? " legacy" : ""));
    };
    size_t data = 0;
    callbacks.data = [&](const uint8_t* bytes, size_t count) {
      for (size_t i = 0; i < count; ++i) data = data * 31 + bytes[i];
    };
    callbacks.problem = [&](const engine::ArchiveProblem& p) {
      told.push_back("problem " + p.volume_name + " " + p.entry + ": " + p.what);
    };
    callbacks.mismatch = [&](const engine::ArchiveProblem& p) {
      told.push_back("mismatch " + p.entry + ": " + p.what);
    };
    engine::ArchiveInspector inspector(drives_.fs());
    inspector.SetThreads(threads);
    const engine::InspectionSummary summary = inspector.Inspect(stream, callbacks);
    told.push_back("end " + std::to_string(summary.end_marker) + " " +
                   std::to_string(summary.entries) + " " + std::to_string(summary.bytes) + " " +
                   std::to_string(summary.problems) + " data " + std::to_string(data));
    return told;
  }
};

TEST_P(ForwardOnlySourceTest, RestoreReadsItAsItReadsAStreamThatSeeks) {
  for (int threads : {1, 4}) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    platform::MemoryStream seekable(GetParam().archive);
    const RestoreOutcome expected = Restore(seekable, threads);
    ForwardOnlyStream forward(GetParam().archive);
    const RestoreOutcome outcome = Restore(forward, threads);
    EXPECT_EQ(forward.refused_seeks(), 0);
    ExpectSameOutcome(outcome, expected, GetParam().same_end);
  }
}

TEST_P(ForwardOnlySourceTest, InspectorReadsItAsItReadsAStreamThatSeeks) {
  for (int threads : {1, 4}) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    platform::MemoryStream seekable(GetParam().archive);
    ForwardOnlyStream forward(GetParam().archive);
    EXPECT_EQ(Inspect(forward, threads), Inspect(seekable, threads));
    EXPECT_EQ(forward.refused_seeks(), 0);
  }
}

// Each scenario's premise holds on the stream that seeks.
TEST_P(ForwardOnlySourceTest, ScenarioDoesWhatItSays) {
  const std::string name = GetParam().name;
  platform::MemoryStream seekable(GetParam().archive);
  const RestoreOutcome outcome = Restore(seekable, 1);
  EXPECT_EQ(outcome.result, name == "SkippedEntries") << outcome.exception;
  EXPECT_EQ(outcome.files[1], "(none)");
  if (name == "SkippedEntries") {
    EXPECT_EQ(outcome.files_done, 2);
    EXPECT_EQ(Read("C:\\R\\last.db"), Str(Prose(33000)));
    EXPECT_EQ(outcome.stream_position, static_cast<int64_t>(GetParam().archive.size()));
  }
  if (name == "StopInsideABlock") {
    EXPECT_EQ(outcome.files[5], "(none)");
  }
  if (name == "DamagedChunk") {
    EXPECT_EQ(outcome.error, engine::BackupError::kCompressionError);
  }
  if (name == "CutShort") {
    EXPECT_EQ(outcome.error, engine::BackupError::kCannotReadFile);
  }
}

INSTANTIATE_TEST_SUITE_P(Archives, ForwardOnlySourceTest, testing::ValuesIn(Scenarios()),
                         [](const testing::TestParamInfo<Scenario>& info) {
                           return info.param.name;
                         });

}  // namespace
