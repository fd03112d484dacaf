// The host file system of Windows: drive paths are the machine's own paths,
// names in the ANSI code page of the settings reach the system as UTF-16,
// and the attributes are the file system's own.
#include <windows.h>

#include <algorithm>
#include <memory>
#include <random>

#include "platform/code_page.h"
#include "platform/drive_path.h"
#include "platform/errors.h"
#include "platform/name_order.h"
#include "platform/paths.h"
#include "platform/services.h"
#include "platform/win32/file_stream_win32.h"
#include "platform/win32/file_time.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win_error.h"

namespace platform {
namespace win32 {
namespace {

// The bits that keep an entry out of a search unless the mask has them.
constexpr int kAdmissionBits = kFaHidden | kFaSysFile | kFaVolumeId | kFaDirectory;
// What SetAttributes changes; other attributes a file has stay.
constexpr DWORD kDosBits = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                           FILE_ATTRIBUTE_ARCHIVE;
constexpr DWORD kKeptBits =
    FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_ATTRIBUTE_OFFLINE | FILE_ATTRIBUTE_TEMPORARY;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

Status Error(int code, const std::string& context, const char* what) {
  return Status::Error(code, context + ": " + what);
}

// What a name leads to.
struct Entry {
  Status status;              // not ok when the path cannot name an entry at all
  std::wstring path;          // the full path as the system takes it
  bool exists = false;        // the name leads to a file or directory
  bool link = false;          // the name itself is a reparse point (link, junction)
  DWORD link_attributes = 0;  // the link's own, when it is one
  bool root = false;          // a drive's root
  DWORD attributes = 0;
  FILETIME written{};
  int64_t size = 0;
  uint64_t volume = 0;  // volume and file index, valid for a link's target
  uint64_t index = 0;
};

bool IsFile(const Entry& e) { return e.exists && (e.attributes & FILE_ATTRIBUTE_DIRECTORY) == 0; }
bool IsDirectory(const Entry& e) {
  return e.exists && (e.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}
bool IsReadOnlyFile(const Entry& e) {
  return IsFile(e) && (e.attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

int DosBits(DWORD attributes) {
  int bits = static_cast<int>(attributes & kDosBits);
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) bits = (bits & ~kFaReadOnly) | kFaDirectory;
  return bits;
}

// Opens whatever a name leads to (through links) without reading or
// writing it: for its attributes, times and identity.
HANDLE OpenForInformation(const std::wstring& path) {
  return CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// Fills the entry from the open file or directory; false when it cannot.
bool Describe(HANDLE handle, Entry* e) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info)) return false;
  e->attributes = info.dwFileAttributes;
  e->written = info.ftLastWriteTime;
  e->size =
      static_cast<int64_t>(static_cast<uint64_t>(info.nFileSizeHigh) << 32 | info.nFileSizeLow);
  e->volume = info.dwVolumeSerialNumber;
  e->index = static_cast<uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow;
  return true;
}

// Follows a link to what it points to; false when that does not exist.
bool DescribeTarget(const std::wstring& path, Entry* e) {
  const HANDLE handle = OpenForInformation(path);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool described = Describe(handle, e);
  CloseHandle(handle);
  return described;
}

// True when the last part of path is spelled on disk as path spells it.
bool SpelledAs(const std::wstring& path) {
  WIN32_FIND_DATAW found{};
  const HANDLE handle = FindFirstFileW(path.c_str(), &found);
  if (handle == INVALID_HANDLE_VALUE) return false;
  FindClose(handle);
  return path.substr(path.find_last_of(L'\\') + 1) == found.cFileName;
}

bool IsLinkTag(DWORD tag) {
  return tag == IO_REPARSE_TAG_SYMLINK || tag == IO_REPARSE_TAG_MOUNT_POINT;
}

// A lock held by its handle.
class HeldLock final : public FileLock {
 public:
  explicit HeldLock(HANDLE handle) : handle_(handle) {}
  ~HeldLock() override { CloseHandle(handle_); }

 private:
  HANDLE handle_;
};

class Win32FileSystem final : public FileSystem {
 public:
  Win32FileSystem(std::string temp_path, std::string current_dir)
      : temp_path_(std::move(temp_path)), current_dir_(std::move(current_dir)) {}

  bool FileExists(const std::string& path) override { return IsFile(Locate(path)); }

  bool DirectoryExists(const std::string& path) override { return IsDirectory(Locate(path)); }

