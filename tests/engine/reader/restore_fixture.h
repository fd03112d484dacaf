// A TBackupFile on fresh test drives, with every event it raises recorded.
#ifndef VASTOR_TESTS_ENGINE_READER_RESTORE_FIXTURE_H_
#define VASTOR_TESTS_ENGINE_READER_RESTORE_FIXTURE_H_

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "engine/backup_file.h"
#include "platform/fat_time.h"
#include "tests/engine/reader/archive_bytes.h"
#include "tests/support/test_drives.h"

namespace testing_support {

struct ProgressEvent {
  std::string file;
  int percent;
};

struct NoticeEvent {
  std::string stored_name;
  std::string file;
  engine::TRestoreNotice notice;
  std::string detail;
};

// What one Restore run did, to hold two runs of the same archive together.
struct RestoreOutcome {
  bool result = false;
  std::string exception;
  engine::BackupError error = engine::BackupError::kNone;
  int32_t files_done = 0;
  int32_t bytes_done = 0;
  std::vector<std::string> events;  // recorded by the test's own handlers
  std::vector<std::string> files;   // contents and dates of every possible target
  int64_t stream_position = -1;
};

// Expects actual to have done what expected did; their streams to end at
// the same place too when same_end.
void ExpectSameOutcome(const RestoreOutcome& actual, const RestoreOutcome& expected,
                       bool same_end = true);

class RestoreFixture : public testing::Test {
 protected:
  RestoreFixture();

  // Writes archive bytes to a drive path.
  void Put(const std::string& path, const Bytes& bytes);
  std::string Read(const std::string& path) const { return drives_.ReadFile(path); }
  bool Exists(const std::string& path) const { return drives_.Exists(path); }
  int32_t Age(const std::string& path) { return drives_.fs().FileAge(path); }
  // The names of the files and directories in a directory, sorted: a
  // temporary file left behind shows here.
  std::vector<std::string> Listing(const std::string& dir);
  // Answers every volume request with Continue = true.
  void AcceptEveryDisk();
  // Runs bf.Restore(archive, target) into outcome: the result or the
  // exception, the error, the counters, and for each of names the contents
  // and date of target\name.db ("(none)" where there is none).
  void RunRestore(engine::TBackupFile& bf, const std::string& archive, const std::string& target,
                  std::initializer_list<const char*> names, RestoreOutcome& outcome);
  // Records the events of bf (progress, errors, notices) in this fixture.
  void Record(engine::TBackupFile& bf);

  static std::string Str(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

  test_support::TestDrives drives_;
  engine::TBackupFile bf_;
  std::vector<ProgressEvent> progress_;
  std::vector<std::pair<int32_t, std::string>> errors_;
  std::vector<int> disks_asked_;
  std::vector<NoticeEvent> notices_;
};

// Two dates a test can tell apart; the first is the earlier.
inline const int32_t kDate1 = platform::MakeFatTime(2001, 3, 15, 10, 30, 0);
inline const int32_t kDate2 = platform::MakeFatTime(2004, 7, 1, 8, 0, 2);

}  // namespace testing_support

#endif  // VASTOR_TESTS_ENGINE_READER_RESTORE_FIXTURE_H_
