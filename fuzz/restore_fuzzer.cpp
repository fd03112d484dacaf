// A whole Restore of the input as an archive read from a memory stream
// (":STREAM"), into a target directory (with and without full paths) and to
// the stored paths with only drive A: allowed. After each run the sandbox's
// folder is scanned: nothing may have been written outside the target
// directory (or drive A:), and no file being restored may be left under its
// temporary name however the run ended. Only the engine's exceptions may
// leave Restore.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/backup_file.h"
#include "fuzz/sandbox.h"
#include "platform/errors.h"

namespace {

struct Setting {
  const char* target;  // the target directory; empty: the stored paths
  bool full_path;
  const char* allowed;  // where the run may write
};

constexpr Setting kSettings[] = {
    {"C:\\Target", false, "C:\\Target"},
    {"C:\\Target", true, "C:\\Target"},
    {"", false, "A:\\"},
};

// A file being restored is written under a name beginning so (".TMP" at
// its end) and put in its target's place only when complete.
bool IsTemporary(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  return name.starts_with("~vst") && name.ends_with(".TMP");
}

void CheckNoTemporary(fuzz::Sandbox& sandbox, const char* allowed) {
  std::error_code error;
  const std::filesystem::path folder = sandbox.drives().HostPath(allowed);
  for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    if (IsTemporary(it->path())) fuzz::Fail("temporary file left: " + it->path().string());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Sandbox& sandbox = fuzz::Sandbox::Get();
  for (const Setting& setting : kSettings) {
    engine::TBackupFile bf(nullptr, &sandbox.drives().services());
    platform::MemoryStream archive(std::vector<uint8_t>(data, data + size));
    bf.SetRestoreStream(&archive);
    bf.SetRestoreFullPath(setting.full_path);
    bf.SetRestoreDrives("A");
    bf.SetOnError([](platform::TObject*, int32_t, const std::string&) {});
    try {
      bf.Restore(":STREAM", setting.target);
    } catch (const platform::Exception&) {
    }
    if (bf.Busy()) fuzz::Fail("Busy stayed set");
    CheckNoTemporary(sandbox, setting.allowed);
    sandbox.CheckAndClear(setting.allowed);
  }
  return 0;
}
