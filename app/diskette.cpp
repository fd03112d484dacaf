#include "app/diskette.h"

#include <utility>
#include <vector>

#include "platform/code_page.h"
#include "platform/errors.h"
#include "platform/paths.h"

namespace app {
namespace {

constexpr char kDiskettePattern[] = "A:\\*.*";
constexpr char kDisketteRoot[] = "A:\\";

// Puts the current directory back however the erasing ends.
class CurrentDirKeeper {
 public:
  explicit CurrentDirKeeper(platform::FileSystem& fs) : fs_(fs), saved_(fs.GetCurrentDir()) {}
  ~CurrentDirKeeper() { (void)fs_.SetCurrentDir(saved_); }
  CurrentDirKeeper(const CurrentDirKeeper&) = delete;
  CurrentDirKeeper& operator=(const CurrentDirKeeper&) = delete;

 private:
  platform::FileSystem& fs_;
  std::string saved_;
};

// Deletes every file of the tree below path (ending in "\"); directories,
// hidden and system ones included, are entered and left in place. A link is
// deleted itself, never entered nor its target's attributes changed: what
// it points to lies outside the erased tree. A file that cannot be deleted
// is passed over; the first such failure is kept in stuck.
void DeleteFiles(platform::FileSystem& fs, const std::string& path, platform::Status& stuck) {
  const auto keep = [&stuck](platform::Status status) {
    if (stuck.ok()) stuck = std::move(status);
  };
  for (const platform::SearchRec& entry : fs.FindFiles(path + "*.*", platform::kFaAnyFile)) {
    if (entry.Name.starts_with('.') || (entry.Attr & platform::kFaVolumeId) != 0) continue;
    const std::string full = path + entry.Name;
    if ((entry.Attr & platform::kFaSymLink) != 0) {
      keep(fs.DeleteFile(full));
      continue;
    }
    if ((entry.Attr & platform::kFaDirectory) != 0) {
      DeleteFiles(fs, full + "\\", stuck);
      continue;
    }
    // Where the attribute stays, the deletion fails and tells why.
    if ((entry.Attr & platform::kFaReadOnly) != 0) {
      (void)fs.SetAttributes(full, platform::kFaArchive);
    }
    keep(fs.DeleteFile(full));
  }
}

}  // namespace

void WipeDirectory(platform::FileSystem& fs, const WipeGuard& guard, std::string Path) {
  if (Path.empty() || Path.back() != '\\') Path += '\\';
  const std::string upper = platform::AsciiUpperCase(Path);
  if (upper == "C:\\" || upper == "D:\\") {
    throw platform::Exception(
        platform::CodePage::Current().FromUtf8Lossy("Nemôžem mazať koreňový adresár."));
  }
  guard.Check(fs.ExpandFileName(Path));
  CurrentDirKeeper keeper(fs);
  platform::Status stuck;
  DeleteFiles(fs, Path, stuck);
  try {
    DeleteTree(fs, Path);
  } catch (const platform::EInOutError&) {
    // A file left behind makes its directory's removal fail; the user is
    // told why the file stayed.
    if (stuck.ok()) throw;
  }
  // Also a file that DeleteTree does not meet (hidden, at the top).
  if (!stuck.ok()) throw platform::EInOutError(stuck.code(), stuck.kind());
}

void DeleteTree(platform::FileSystem& fs, const std::string& Dir) {
  const std::vector<platform::SearchRec> entries =
      fs.FindFiles(Dir + "*.*", platform::kFaDirectory);
  if (entries.empty()) return;
  CurrentDirKeeper keeper(fs);
  (void)fs.SetCurrentDir(Dir);
  for (const platform::SearchRec& entry : entries) {
    if (entry.Name.starts_with('.')) continue;
    // A link that DeleteFiles could not remove: never entered.
    const bool link = (entry.Attr & platform::kFaSymLink) != 0;
    if (!link) DeleteTree(fs, Dir + entry.Name + "\\");
    const platform::Status removed = link ? fs.DeleteFile(entry.Name) : fs.RemoveDir(entry.Name);
    if (!removed.ok()) throw platform::EInOutError(removed.code());
  }
}

bool DiskettePreparation::EnsureEmptyDiskette() {
  for (;;) {
    const std::vector<platform::SearchRec> entries =
        fs_.FindFiles(kDiskettePattern, platform::kFaAnyFile);
    if (entries.empty()) return true;
    // A volume this run has written is never offered for erasing.
    if (!written_volumes_.AnyAmong(kDisketteRoot, entries)) {
      const platform::BoxResult answer =
          boxes_.Show("Táto disketa nie je prázdna. Mám ju vymazať?", "Disketa nie je prázdna.",
                      platform::BoxIcon::kNone, platform::BoxButtons::kYesNoDefaultNo);
      if (answer == platform::BoxResult::kYes) {
        WipeDirectory(fs_, guard_, kDisketteRoot);
        return true;
      }
    }
    boxes_.ShowMessage("Skúste vložiť inú disketu.");
  }
}

bool AskForDiskette(platform::MessageBoxes& boxes, uint16_t DiskID) {
  const std::string message =
      "Vložte disketu č. " + std::to_string(DiskID) + " do mechaniky a stlačte tlačidlo \"OK\".";
  return boxes.Show(message, "Ďalšia disketa", platform::BoxIcon::kNone,
                    platform::BoxButtons::kOkCancel) != platform::BoxResult::kCancel;
}

}  // namespace app
