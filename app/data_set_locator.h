// The data-set locator: the directory of a database alias, its table files,
// and the staging directory into which a restore unpacks an archive. It
// keeps no state between calls.
#ifndef VASTOR_APP_DATA_SET_LOCATOR_H_
#define VASTOR_APP_DATA_SET_LOCATOR_H_

#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/settings.h"

namespace app {

class DataSetLocator {
 public:
  // settings: the alias directories; both must outlive the locator.
  DataSetLocator(platform::FileSystem& fs, const platform::Settings& settings)
      : fs_(fs), settings_(settings) {}

  // The directory of a database alias, from the settings' [Aliases] as the
  // database engine's parameter line "PATH=..." would give it. Raises
  // platform::Exception naming an alias that is not configured.
  std::string GetAliasPath(const std::string& AliasName) const;
  // The table files of an alias: every top-level *.db file and the files
  // sharing its name up to the first dot, in search order.
  std::vector<std::string> CollectTableFiles(const std::string& AliasName) const;
  // The alias directory + "\Restore", created or emptied of its files.
  std::string PrepareStagingDir(const std::string& AliasName) const;

 private:
  platform::FileSystem& fs_;
  const platform::Settings& settings_;
};

}  // namespace app

#endif  // VASTOR_APP_DATA_SET_LOCATOR_H_
