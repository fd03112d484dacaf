// A TBackupFile on fresh test drives, with every event it raises recorded.
#ifndef VASTOR_TESTS_ENGINE_READER_RESTORE_FIXTURE_H_
#define VASTOR_TESTS_ENGINE_READER_RESTORE_FIXTURE_H_

#include <gtest/gtest.h>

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
