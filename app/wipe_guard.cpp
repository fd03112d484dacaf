/*
 * Decides whether the folder behind a drive letter may be erased, by comparing it component by
 * component with other folders. Check looks up the letter, splits the mapped folder and tests it
 * in turn against the root, the home folder, the other drives and the database aliases. The first
 * hit throws through Refuse; a plain return is the permission. The settings are held by reference,
 * so they must outlive the guard.
 */
#include "app/wipe_guard.h"

#include <cctype>
#include <filesystem>
#include <system_error>
#include <vector>

#include "app/drive_paths.h"
#include "platform/code_page.h"
#include "platform/errors.h"

namespace app {
namespace {

namespace fs = std::filesystem;

// The folder's components after resolving links where it exists, so that two
// spellings of one folder compare equal; ASCII letters folded, since the
// drives are searched without regard to case.
std::vector<std::string> Components(const std::string& host_path) {
  std::error_code error;
  fs::path path = fs::weakly_canonical(fs::path(host_path), error);
  if (error) path = fs::path(host_path).lexically_normal();
  std::vector<std::string> parts;
  for (const fs::path& part : path) {
    std::string text = part.string();
    // Without the root and the empty part after a trailing slash, "/mnt/a/" and "/mnt/a" both give
    // {"mnt", "a"}. The root itself gives an empty list, which Check relies on.
    if (text.empty() || text == "/" || text == ".") continue;
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    parts.push_back(text);
  }
  return parts;
}

// True when inner is outer or lies inside it.
bool Within(const std::vector<std::string>& inner, const std::vector<std::string>& outer) {
  // Whole components are compared, so /mnt/ab does not lie inside /mnt/a although its text begins
  // the same. An empty outer holds every folder.
  if (inner.size() < outer.size()) return false;
  for (size_t i = 0; i < outer.size(); ++i) {
    if (inner[i] != outer[i]) return false;
  }
  return true;
}

bool Overlap(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  return Within(a, b) || Within(b, a);
}

[[noreturn]] void Refuse(char letter, const std::string& folder, const std::string& reason) {
  const std::string text = std::string("Nemôžem mazať jednotku ") + letter + ":, jej priečinok " +
                           folder + " " + reason + ".";
  throw platform::Exception(platform::CodePage::Current().FromUtf8Lossy(text));
}

}  // namespace

void WipeGuard::Check(const std::string& drive_path) const {
  if (drive_path.size() < 2 || drive_path[1] != ':') return;
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(drive_path[0])));
  const auto drive = settings_.drives.find(letter);
  if (drive == settings_.drives.end()) return;
  const std::string& folder = drive->second;
  const std::vector<std::string> erased = Components(folder);

  // Needs its own test ahead of the others: an empty list overlaps with everything, so the loops
  // below would blame some other drive or alias.
  if (erased.empty()) Refuse(letter, folder, "je koreňový priečinok počítača");
  if (erased == Components(home_)) Refuse(letter, folder, "je domovský priečinok používateľa");
  for (const auto& [other, other_folder] : settings_.drives) {
    if (other == letter) continue;
    const std::vector<std::string> parts = Components(other_folder);
    if (!parts.empty() && Overlap(erased, parts)) {
      Refuse(letter, folder,
             std::string("sa prekrýva s jednotkou ") + other + ": (" + other_folder + ")");
    }
  }
  for (const auto& [alias, directory] : settings_.aliases) {
    const std::string host = DriveToHostPath(settings_, directory);
    // An alias without a host path is skipped. One at the root is not, unlike a drive: its empty
    // list overlaps with any folder, so the erasure is refused.
    if (!host.empty() && Overlap(erased, Components(host))) {
      Refuse(letter, folder, "sa prekrýva s adresárom databázy " + alias + " (" + directory + ")");
    }
  }
}

}  // namespace app
