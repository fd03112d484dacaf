// One program at a time works on a data directory: a second one would empty
// the staging directory under the first one's restore. The program holds a
// lock on a file in the directory of alias "Data" while it runs; the system
// releases it when the program ends, however it ends.
#ifndef VASTOR_APP_DATA_DIRECTORY_LOCK_H_
#define VASTOR_APP_DATA_DIRECTORY_LOCK_H_

#include <memory>

#include "app/data_set_locator.h"
#include "platform/file_system.h"
#include "platform/message_boxes.h"

namespace app {

// The locked file's name in the data directory.
inline constexpr char kLockFileName[] = "~VBLOCK.LCK";

// Takes the lock for this run into lock. False, after telling the user,
// when another running program holds it: this one ends then. A directory
// where the lock cannot be taken for another reason (missing, or no file
// can be created there) takes no restore either, and the job says why: the
// program runs without the lock then.
bool LockDataDirectory(platform::FileSystem& fs, platform::MessageBoxes& boxes,
                       const DataSetLocator& locator, std::unique_ptr<platform::FileLock>& lock);

}  // namespace app

#endif  // VASTOR_APP_DATA_DIRECTORY_LOCK_H_
