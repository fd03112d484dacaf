/*
 * Default versions of two services, built on the class's own virtual calls.
 */
#include "platform/file_system.h"

#include <algorithm>

#include "platform/errors.h"

namespace platform {

std::unique_ptr<FileStream> FileSystem::OpenTempFile(const std::string& dir,
                                                     const std::string& prefix, std::string& path) {
  path = CreateTempFile(dir, prefix);
  if (path.empty()) return nullptr;
  try {
    return Open(path, OpenMode::kCreate);
  } catch (const Exception&) {
    (void)DeleteFile(path);
    // The caller must not be left with the name of a file that was removed again.
    path.clear();
    throw;
  }
}

std::unique_ptr<TargetTree> FileSystem::OpenTargetTree(const std::string& dir) {
  if (!DirectoryExists(dir)) return nullptr;
  return std::make_unique<PathTargetTree>(*this, dir, [this](const std::string& folder) {
    // Without kFaNotAFile in the mask, a link that leads nowhere would be left out and so not be
    // seen as a link.
    const std::vector<SearchRec> found = FindFiles(folder, kFaAnyFile | kFaNotAFile);
    return std::any_of(found.begin(), found.end(),
                       [](const SearchRec& rec) { return (rec.Attr & kFaSymLink) != 0; });
  });
}

}  // namespace platform
