/*
 * Turns a host path into a drive path such as C:\X in the settings' code page, or an empty string
 * when that fails. The path is made absolute and normal, then matched against the mapped folders
 * as written; only when none contains it are both sides resolved through symbolic links and
 * matched again.
 */
#include <filesystem>
#include <optional>

#include "platform/code_page.h"
#include "platform/services.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// The lexically normal form without a trailing separator.
fs::path Normal(const fs::path& path) {
  fs::path normal = path.lexically_normal();
  if (!normal.has_filename() && normal != normal.root_path()) normal = normal.parent_path();
  return normal;
}

// The drive path of an absolute, normalised host path by the longest root
// that contains it; nullopt when no root does.
std::optional<std::string> ByLongestRoot(const Settings& settings, const CodePage& cp,
                                         const fs::path& host, bool canonical) {
  char best_drive = 0;
  fs::path best_root;
  size_t best_depth = 0;
  for (const auto& [letter, folder] : settings.drives) {
    fs::path root = Normal(folder);
    if (canonical) {
      std::error_code error;
      root = Normal(fs::weakly_canonical(root, error));
      if (error) continue;
    }
    const fs::path rest = host.lexically_relative(root);
    // A root /data gives "../data2" for /data2, so a shared name prefix is no match.
    if (rest.empty() || *rest.begin() == "..") continue;
    const size_t depth = static_cast<size_t>(std::distance(root.begin(), root.end()));
    // With C at /data/drive_c (depth 3) and Z at / (depth 1), /data/drive_c/x becomes C:\x, not
    // Z:\data\drive_c\x. On equal depth the first one met stays.
    if (best_drive == 0 || depth > best_depth) {
      best_drive = letter;
      best_root = root;
      best_depth = depth;
    }
  }
  if (best_drive == 0) return std::nullopt;
  std::string out{best_drive, ':', '\\'};
  bool first = true;
  for (const fs::path& part : host.lexically_relative(best_root)) {
    // The root itself is relative to itself as ".", which leaves just C:\.
    if (part == "." || part.empty()) continue;
    const std::optional<std::string> ansi = cp.FromUtf8(part.string());
    // An empty string, unlike nullopt, counts as an answer, so the caller does not go on to the
    // symbolic link pass.
    if (!ansi) return std::string();
    if (!first) out += '\\';
    out += *ansi;
    first = false;
  }
  return out;
}

}  // namespace

std::string HostToDrivePath(const Settings& settings, const std::string& host_path) {
  if (host_path.empty()) return "";
  std::error_code error;
  fs::path host = fs::absolute(host_path, error);
  if (error) return "";
  host = Normal(host);
  std::optional<CodePage> own;
  const CodePage* page = CodePage::Of(settings.code_page, own);
  if (page == nullptr) return "";
  const CodePage& cp = *page;
  if (std::optional<std::string> found = ByLongestRoot(settings, cp, host, false)) return *found;
  // The same folder may be reached through symbolic links.
  const fs::path canonical = Normal(fs::weakly_canonical(host, error));
  if (error) return "";
  return ByLongestRoot(settings, cp, canonical, true).value_or("");
}

}  // namespace platform
