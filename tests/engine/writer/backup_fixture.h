// A TBackupFile on test drives (C: and A: in a temporary folder, scripted
// boxes), with its progress events and error reports recorded.
#ifndef VASTOR_TESTS_ENGINE_WRITER_BACKUP_FIXTURE_H_
#define VASTOR_TESTS_ENGINE_WRITER_BACKUP_FIXTURE_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "archive_image.h"
#include "engine/backup_file.h"
#include "platform/testing/faulty_file_system.h"
#include "tests/support/test_drives.h"

namespace engine {

// 15 March 2001 10:30:00 local time.
inline constexpr int32_t kExampleDate = 0x2A6F53C0;

struct ProgressEvent {
  std::string file;
  int percent;
};

class BackupTest : public testing::Test {
 protected:
  BackupTest();

  // Rebuilds the component on a file system that fails on request.
  void UseFaultyFileSystem();
  // Runs Backup and records its outcome.
  bool Run(const std::vector<std::string>& specs, const std::string& archive);
  // The bytes of the first volume and of every further volume (.002, ...)
  // that exists.
  std::vector<std::string> Volumes(const std::string& first) const;
  testing_archive::Image ParseVolumes(const std::string& first) const;
  // The names found in a directory (a drive path with a mask).
  std::vector<std::string> Names(const std::string& pattern);
  // Sets a file's size on the host (a sparse extension reads as zeros).
  void ResizeFile(const std::string& drive_path, int64_t size);
  // Per-chunk progress events: those with a file name.
  std::vector<ProgressEvent> ChunkEvents() const;

  test_support::TestDrives drives_;
  platform::testing::FaultyFileSystem faulty_{drives_.fs()};
  std::unique_ptr<TBackupFile> backup_;
  std::vector<ProgressEvent> events_;
  std::vector<std::pair<int32_t, std::string>> errors_;
  // Called from OnProgress after the event was recorded.
  std::function<void(const ProgressEvent&, bool& Continue)> on_progress_;
  bool report_errors_ = true;  // assign OnError (else the error box shows)

 private:
  void Build(const platform::Services& services);
  platform::Services faulty_services_;
};

}  // namespace engine

#endif  // VASTOR_TESTS_ENGINE_WRITER_BACKUP_FIXTURE_H_
