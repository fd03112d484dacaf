// Diskette preparation: the check that drive A: holds an empty diskette
// before a backup writes a volume onto it, and the erasing that it offers:
// every file of the tree, then every directory, deepest first.
#ifndef VASTOR_APP_DISKETTE_H_
#define VASTOR_APP_DISKETTE_H_

#include <cstdint>
#include <string>
#include <utility>

#include "app/wipe_guard.h"
#include "app/written_volumes.h"
#include "platform/file_system.h"
#include "platform/message_boxes.h"

namespace app {

class DiskettePreparation {
 public:
  // guard: what erasing must never touch.
  DiskettePreparation(platform::FileSystem& fs, platform::MessageBoxes& boxes, WipeGuard guard)
      : fs_(fs), boxes_(boxes), guard_(std::move(guard)) {}

  // Returns (always true) once drive A: holds an empty diskette, asking to
  // erase one that is not; never offers to erase a volume of this run.
  // Raises the errors of WipeDirectory.
  bool EnsureEmptyDiskette();
  // Records the file at path, a volume that this run has just closed.
  void VolumeWritten(const std::string& path) { written_volumes_.Record(fs_, path); }

 private:
  platform::FileSystem& fs_;
  platform::MessageBoxes& boxes_;
  WipeGuard guard_;
  WrittenVolumes written_volumes_;
};

// Asks for diskette DiskID of an archive, in the disk-change box; false
// when the user cancels.
bool AskForDiskette(platform::MessageBoxes& boxes, uint16_t DiskID);

// Erases everything below Path ("\" appended when missing). Raises
// platform::Exception "Nemôžem mazať koreňový adresár." for C:\ and D:\ and
// the guard's error for a drive whose folder holds other data, both before
// anything is touched; platform::EInOutError from DeleteTree. Files that
// cannot be deleted are passed over; once the directories are removed, the
// first of them raises platform::EInOutError with its own code and kind (a
// write-protected diskette's), in place of the error of DeleteTree. A link
// is removed itself; nothing it points to is touched.
void WipeDirectory(platform::FileSystem& fs, const WipeGuard& guard, std::string Path);

// Removes the directories below Dir (ending in "\"), deepest first; every
// entry of a search with mask 16 is taken for a directory. Raises
// platform::EInOutError with the system's code when one cannot be removed.
void DeleteTree(platform::FileSystem& fs, const std::string& Dir);

}  // namespace app

#endif  // VASTOR_APP_DISKETTE_H_
