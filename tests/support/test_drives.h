// A fresh pair of drives for a test: folders of a temporary host folder on
// POSIX hosts, emptied scratch folders on drive letters of their own on
// Windows (test_drives_win32.cpp).
#ifndef VASTOR_TESTS_SUPPORT_TEST_DRIVES_H_
#define VASTOR_TESTS_SUPPORT_TEST_DRIVES_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/event_loop.h"
#include "platform/file_system.h"
#include "platform/scripted_message_boxes.h"
#include "platform/services.h"
#include "platform/settings.h"

namespace test_support {

// A temporary host folder with drives C: and A: mapped into it (Z: is not
// mapped), a host file system on that map with current directory C:\,
// scripted message boxes, a NoEventLoop, and Services wired to them. The
// temporary directory is C:\Temp (TempPath() gives "C:\Temp\"); the
// attribute store for file systems without extended attributes lives in the
// host folder too, outside the drives. Removes the folder when destroyed.
// On Windows the host folder is the one that holds the scratch drives, and
// it stays; only what the drives hold goes.
class TestDrives {
 public:
  TestDrives();
  ~TestDrives();
  TestDrives(const TestDrives&) = delete;
  TestDrives& operator=(const TestDrives&) = delete;

  platform::FileSystem& fs() { return *fs_; }
  platform::ScriptedMessageBoxes& boxes() { return boxes_; }
  const platform::Services& services() const { return services_; }
  const platform::Settings& settings() const { return settings_; }

  // The host folder (UTF-8).
  std::string Root() const { return root_; }
  // The host path (UTF-8) of a drive path (ANSI), spelled exactly as given;
  // a relative path is taken against C:\.
  std::string HostPath(const std::string& drive_path) const;
  // Creates a file (and its folders) by drive path with the given bytes; sets
  // its last-write time when fat_time != -1. Goes through fs(), so existing
  // names are matched without regard to case. Throws on failure.
  void WriteFile(const std::string& drive_path, std::string_view bytes, int32_t fat_time = -1);
  // The bytes of a file, read through fs(); throws when it cannot be opened.
  std::string ReadFile(const std::string& drive_path) const;
  // True for an existing file or directory, as fs() resolves the name.
  bool Exists(const std::string& drive_path) const;
  // False where the host reports the archive attribute on every file and
  // keeps no change to it (Wine): tests of that attribute skip there.
  bool KeepsArchiveAttribute();

 private:
  std::string root_;
  platform::Settings settings_;
  std::unique_ptr<platform::FileSystem> fs_;
  platform::ScriptedMessageBoxes boxes_;
  platform::NoEventLoop loop_;
  platform::Services services_;
};

}  // namespace test_support

#endif  // VASTOR_TESTS_SUPPORT_TEST_DRIVES_H_
