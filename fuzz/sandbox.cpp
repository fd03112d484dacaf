/*
 * Keeps one set of drives for the whole process and checks what a run leaves on them. PutVolumes
 * cuts an input into volume files under C:\V, RemoveVolumes deletes that folder, and CheckAndClear
 * scans the host folder and empties the allowed place for the next run. C:\V is not among the
 * fixed folders, so a CheckAndClear before RemoveVolumes would report it.
 */
#include "fuzz/sandbox.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "engine/format.h"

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
  // An error also ends the loop above, so without this a scan cut short would pass as a complete
  // one.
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

std::string Sandbox::PutVolumes(const uint8_t* data, size_t size) {
  const std::string first = "C:\\V\\a.bck";
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  size_t from = 0;
  for (int number = 1;; ++number) {
    const size_t mark =
        number < kMaxFuzzVolumes ? input.find(kVolumeMark, from) : std::string_view::npos;
    // For "ab%%VOLUME%%cd" the mark is at 2: "ab" is written, from becomes 12, then "cd" follows.
    // With no mark left, mark - from is a huge count that substr cuts to the rest of the input.
    drives_.WriteFile(engine::VolumeFileName(first, number), input.substr(from, mark - from));
    if (mark == std::string_view::npos) return first;
    from = mark + kVolumeMark.size();
  }
}

void Sandbox::RemoveVolumes() {
  std::error_code error;
  std::filesystem::remove_all(drives_.HostPath("C:\\V"), error);
}

void Fail(const std::string& message) {
  std::fprintf(stderr, "FINDING: %s\n", message.c_str());
  std::abort();
}

}  // namespace fuzz
