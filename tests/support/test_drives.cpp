/*
 * Gives tests access to files by drive path. Writing, reading and existence checks go through fs_,
 * so they follow its name rules and current directory, while HostPath works out the host's
 * spelling from the drive map in settings_ without looking the file up.
 */
#include "tests/support/test_drives.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "platform/code_page.h"
#include "platform/errors.h"
#include "platform/paths.h"

namespace test_support {

std::string TestDrives::HostPath(const std::string& drive_path) const {
  const std::string expanded = fs_->ExpandFileName(drive_path);
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(expanded[0])));
  const auto drive = settings_.drives.find(letter);
  if (drive == settings_.drives.end()) {
    throw std::invalid_argument("drive " + std::string(1, letter) + ": is not mapped");
  }
  std::string host = drive->second;
  // Drops the drive, colon and backslash. From "C:\Temp\a.txt" the loop takes "Temp" (0 to 4),
  // then "a.txt" (5 to 10), and adds each after a "/" in UTF-8; empty parts are skipped.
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
  // The date is set after the bytes are written, as a later write could move it again.
  if (fat_time != -1 && !stream->SetDate(fat_time)) {
    throw std::runtime_error("cannot set the date of " + drive_path);
  }
}

std::string TestDrives::ReadFile(const std::string& drive_path) const {
  auto stream = fs_->Open(drive_path, platform::OpenMode::kRead);
  std::string bytes;
  char buffer[16384];
  // A read of 0 bytes marks the end and stops the loop.
  while (const int64_t n = stream->Read(buffer, sizeof(buffer))) {
    bytes.append(buffer, static_cast<size_t>(n));
  }
  return bytes;
}

bool TestDrives::Exists(const std::string& drive_path) const {
  return fs_->FileExists(drive_path) || fs_->DirectoryExists(drive_path);
}

bool TestDrives::KeepsArchiveAttribute() {
  const std::string probe = "C:\\~archive.probe";
  WriteFile(probe, "");
  // Clears all attributes, then reads them back, because a host may report success and still show
  // the archive bit.
  const bool kept =
      fs_->SetAttributes(probe, 0).ok() && (fs_->GetAttributes(probe) & platform::kFaArchive) == 0;
  (void)fs_->DeleteFile(probe);
  return kept;
}

}  // namespace test_support
