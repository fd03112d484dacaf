#include "fuzz/sandbox.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>

namespace fuzz {

Sandbox& Sandbox::Get() {
  static Sandbox sandbox;
  return sandbox;
}

void Sandbox::CheckAndClear(const std::string& allowed) {
  namespace fs = std::filesystem;
  const fs::path root = drives_.Root();
  const fs::path allowed_host = drives_.HostPath(allowed);
  const std::set<fs::path> fixed = {root / "drive_c", root / "drive_c" / "Temp", root / "drive_a"};
  const fs::path store = root / "state";
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(root, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    const fs::path& path = it->path();
    if (path == store || path == allowed_host) {
      it.disable_recursion_pending();
      continue;
    }
    if (!fixed.contains(path)) Fail("written outside " + allowed + ": " + path.string());
  }
  if (error) Fail("cannot scan " + root.string() + ": " + error.message());
  // A drive ("A:\") stays; a directory below one goes with its contents.
  if (allowed.size() <= 3) {
    for (const auto& entry : fs::directory_iterator(allowed_host, error)) {
      fs::remove_all(entry.path(), error);
    }
  } else {
    fs::remove_all(allowed_host, error);
  }
}

void Fail(const std::string& message) {
  std::fprintf(stderr, "FINDING: %s\n", message.c_str());
  std::abort();
}

}  // namespace fuzz
