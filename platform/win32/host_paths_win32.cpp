// On Windows a drive path is the host's own path: the two ways between them
// only convert text and expand relative paths.
#include <windows.h>

#include <optional>

#include "platform/code_page.h"
#include "platform/drive_path.h"
#include "platform/drive_to_host_path.h"
#include "platform/services.h"
#include "platform/win32/wide_text.h"

namespace platform {

std::string HostToDrivePath(const Settings& settings, const std::string& host_path) {
  if (host_path.empty()) return "";
  const std::wstring wide = win32::Utf8ToWide(host_path);
  const DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (n == 0) return "";
  std::wstring full(n, L'\0');
  const DWORD length = GetFullPathNameW(wide.c_str(), n, full.data(), nullptr);
  if (length == 0 || length >= n) return "";
  full.resize(length);
  // Network paths ("\\server\share") have no drive letter.
  if (full.size() < 3 || full[1] != L':') return "";
  while (full.size() > 3 && (full.back() == L'\\' || full.back() == L'/')) full.pop_back();
  std::optional<CodePage> own;
  const CodePage* page = CodePage::Of(settings.code_page, own);
  if (page == nullptr) return "";
  const CodePage& cp = *page;
  return cp.FromUtf8(win32::WideToUtf8(full)).value_or("");
}

std::string DriveToHostPath(const Settings&, const std::string& drive_path) {
  DrivePath split;
  if (!SplitDrivePath(ExpandDrivePath(drive_path, "C:\\"), &split)) return "";
  return CodePage::Current().ToUtf8(JoinDrivePath(split));
}

}  // namespace platform
