#include "app/data_set_locator.h"

#include <optional>
#include <string>
#include <vector>

#include "platform/code_page.h"
#include "platform/errors.h"

namespace app {
namespace {

constexpr int kOrdinaryFiles = platform::kFaArchive;  // mask 32
// A table file that is no file (a link that leads nowhere) is listed too,
// so that the backup tells it as left out instead of passing over it.
constexpr int kTableFiles = kOrdinaryFiles | platform::kFaNotAFile;

// The parameters of an alias as the database engine delivers them, one
// NAME=VALUE line each; the path entry comes first.
std::vector<std::string> AliasParams(const platform::Settings& settings, const std::string& alias) {
  const platform::CodePage& ansi = platform::CodePage::Current();
  for (const auto& [name, directory] : settings.aliases) {
    const std::optional<std::string> name_ansi = ansi.FromUtf8(name);
    if (!name_ansi || !ansi.SameText(*name_ansi, alias)) continue;
    const std::optional<std::string> path = ansi.FromUtf8(directory);
    if (!path) {
      throw platform::Exception("The directory of database alias " + alias +
                                " cannot be written in code page " + std::to_string(ansi.Number()));
    }
    return {"PATH=" + *path};
  }
  throw platform::Exception("Unknown database alias: " + alias);
}

bool IsLink(platform::FileSystem& fs, const std::string& path) {
  const std::vector<platform::SearchRec> found = fs.FindFiles(path, platform::kFaAnyFile);
  return !found.empty() && (found[0].Attr & platform::kFaSymLink) != 0;
}

}  // namespace

std::string DataSetLocator::GetAliasPath(const std::string& AliasName) const {
  const std::vector<std::string> params = AliasParams(settings_, AliasName);
  // The key "PATH=" is dropped unread, as the first five characters.
  return params[0].size() > 5 ? params[0].substr(5) : std::string();
}

std::vector<std::string> DataSetLocator::CollectTableFiles(const std::string& AliasName) const {
  const std::string dir = GetAliasPath(AliasName);
  std::vector<std::string> tables;
  for (const platform::SearchRec& found : fs_.FindFiles(dir + "\\*.db", kTableFiles)) {
    tables.push_back(found.Name);
  }
  std::vector<std::string> result;
  for (const std::string& table : tables) {
    const std::string base = table.substr(0, table.find('.') + 1);
    for (const platform::SearchRec& found : fs_.FindFiles(dir + "\\" + base + "*", kTableFiles)) {
      result.push_back(dir + "\\" + found.Name);
    }
  }
  return result;
}

std::string DataSetLocator::PrepareStagingDir(const std::string& AliasName) const {
  const std::string staging = GetAliasPath(AliasName) + "\\Restore";
  const int attributes = fs_.GetAttributes(staging);
  if (IsLink(fs_, staging)) {
    // It leads out of the alias directory: nothing there is deleted. The
    // restore job refuses to start while it holds files.
  } else if (attributes != -1 && (attributes & platform::kFaDirectory) != 0) {
    for (const platform::SearchRec& entry :
         fs_.FindFiles(staging + "\\*.*", platform::kFaAnyFile)) {
      if (entry.Name.starts_with('.') ||
          (entry.Attr & (platform::kFaDirectory | platform::kFaVolumeId)) != 0) {
        continue;
      }
      if (!fs_.DeleteFile(staging + "\\" + entry.Name).ok()) break;
    }
  } else {
    // A failure shows when the restore job looks at the directory.
    (void)fs_.ForceDirectories(staging);
  }
  return staging;
}

}  // namespace app