  int32_t FileAge(const std::string& path) override {
    const Entry e = Locate(path);
    return IsFile(e) ? FileTimeToFat(e.written) : -1;
  }

  int GetAttributes(const std::string& path) override {
    const Entry e = Locate(path);
    return e.exists ? DosBits(e.attributes) : -1;
  }

  Status SetAttributes(const std::string& path, int attributes) override {
    const Entry e = Locate(path);
    if (Status missing = Existing(e, path); !missing.ok()) return missing;
    DWORD wanted = (static_cast<DWORD>(attributes) & kDosBits) | (e.attributes & kKeptBits);
    if (IsDirectory(e)) wanted &= ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
    if (wanted == 0) wanted = FILE_ATTRIBUTE_NORMAL;
    if (!SetFileAttributesW(e.path.c_str(), wanted)) return LastErrorStatus(path);
    return Status::Ok();
  }

  std::vector<SearchRec> FindFiles(const std::string& pattern, int attribute_mask) override {
    const std::string expanded = ExpandFileName(pattern);
    const size_t slash = expanded.find_last_of('\\');
    if (slash == std::string::npos || slash + 1 == expanded.size()) return {};
    const std::string mask = expanded.substr(slash + 1);
    const Entry dir = Locate(expanded.substr(0, slash + 1));
    if (!IsDirectory(dir)) return {};
    std::wstring search = dir.path;
    if (search.back() != L'\\') search += L'\\';
    WIN32_FIND_DATAW found{};
    const HANDLE handle = FindFirstFileExW((search + L"*").c_str(), FindExInfoBasic, &found,
                                           FindExSearchNameMatch, nullptr, 0);
    if (handle == INVALID_HANDLE_VALUE) return {};
    std::vector<SearchRec> result;
    do {
      const std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      SearchRec rec;
      rec.Name = WideToAnsiLossy(name);
      if (!MatchesMask(rec.Name, mask)) continue;
      Entry e;
      e.attributes = found.dwFileAttributes;
      e.written = found.ftLastWriteTime;
      e.size = static_cast<int64_t>(static_cast<uint64_t>(found.nFileSizeHigh) << 32 |
                                    found.nFileSizeLow);
      const bool link = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
                        IsLinkTag(found.dwReserved0);
      // A link is described by what it points to; one that leads nowhere is
      // described as itself.
      const bool not_a_file = link && !DescribeTarget(search + name, &e);
      if (not_a_file && (attribute_mask & kFaNotAFile) == 0) continue;
      rec.Attr = DosBits(e.attributes) | (link ? kFaSymLink : 0);
      // A link to a directory that is gone leads nowhere all the same.
      if (not_a_file) rec.Attr = (rec.Attr & ~kFaDirectory) | kFaNotAFile;
      if ((rec.Attr & kAdmissionBits & ~attribute_mask) != 0) continue;
      rec.Time = FileTimeToFat(e.written);
      rec.Size = (e.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? 0 : e.size;
      rec.HostName = WideToUtf8(name);
      result.push_back(std::move(rec));
    } while (FindNextFileW(handle, &found));
    FindClose(handle);
    // NTFS lists in this order; other file systems (FAT, a Linux folder under
    // Wine) do not.
    std::sort(result.begin(), result.end(), [](const SearchRec& a, const SearchRec& b) {
      return NameOrderLess(a.HostName, b.HostName);
    });
    return result;
  }

  std::unique_ptr<FileStream> Open(const std::string& path, OpenMode mode) override {
    const Entry e = Locate(path);
    switch (mode) {
      case OpenMode::kRead: {
        if (!IsFile(e)) throw EFOpenError(path, Why(e));
        const HANDLE handle = CreateFileW(e.path.c_str(), GENERIC_READ, kShareAll, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
          const DWORD error = GetLastError();
          throw EFOpenError(path, ErrorText(error), KindOfError(static_cast<int>(error)));
        }
        return NewWin32FileStream(handle, path, true);
      }
      case OpenMode::kWrite: {
        if (!IsFile(e) || IsReadOnlyFile(e)) throw EFOpenError(path, Why(e));
        const HANDLE handle = CreateFileW(e.path.c_str(), GENERIC_WRITE, kShareAll, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
          const DWORD error = GetLastError();
          throw EFOpenError(path, ErrorText(error), KindOfError(static_cast<int>(error)));
        }
        return NewWin32FileStream(handle, path, false);
      }
      case OpenMode::kCreate: {
        if (!e.status.ok() || (e.exists && !IsFile(e)) || IsReadOnlyFile(e)) {
          throw EFCreateError(path, Why(e));
        }
        // An existing file is truncated rather than made anew, which Windows
        // refuses for a hidden or system file unless told its attributes.
        const HANDLE handle =
            CreateFileW(e.path.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr,
                        e.exists ? TRUNCATE_EXISTING : CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
          const DWORD error = GetLastError();
          throw EFCreateError(path, ErrorText(error), KindOfError(static_cast<int>(error)));
        }
        return NewWin32FileStream(handle, path, false);
      }
    }
    throw EFOpenError(path);
  }

  Status DeleteFile(const std::string& path) override {
    const Entry e = Locate(path);
    // A link goes itself, whatever it points to; what it points to stays
    // untouched. A link to a directory is removed as a directory.
    if (e.status.ok() && e.link) {
      const bool directory_link = (e.link_attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
      const BOOL removed =
          directory_link ? RemoveDirectoryW(e.path.c_str()) : DeleteFileW(e.path.c_str());
      return removed ? Status::Ok() : LastErrorStatus(path);
    }
    if (Status missing = Existing(e, path); !missing.ok()) return missing;
    if (!IsFile(e) || IsReadOnlyFile(e)) return Error(kErrorAccessDenied, path, "access denied");
    if (!DeleteFileW(e.path.c_str())) return LastErrorStatus(path);
    return Status::Ok();
  }

  Status RenameFile(const std::string& from, const std::string& to) override {
    const Entry source = Locate(from);
    if (Status missing = Existing(source, from); !missing.ok()) return missing;
    if (IsReadOnlyFile(source)) {
      return Status::Error(kErrorAccessDenied, from + ": the file is read-only",
                           FailureKind::kReadOnly);
    }
    const Entry target = Locate(to);
    if (!target.status.ok()) return target.status;
    // Only a new spelling of the same name may take an existing one's place.
    if (target.exists && (target.volume != source.volume || target.index != source.index)) {
      return Error(kErrorAlreadyExists, to, "a file of that name exists");
    }
    if (!MoveFileExW(source.path.c_str(), target.path.c_str(), 0)) return LastErrorStatus(from);
    if (target.exists && !SpelledAs(target.path)) {
      // Some file systems (Wine's over a Linux folder) keep the old spelling
      // when only the case changes: the name goes through another one.
      const std::wstring step = target.path.substr(0, target.path.find_last_of(L'\\') + 1) +
                                L"~vst" + std::to_wstring(GetCurrentProcessId()) + L".TMP";
      if (!MoveFileExW(source.path.c_str(), step.c_str(), 0)) return LastErrorStatus(from);
      if (!MoveFileExW(step.c_str(), target.path.c_str(), 0)) {
        const Status failed = LastErrorStatus(from);
        MoveFileExW(step.c_str(), source.path.c_str(), 0);
        return failed;
      }
    }
    return Status::Ok();
  }

  // The directory entry needs nothing of its own: NTFS journals its
  // directories, and a FAT volume's are written with the file's handle.
  Status FlushFile(const std::string& path) override {
    const Entry e = Locate(path);
    if (Status missing = Existing(e, path); !missing.ok()) return missing;
    if (!IsFile(e)) return Error(kErrorAccessDenied, path, "access denied");
    const HANDLE handle = CreateFileW(e.path.c_str(), GENERIC_WRITE, kShareAll, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return LastErrorStatus(path);
    const BOOL flushed = FlushFileBuffers(handle);
    const Status status = flushed ? Status::Ok() : LastErrorStatus(path);
    CloseHandle(handle);
    return status;
  }

  // Opened without sharing: no other handle to the file can be opened
  // while this one is, and the system closes it with the program.
  Status LockFile(const std::string& path, std::unique_ptr<FileLock>& lock) override {
    lock.reset();
    const Entry e = Locate(path);
    if (!e.status.ok()) return e.status;
    if (e.exists && !IsFile(e)) return Error(kErrorAccessDenied, path, "access denied");
    const HANDLE handle = CreateFileW(e.path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                      OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return LastErrorStatus(path);
    lock = std::make_unique<HeldLock>(handle);
    return Status::Ok();
  }

  Status ReplaceFile(const std::string& from, const std::string& to) override {
    const Entry source = Locate(from);
    if (Status missing = Existing(source, from); !missing.ok()) return missing;
    if (!IsFile(source) || IsReadOnlyFile(source)) {
      return Error(kErrorAccessDenied, from, "access denied");
    }
    const Entry target = Locate(to);
    if (!target.status.ok()) return target.status;
    if (target.exists && (!IsFile(target) || IsReadOnlyFile(target))) {
      return Error(kErrorAccessDenied, to, "access denied");
    }
    // One rename over the old name: the name never stands empty and never
    // holds half a file.
    if (!MoveFileExW(source.path.c_str(), target.path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
      return LastErrorStatus(from);
    }
    return Status::Ok();
  }

  std::unique_ptr<TargetTree> OpenTargetTree(const std::string& dir) override {
    if (!IsDirectory(Locate(dir))) return nullptr;
    // A folder whose name is a reparse point of any kind (a link, a
    // junction, a mount point) is not entered.
    return std::make_unique<PathTargetTree>(*this, dir, [this](const std::string& folder) {
      const Entry e = Locate(folder);
      return e.status.ok() && e.link;
    });
  }

  Status CreateDir(const std::string& path) override {
    const Entry e = Locate(path);
    if (!e.status.ok()) return e.status;
    if (e.exists || e.link) return Error(kErrorAlreadyExists, path, "already exists");
    if (!CreateDirectoryW(e.path.c_str(), nullptr)) return LastErrorStatus(path);
    return Status::Ok();
  }

  Status ForceDirectories(const std::string& path) override {
    if (path.empty()) return Error(kErrorInvalidParameter, path, "no directory given");
    DrivePath full;
    if (!SplitDrivePath(ExpandFileName(path), &full)) {
      return Error(kErrorInvalidName, path, "invalid name");
    }
    DrivePath step{full.drive, {}};
    for (size_t i = 0; i <= full.parts.size(); ++i) {
      if (i > 0) step.parts.push_back(full.parts[i - 1]);
      const Entry e = Locate(JoinDrivePath(step), path);
      if (!e.status.ok()) return e.status;
      if (IsDirectory(e)) continue;
      if (e.exists) return Error(kErrorAlreadyExists, path, "a file stands in the way");
      if (i == 0) return Error(kErrorPathNotFound, path, "the drive does not exist");
      if (!CreateDirectoryW(e.path.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        return LastErrorStatus(path);
      }
    }
    return Status::Ok();
  }

  Status RemoveDir(const std::string& path) override {
    const Entry e = Locate(path);
    // Never through a link: the directory it points to is not this one.
    if (e.status.ok() && e.link) return Error(kErrorDirectory, path, "a link, not a directory");
    if (Status missing = Existing(e, path); !missing.ok()) return missing;
    if (!IsDirectory(e)) return Error(kErrorDirectory, path, "not a directory");
    if (e.root) return Error(kErrorAccessDenied, path, "a drive's root stays");
    if (!RemoveDirectoryW(e.path.c_str())) return LastErrorStatus(path);
    return Status::Ok();
  }

  std::string GetCurrentDir() override { return current_dir_; }

  Status SetCurrentDir(const std::string& path) override {
    std::string expanded = ExpandFileName(path);
    const Entry e = Locate(expanded, path);
    if (Status missing = Existing(e, path); !missing.ok()) return missing;
    if (!IsDirectory(e)) return Error(kErrorDirectory, path, "not a directory");
    if (expanded.size() > 3 && expanded.back() == '\\') expanded.pop_back();
    current_dir_ = expanded;
    return Status::Ok();
  }

  std::string ExpandFileName(const std::string& path) override {
    return ExpandDrivePath(path, current_dir_);
  }

  std::string TempPath() override { return temp_path_; }

  std::string CreateTempFile(const std::string& dir, const std::string& prefix) override {
    if (dir.empty() || (!prefix.empty() && !IsValidFileName(prefix))) return "";
    const Entry e = Locate(dir);
    const std::optional<std::wstring> wide_prefix = AnsiToWide(prefix);
    if (!IsDirectory(e) || !wide_prefix) return "";
    static constexpr char kLetters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    std::wstring folder = e.path;
    if (folder.back() != L'\\') folder += L'\\';
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string middle;
      for (int i = 0; i < 6; ++i) middle += kLetters[random() % (sizeof(kLetters) - 1)];
      const std::string name = prefix + middle + ".TMP";
      // CREATE_NEW fails on a name that exists: the file is ours alone.
      const HANDLE handle =
          CreateFileW((folder + *wide_prefix + Utf8ToWide(middle + ".TMP")).c_str(), GENERIC_WRITE,
                      0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (handle != INVALID_HANDLE_VALUE) {
        CloseHandle(handle);
        return IncludeTrailingBackslash(ExpandFileName(dir)) + name;
      }
      const DWORD error = GetLastError();
      if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return "";
    }
    return "";
  }

 private:
  // Where a drive path leads; context names the path in errors.
  Entry Locate(const std::string& path) { return Locate(path, path); }
  Entry Locate(const std::string& path, const std::string& context) {
    Entry e;
    DrivePath split;
    if (!SplitDrivePath(ExpandFileName(path), &split)) {
      e.status = Error(kErrorInvalidName, context, "invalid name");
      return e;
    }
    e.path = {static_cast<wchar_t>(split.drive), L':', L'\\'};
    e.root = split.parts.empty();
    for (size_t i = 0; i < split.parts.size(); ++i) {
      const std::optional<std::wstring> part = AnsiToWide(split.parts[i]);
      if (!IsValidFileName(split.parts[i]) || !part) {
        e.status = Error(kErrorInvalidName, context, "invalid name");
        return e;
      }
      e.path += (i > 0 ? L"\\" : L"") + *part;
    }
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(e.path.c_str(), GetFileExInfoStandard, &data)) {
      const DWORD error = GetLastError();
      // Only the last part may be missing.
      if (error != ERROR_FILE_NOT_FOUND || e.root) {
        e.status = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
                           error == ERROR_INVALID_DRIVE || error == ERROR_NOT_READY
                       ? Error(kErrorPathNotFound, context,
                               e.root ? "the drive is not ready" : "path not found")
                       : ErrorStatus(context, error);
      }
      return e;
    }
    e.link = !e.root && (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    if (e.link) {
      e.link_attributes = data.dwFileAttributes;
      e.exists = DescribeTarget(e.path, &e);
      return e;
    }
    e.exists = true;
    e.attributes = data.dwFileAttributes;
    e.written = data.ftLastWriteTime;
    e.size =
        static_cast<int64_t>(static_cast<uint64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow);
    if (!e.root) {
      // The identity tells a new spelling of a name from another file.
      const HANDLE handle = OpenForInformation(e.path);
      if (handle != INVALID_HANDLE_VALUE) {
        Describe(handle, &e);
        CloseHandle(handle);
      }
    }
    return e;
  }

  // Why an entry cannot be opened as the file asked for, in the system's words.
  static std::string Why(const Entry& e) {
    if (!e.status.ok()) return e.status.reason();
    if (!e.exists) return ErrorText(ERROR_FILE_NOT_FOUND);
    if (IsDirectory(e)) return "a directory, not a file";
    if (IsReadOnlyFile(e)) return "the file is read-only";
    return {};
  }

  static Status Existing(const Entry& e, const std::string& path) {
    if (!e.status.ok()) return e.status;
    if (!e.exists) return Error(kErrorFileNotFound, path, "not found");
    return Status::Ok();
  }

  const std::string temp_path_;
  std::string current_dir_;
};

// The drive path (ANSI) of a full Windows path; empty when it has no drive
// letter or the code page cannot spell it.
std::string DrivePathOf(const std::wstring& full) {
  if (full.size() < 2 || full[1] != L':') return "";
  const std::optional<std::string> ansi = WideToAnsi(full);
  return ansi ? *ansi : std::string();
}

}  // namespace
}  // namespace win32

std::unique_ptr<FileSystem> NewHostFileSystem(const Settings& settings) {
  return NewHostFileSystem(settings, HostOptions());
}

std::unique_ptr<FileSystem> NewHostFileSystem(const Settings& settings,
                                              const HostOptions& options) {
  CodePage::Select(settings.code_page);
  std::string temp_path;
  if (!options.temp_dir.empty()) {
    temp_path = HostToDrivePath(settings, options.temp_dir);
  } else {
    wchar_t buffer[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH + 1, buffer);
    if (n > 0 && n <= MAX_PATH) temp_path = win32::DrivePathOf(std::wstring(buffer, n));
  }
  temp_path = IncludeTrailingBackslash(temp_path);
  std::string current = "C:\\";
  wchar_t cwd[MAX_PATH + 1];
  const DWORD n = GetCurrentDirectoryW(MAX_PATH + 1, cwd);
  if (n > 0 && n <= MAX_PATH) {
    std::string drive_path = win32::DrivePathOf(std::wstring(cwd, n));
    if (!drive_path.empty()) current = ExpandDrivePath(drive_path, "C:\\");
  }
  if (current.size() > 3 && current.back() == '\\') current.pop_back();
  return std::make_unique<win32::Win32FileSystem>(temp_path, current);
}

}  // namespace platform
