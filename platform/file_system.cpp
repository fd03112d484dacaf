#include "platform/file_system.h"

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
    path.clear();
    throw;
  }
}

}  // namespace platform
