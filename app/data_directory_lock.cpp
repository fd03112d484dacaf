#include "app/data_directory_lock.h"

#include <string>

#include "platform/code_page.h"
#include "platform/errors.h"

namespace app {

bool LockDataDirectory(platform::FileSystem& fs, platform::MessageBoxes& boxes,
                       const DataSetLocator& locator, std::unique_ptr<platform::FileLock>& lock) {
  std::string dir;
  try {
    dir = locator.GetAliasPath("Data");
  } catch (const platform::Exception&) {
    // Without the alias no job can run; each says so when it is started.
    return true;
  }
  const platform::Status locked = fs.LockFile(dir + "\\" + kLockFileName, lock);
  if (locked.code() != platform::kErrorSharingViolation) return true;
  boxes.ShowMessage("Program Vastor Backup už beží nad adresárom dát " +
                    platform::CodePage::Current().ToUtf8(dir) + ". Zatvorte ho a skúste to znova.");
  return false;
}

}  // namespace app
