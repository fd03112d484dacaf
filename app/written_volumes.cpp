/*
 * Keeps a snapshot of path, size and time for each recorded volume and looks for an exact match
 * among the entries of a later directory search.
 */
#include "app/written_volumes.h"

#include <cstdio>

#include "platform/code_page.h"
#include "platform/paths.h"

namespace app {
namespace {

constexpr int kFileMask =
    platform::kFaReadOnly | platform::kFaHidden | platform::kFaSysFile | platform::kFaArchive;

}  // namespace

std::string WrittenVolumes::VolumeName(const std::string& archive, int number) {
  // Volume 2 of "A:\DATA.BCK" is "A:\DATA.002"; the archive's own extension is replaced, not
  // extended.
  if (number <= 1) return archive;
  char extension[16];
  std::snprintf(extension, sizeof extension, ".%.3d", number);
  return platform::ChangeFileExt(archive, extension);
}

void WrittenVolumes::Record(platform::FileSystem& fs, const std::string& path) {
  // Exactly one match is needed, since a snapshot describes a single file.
  const std::vector<platform::SearchRec> found = fs.FindFiles(path, kFileMask);
  if (found.size() != 1) return;
  // A path recorded twice keeps both snapshots, and a file that matches either one counts as
  // unchanged.
  volumes_.push_back({fs.ExpandFileName(path), found[0].Size, found[0].Time});
}

bool WrittenVolumes::AnyAmong(const std::string& dir,
                              const std::vector<platform::SearchRec>& entries) const {
  const platform::CodePage& names = platform::CodePage::Current();
  for (const Volume& volume : volumes_) {
    if (!names.SameText(platform::ExtractFilePath(volume.path), dir)) continue;
    const std::string name = platform::ExtractFileName(volume.path);
    for (const platform::SearchRec& entry : entries) {
      if (names.SameText(entry.Name, name) && entry.Size == volume.size &&
          entry.Time == volume.time) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace app
