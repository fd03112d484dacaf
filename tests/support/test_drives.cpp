#include "tests/support/test_drives.h"

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "platform/code_page.h"
#include "platform/errors.h"
#include "platform/paths.h"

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
  options.state_dir = root_ + "/state";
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

std::string TestDrives::HostPath(const std::string& drive_path) const {
  const std::string expanded = fs_->ExpandFileName(drive_path);
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(expanded[0])));
  const auto drive = settings_.drives.find(letter);
  if (drive == settings_.drives.end()) {
    throw std::invalid_argument("drive " + std::string(1, letter) + ": is not mapped");
  }
  std::string host = drive->second;
  const std::string rest = expanded.substr(3);
  size_t pos = 0;
  while (pos < rest.size()) {
    const size_t end = std::min(rest.find('\\', pos), rest.size());
    if (end > pos) host += "/" + platform::CodePage::Current().ToUtf8(rest.substr(pos, end - pos));
    pos = end + 1;
  }
  return host;
}

void TestDrives::WriteFile(const std::string& drive_path, std::string_view bytes,
                           int32_t fat_time) {
  const std::string expanded = fs_->ExpandFileName(drive_path);
  const platform::Status made = fs_->ForceDirectories(platform::ExtractFileDir(expanded));
  if (!made.ok()) throw std::runtime_error("cannot create the folders of " + drive_path);
  auto stream = fs_->Open(expanded, platform::OpenMode::kCreate);
  stream->WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  if (fat_time != -1 && !stream->SetDate(fat_time)) {
    throw std::runtime_error("cannot set the date of " + drive_path);
  }
}

std::string TestDrives::ReadFile(const std::string& drive_path) const {
  auto stream = fs_->Open(drive_path, platform::OpenMode::kRead);
  std::string bytes;
  char buffer[16384];
  while (const int64_t n = stream->Read(buffer, sizeof(buffer))) {
    bytes.append(buffer, static_cast<size_t>(n));
  }
  return bytes;
}

bool TestDrives::Exists(const std::string& drive_path) const {
  return fs_->FileExists(drive_path) || fs_->DirectoryExists(drive_path);
}

}  // namespace test_support
