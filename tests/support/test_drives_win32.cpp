// The test drives on Windows: the folders drive_c and drive_a of the folder
// named by VASTOR_TEST_DRIVES, reached as drive letters T: and U: (the Wine
// prefix of `make test-windows` links them; on Windows `subst` does) and
// shown to the tests as C: and A:. Each TestDrives empties them when it
// starts and when it ends, so the test programs run one at a time.
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "platform/code_page.h"
#include "platform/paths.h"
#include "tests/support/renamed_drives.h"
#include "tests/support/test_drives.h"

namespace test_support {
namespace {

namespace fs = std::filesystem;

constexpr char kDriveCLetter = 'T';
constexpr char kDriveALetter = 'U';

std::string DrivesFolder() {
  const char* folder = std::getenv("VASTOR_TEST_DRIVES");
  if (folder == nullptr || *folder == '\0') {
    throw std::runtime_error(
        "VASTOR_TEST_DRIVES names no folder: the tests need its drive_c as T: and drive_a as U:");
  }
  return folder;
}

void Empty(const std::string& folder) {
  std::error_code ignored;
  // A read-only file left by a test cannot be deleted as it is.
  for (const auto& entry : fs::recursive_directory_iterator(folder, ignored)) {
    SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
  }
  for (const auto& entry : fs::directory_iterator(folder, ignored)) {
    fs::remove_all(entry.path(), ignored);
  }
}

}  // namespace

TestDrives::TestDrives() : root_(DrivesFolder()) {
  Empty(root_ + "\\drive_c");
  Empty(root_ + "\\drive_a");
  fs::create_directories(root_ + "\\drive_c\\Temp");
  settings_ = platform::Settings::Defaults();
  // Names in the code page of Slovak machines, whatever the system's.
  settings_.code_page = 1250;
  settings_.drives = {{'C', root_ + "\\drive_c"}, {'A', root_ + "\\drive_a"}};
  settings_.chosen_drives = {'C', 'A'};
  platform::HostOptions options;
  options.temp_dir = std::string{kDriveCLetter} + ":\\Temp";
  fs_ = std::make_unique<RenamedDrives>(
      platform::NewHostFileSystem(settings_, options),
      std::map<char, char>{{'C', kDriveCLetter}, {'A', kDriveALetter}});
  if (!fs_->SetCurrentDir("C:\\").ok()) throw std::runtime_error("C:\\ (T:) is missing");
  services_.fs = fs_.get();
  services_.boxes = &boxes_;
  services_.loop = &loop_;
}

TestDrives::~TestDrives() {
  fs_.reset();
  Empty(root_ + "\\drive_c");
  Empty(root_ + "\\drive_a");
}

}  // namespace test_support
