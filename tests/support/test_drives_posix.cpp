// The test drives on a POSIX host: C: and A: mapped to folders of a fresh
// temporary folder, removed with everything in it at the end.
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "tests/support/test_drives.h"

namespace test_support {
namespace {

std::string MakeTempFolder() {
  const char* tmpdir = std::getenv("TMPDIR");
  std::string pattern =
      std::string(tmpdir != nullptr && tmpdir[0] == '/' ? tmpdir : "/tmp") + "/vastor-test-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

}  // namespace

TestDrives::TestDrives() : root_(MakeTempFolder()) {
  std::filesystem::create_directory(root_ + "/drive_c");
  std::filesystem::create_directory(root_ + "/drive_a");
  std::filesystem::create_directory(root_ + "/drive_c/Temp");
  settings_ = platform::Settings::Defaults();
  settings_.drives = {{'C', root_ + "/drive_c"}, {'A', root_ + "/drive_a"}};
  platform::HostOptions options;
  // Where bck keeps its state when $XDG_STATE_HOME is the folder's "state",
  // so that the test sees the stamps of the backups it runs there.
  options.state_dir = root_ + "/state/vastor-backup";
  options.temp_dir = root_ + "/drive_c/Temp";
  fs_ = platform::NewHostFileSystem(settings_, options);
  if (!fs_->SetCurrentDir("C:\\").ok()) throw std::runtime_error("C:\\ is missing");
  services_.fs = fs_.get();
  services_.boxes = &boxes_;
  services_.loop = &loop_;
}

TestDrives::~TestDrives() {
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

}  // namespace test_support
