/*
 * Simulates changing diskettes by moving entries between the host folder behind drive A: and one
 * shelf folder per label, directly on the host, so a test can swap them even while a message box
 * is open.
 */
#include "tests/app/diskettes.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace app_test {
namespace {

namespace fs = std::filesystem;

void MoveContents(const std::string& from, const std::string& to) {
  fs::create_directories(to);
  for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
    // A rename cannot cross file systems, so the shelf lies under the same root as the drives.
    fs::rename(entry.path(), fs::path(to) / entry.path().filename());
  }
}

}  // namespace

Diskettes::Diskettes(const test_support::TestDrives& drives)
    : drive_(drives.settings().drives.at('A')), shelf_(drives.Root() + "/shelf") {}

void Diskettes::Eject(const std::string& label) {
  // An empty folder does not count as a shelved diskette: Insert leaves one behind, and its label
  // can be used again.
  if (fs::exists(Folder(label)) && !fs::is_empty(Folder(label))) {
    throw std::logic_error("diskette " + label + " is already on the shelf");
  }
  MoveContents(drive_, Folder(label));
}

void Diskettes::Insert(const std::string& label) {
  if (!fs::is_empty(drive_)) throw std::logic_error("the drive is not empty");
  MoveContents(Folder(label), drive_);
}

std::vector<std::string> Diskettes::Files(const std::string& label) const {
  std::vector<std::string> names;
  if (!fs::exists(Folder(label))) return names;
  for (const fs::directory_entry& entry : fs::directory_iterator(Folder(label))) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace app_test
