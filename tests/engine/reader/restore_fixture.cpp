/*
 * Wires readers to in-memory records and reduces a restore to values that two runs can be compared
 * by. The constructor hooks up the fixture's own reader, and a test passes further readers to
 * Record, whose handlers append to the same lists. Nothing here clears those lists, so a test that
 * restores twice sees the events of both runs unless it empties them between.
 */
#include "tests/engine/reader/restore_fixture.h"

#include <algorithm>

namespace testing_support {

RestoreFixture::RestoreFixture() : bf_(nullptr, &drives_.services()) { Record(bf_); }

// The handlers capture this fixture, so bf must not raise events after the fixture is gone.
void RestoreFixture::Record(engine::TBackupFile& bf) {
  bf.SetOnProgress(
      [this](platform::TObject*, const std::string& file, engine::TPercentage percent, bool&) {
        progress_.push_back({file, percent});
      });
  bf.SetOnError([this](platform::TObject*, int32_t code, const std::string& message) {
    errors_.emplace_back(code, message);
  });
  bf.SetOnRestoreNotice([this](platform::TObject*, const std::string& stored,
                               const std::string& file, engine::TRestoreNotice notice,
                               const std::string& detail) {
    notices_.push_back({stored, file, notice, detail});
  });
}

void ExpectSameOutcome(const RestoreOutcome& actual, const RestoreOutcome& expected,
                       bool same_end) {
  EXPECT_EQ(actual.result, expected.result);
  EXPECT_EQ(actual.exception, expected.exception);
  EXPECT_EQ(actual.error, expected.error);
  EXPECT_EQ(actual.files_done, expected.files_done);
  EXPECT_EQ(actual.bytes_done, expected.bytes_done);
  EXPECT_EQ(actual.events, expected.events);
  // Compared as a plain bool, so a mismatch does not print whole file contents.
  EXPECT_TRUE(actual.files == expected.files);
  if (same_end) {
    EXPECT_EQ(actual.stream_position, expected.stream_position);
  }
}

void RestoreFixture::RunRestore(engine::TBackupFile& bf, const std::string& archive,
                                const std::string& target, std::initializer_list<const char*> names,
                                RestoreOutcome& outcome) {
  try {
    outcome.result = bf.Restore(archive, target);
  } catch (const std::exception& e) {
    // The result keeps the value it came with, false in a fresh outcome; the error and counters
    // below are still read.
    outcome.exception = e.what();
  }
  outcome.error = bf.Error();
  outcome.files_done = bf.FilesDone();
  outcome.bytes_done = bf.BytesDone();
  for (const char* name : names) {
    const std::string path = target + "\\" + name + ".db";
    // Appended in the order of names, so both runs need the same list and a fresh outcome each.
    outcome.files.push_back(Exists(path) ? Read(path) + " @" + std::to_string(Age(path))
                                         : "(none)");
  }
}

std::vector<std::string> RestoreFixture::Listing(const std::string& dir) {
  std::vector<std::string> names;
  for (const platform::SearchRec& rec :
       drives_.fs().FindFiles(dir + "\\*.*", platform::kFaAnyFile)) {
    names.push_back(rec.Name);
  }
  // Sorted so that tests need not depend on the search order.
  std::sort(names.begin(), names.end());
  return names;
}

void RestoreFixture::Put(const std::string& path, const Bytes& bytes) {
  drives_.WriteFile(path, Str(bytes));
}

void RestoreFixture::AcceptEveryDisk() {
  // Set on the fixture's own reader only; another reader needs its own handler.
  bf_.SetOnNeedDisk([this](platform::TObject*, uint16_t disk, bool& go_on) {
    disks_asked_.push_back(disk);
    go_on = true;
  });
}

}  // namespace testing_support
