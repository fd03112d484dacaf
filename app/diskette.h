// Erasing a diskette: every file of the tree, then every directory, deepest
// first. The diskette check that offers it is TForm1::EnsureEmptyDiskette.
#ifndef VASTOR_APP_DISKETTE_H_
#define VASTOR_APP_DISKETTE_H_

#include <string>

#include "app/wipe_guard.h"
#include "platform/file_system.h"

namespace app {

// Erases everything below Path ("\" appended when missing). Raises
// platform::Exception "Nemôžem mazať koreňový adresár." for C:\ and D:\ and
// the guard's error for a drive whose folder holds other data, both before
// anything is touched; platform::EInOutError from DeleteTree. Files that
// cannot be deleted are passed over and surface as DeleteTree's error. A
// link is removed itself; nothing it points to is touched.
void WipeDirectory(platform::FileSystem& fs, const WipeGuard& guard, std::string Path);

// Removes the directories below Dir (ending in "\"), deepest first; every
// entry of a search with mask 16 is taken for a directory. Raises
// platform::EInOutError with the system's code when one cannot be removed.
void DeleteTree(platform::FileSystem& fs, const std::string& Dir);

}  // namespace app

#endif  // VASTOR_APP_DISKETTE_H_
