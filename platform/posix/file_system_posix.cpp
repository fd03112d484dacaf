// The host file system: drive letters mapped to host folders, names in the
// ANSI code page of the settings, DOS attributes kept in an AttributeStore.
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <type_traits>

#include "platform/code_page.h"
#include "platform/errors.h"
#include "platform/fat_time.h"
#include "platform/paths.h"
#include "platform/posix/attribute_store.h"
#include "platform/posix/change_stamps.h"
#include "platform/posix/directory_search.h"
#include "platform/posix/drive_namespace.h"
#include "platform/posix/errno_status.h"
#include "platform/posix/file_stream_posix.h"
#include "platform/posix/fresh_file_records.h"
#include "platform/posix/target_tree_posix.h"
#include "platform/services.h"

namespace platform {
namespace posix {
namespace {

bool IsFile(const HostEntry& e) { return e.exists && S_ISREG(e.st.st_mode); }
bool IsDirectory(const HostEntry& e) { return e.exists && S_ISDIR(e.st.st_mode); }
// True when the last part of a drive path is a symbolic link on the host.
// A drive's root is the drive itself, also when its folder is reached
// through a link.
bool IsLinkEntry(const HostEntry& e, const DrivePath& split) {
  struct stat st;
  return e.status.ok() && !split.parts.empty() && lstat(e.host.c_str(), &st) == 0 &&
         S_ISLNK(st.st_mode);
}
mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

bool IsReadOnlyFile(const HostEntry& e) { return IsFile(e) && (e.st.st_mode & S_IWUSR) == 0; }

Status Error(int code, const std::string& context, const char* what) {
  return Status::Error(code, context + ": " + what);
}

Status ReadOnlyError(const std::string& context) {
  return Status::Error(kErrorAccessDenied, context + ": the file is read-only",
                       FailureKind::kReadOnly);
}

std::string HostParent(const std::string& host) {
  const size_t slash = host.find_last_of('/');
  return slash == 0 ? "/" : host.substr(0, slash);
}

// A lock held by its open descriptor.
class HeldLock final : public FileLock {
 public:
  explicit HeldLock(int fd) : fd_(fd) {}
  ~HeldLock() override { close(fd_); }

 private:
  int fd_;
};

class PosixFileSystem final : public FileSystem {
 public:
  PosixFileSystem(const Settings& settings, std::unique_ptr<AttributeStore> store,
                  const std::string& state_dir, std::string temp_path, std::string current_dir)
      : map_(settings.drives),
        store_(std::move(store)),
        stamps_(state_dir),
        temp_path_(std::move(temp_path)),
        current_dir_(std::move(current_dir)),
        new_file_mode_(NewFileMode()) {}

  bool FileExists(const std::string& path) override { return IsFile(Locate(path)); }

  bool DirectoryExists(const std::string& path) override { return IsDirectory(Locate(path)); }

  int32_t FileAge(const std::string& path) override {
    const HostEntry e = Locate(path);
    return IsFile(e) ? UnixToFatTime(e.st.st_mtim.tv_sec) : -1;
  }

  int GetAttributes(const std::string& path) override {
    const HostEntry e = Locate(path);
    if (!IsFile(e) && !IsDirectory(e)) return -1;
    return Attributes(e.host, e.st);
  }

  Status SetAttributes(const std::string& path, int attributes) override {
    const HostEntry e = Locate(path);
    if (Status missing = Existing(e, path); !missing.ok()) return missing;
    const DosRecord record = MakeRecord(e.st, attributes);
    if (!IsFile(e)) return Save(e, record, path);
    const mode_t mode = e.st.st_mode & 07777;
    const mode_t wanted =
        (attributes & kFaReadOnly) != 0 ? mode & ~(S_IWUSR | S_IWGRP | S_IWOTH) : mode | S_IWUSR;
    // An owner who is not root may write a file's extended attributes only
    // while the file is writable, so the record is written in between; the
    // stamp is taken after all three, which move the change time.
    mode_t current = mode;
    if ((current & S_IWUSR) == 0) {
      if (chmod(e.host.c_str(), current | S_IWUSR) != 0) return ErrnoToStatus(path, errno);
      current |= S_IWUSR;
    }
    const Status saved = Save(e, record, path);
    const mode_t final_mode = saved.ok() ? wanted : mode;
    if (final_mode != current && chmod(e.host.c_str(), final_mode) != 0 && saved.ok()) {
      return ErrnoToStatus(path, errno);
    }
    if (!saved.ok() || (attributes & kFaArchive) != 0) return saved;
    return Stamp(e, path);
  }

  std::vector<SearchRec> FindFiles(const std::string& pattern, int attribute_mask) override {
    const std::string expanded = ExpandFileName(pattern);
    const size_t slash = expanded.find_last_of('\\');
    if (slash == std::string::npos || slash + 1 == expanded.size()) return {};
    const std::string mask = expanded.substr(slash + 1);
    DrivePath dir;
    SplitDrivePath(expanded.substr(0, slash + 1), &dir);
    const std::string host_dir = map_.ResolveDirectory(dir);
    if (host_dir.empty()) return {};
    return SearchDirectory(host_dir, mask, attribute_mask, store_, stamps_);
  }

  std::unique_ptr<FileStream> Open(const std::string& path, OpenMode mode) override {
    HostEntry e = Locate(path);
    int fd = OpenEntry(e, path, mode);
    if (fd < 0 && RetryAfresh(e, errno)) {
      e = Locate(path);
      fd = OpenEntry(e, path, mode);
    }
    if (fd < 0) {
      const int error = errno;
      const FailureKind kind = KindOfError(ErrnoToWinError(error));
      if (mode == OpenMode::kCreate) throw EFCreateError(path, std::strerror(error), kind);
      throw EFOpenError(path, std::strerror(error), kind);
    }
    switch (mode) {
      case OpenMode::kRead: {
        struct stat st;
        if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
          close(fd);
          throw EFOpenError(path, "not a regular file");
        }
        return NewPosixFileStream(fd, path, true);
      }
      case OpenMode::kWrite:
        MarkChanged(e.host, fd);
        return NewPosixFileStream(fd, path, false);
      case OpenMode::kCreate:
        if (e.exists) {
          MarkChanged(e.host, fd);
        } else {
          map_.Changed(e.host, true);
        }
        return NewPosixFileStream(fd, path, false);
    }
    close(fd);
    throw EFOpenError(path);
  }

  Status DeleteFile(const std::string& path) override {
    DrivePath split;
    const HostEntry e = Locate(path, &split);
    // A link goes itself, whatever it points to (a directory, a read-only
    // file, nothing at all); what it points to stays untouched.
    if (IsLinkEntry(e, split)) {
      if (unlink(e.host.c_str()) != 0) return ErrnoToStatus(path, errno);
      // Folders found through the link are gone with it.
      map_.Forget();
      store_.Removed(e.host);
      return Status::Ok();
    }
    if (Status missing = Existing(e, path); !missing.ok()) return missing;
    if (IsReadOnlyFile(e)) return ReadOnlyError(path);
    if (!IsFile(e)) return Error(kErrorAccessDenied, path, "access denied");
    if (unlink(e.host.c_str()) != 0) return ErrnoToStatus(path, errno);
    map_.Changed(e.host, false);
    store_.Removed(e.host);
    return Status::Ok();
  }

  Status FlushFile(const std::string& path) override {
    const HostEntry e = Locate(path);
    if (Status missing = Existing(e, path); !missing.ok()) return missing;
    if (!IsFile(e)) return Error(kErrorAccessDenied, path, "access denied");
    for (const std::string& host : {e.host, HostParent(e.host)}) {
      const int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) return ErrnoToStatus(path, errno);
      const int synced = fsync(fd);
      const int error = errno;
      close(fd);
      if (synced != 0) return ErrnoToStatus(path, error);
    }
    return Status::Ok();
  }

  Status LockFile(const std::string& path, std::unique_ptr<FileLock>& lock) override {
    lock.reset();
    const HostEntry e = Locate(path);
    if (!e.status.ok()) return e.status;
    if (e.exists && !IsFile(e)) return Error(kErrorAccessDenied, path, "access denied");
    const int fd = open(e.host.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return ErrnoToStatus(path, errno);
    if (!e.exists) map_.Changed(e.host, true);
    // flock, unlike fcntl's locks, also keeps out a second lock of this
    // program, and the system drops it with the program's last descriptor.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      close(fd);
      return error == EWOULDBLOCK ? Error(kErrorSharingViolation, path, "locked by another program")
                                  : ErrnoToStatus(path, error);
    }
    lock = std::make_unique<HeldLock>(fd);
    return Status::Ok();
  }

  Status RenameFile(const std::string& from, const std::string& to) override {
    const HostEntry source = Locate(from);
    if (Status missing = Existing(source, from); !missing.ok()) return missing;
    if (IsReadOnlyFile(source)) return ReadOnlyError(from);
    const HostEntry target = Locate(to);
    if (!target.status.ok()) return target.status;
    std::string destination = target.host;
    if (target.exists) {
      // Only a new spelling of the same name may take an existing one's place.
      if (target.st.st_dev != source.st.st_dev || target.st.st_ino != source.st.st_ino) {
        return Error(kErrorAlreadyExists, to, "a file of that name exists");
      }
      destination = HostParent(target.host) + "/" +
                    *CodePage::Current().ToUtf8Exact(LastPart(ExpandFileName(to)));
      if (rename(source.host.c_str(), destination.c_str()) != 0) return ErrnoToStatus(from, errno);
    } else if (renameat2(AT_FDCWD, source.host.c_str(), AT_FDCWD, destination.c_str(),
                         RENAME_NOREPLACE) != 0) {
      if (errno != EINVAL && errno != ENOSYS) return ErrnoToStatus(from, errno);
      if (rename(source.host.c_str(), destination.c_str()) != 0) return ErrnoToStatus(from, errno);
    }
    // A renamed directory takes the folders below it along.
    map_.Forget();
    store_.Moved(source.host, destination);
    return Status::Ok();
  }

  Status ReplaceFile(const std::string& from, const std::string& to) override {
    // Mostly both names are in one folder, which is then looked at once.
    struct Hold {
      DriveMap& map;
      explicit Hold(DriveMap& m) : map(m) { map.HoldFolderStates(true); }
      ~Hold() { map.HoldFolderStates(false); }
    } hold(map_);
    const HostEntry source = Locate(from);
    if (Status missing = Existing(source, from); !missing.ok()) return missing;
    if (!IsFile(source) || IsReadOnlyFile(source)) {
      return Error(kErrorAccessDenied, from, "access denied");
    }
    const HostEntry target = Locate(to);
    if (!target.status.ok()) return target.status;
    if (target.exists && (!IsFile(target) || IsReadOnlyFile(target))) {
      return Error(kErrorAccessDenied, to, "access denied");
    }
    // A temporary file is private to its creator; in the target's place it
    // takes the replaced file's permissions, or those of a new file.
    const mode_t mode = target.exists ? (target.st.st_mode & 07777) : new_file_mode_;
    if ((source.st.st_mode & 07777) != mode) (void)chmod(source.host.c_str(), mode);
    if (rename(source.host.c_str(), target.host.c_str()) != 0) {
      const int error = errno;
      if (RetryAfresh(source, error) || RetryAfresh(target, error))
        return Afresh([&] { return ReplaceFile(from, to); });
      return ErrnoToStatus(from, error);
    }
    map_.Moved(source.host, target.host);
    store_.Moved(source.host, target.host);
    return Status::Ok();
  }

  Status CreateDir(const std::string& path) override {
    const HostEntry e = Locate(path);
    if (!e.status.ok()) return e.status;
    if (e.exists) return Error(kErrorAlreadyExists, path, "already exists");
    if (mkdir(e.host.c_str(), 0777) != 0) {
      const int error = errno;
      return RetryAfresh(e, error) ? Afresh([&] { return CreateDir(path); })
                                   : ErrnoToStatus(path, error);
    }
    map_.Changed(e.host, true);
    return Status::Ok();
  }

  Status ForceDirectories(const std::string& path) override {
    if (path.empty()) return Error(kErrorInvalidParameter, path, "no directory given");
    DrivePath full;
    if (!SplitDrivePath(ExpandFileName(path), &full)) {
      return Error(kErrorInvalidName, path, "invalid name");
    }
    // Mostly the directory is there already (many files of one folder).
    if (IsDirectory(map_.Resolve(full, path))) return Status::Ok();
    DrivePath step{full.drive, {}};
    for (size_t i = 0; i <= full.parts.size(); ++i) {
      if (i > 0) step.parts.push_back(full.parts[i - 1]);
      const HostEntry e = map_.Resolve(step, path);
      if (!e.status.ok()) return e.status;
      if (IsDirectory(e)) continue;
      if (e.exists) return Error(kErrorAlreadyExists, path, "a file stands in the way");
      if (mkdir(e.host.c_str(), 0777) == 0) {
        map_.Changed(e.host, true);
      } else if (errno != EEXIST) {
        const int error = errno;
        return RetryAfresh(e, error) ? Afresh([&] { return ForceDirectories(path); })
                                     : ErrnoToStatus(path, error);
      }
    }
    return Status::Ok();
  }

  Status RemoveDir(const std::string& path) override {
    DrivePath split;
    const HostEntry e = Locate(path, &split);
    // Never through a link: the directory it points to is not this one.
    if (IsLinkEntry(e, split)) return Error(kErrorDirectory, path, "a link, not a directory");
    if (Status missing = Existing(e, path); !missing.ok()) return missing;
    if (!IsDirectory(e)) return Error(kErrorDirectory, path, "not a directory");
    if (split.parts.empty()) return Error(kErrorAccessDenied, path, "a drive's root stays");
    if (rmdir(e.host.c_str()) != 0) return ErrnoToStatus(path, errno);
    map_.Forget();
    store_.Removed(e.host);
    return Status::Ok();
  }

  std::string GetCurrentDir() override { return current_dir_; }

  Status SetCurrentDir(const std::string& path) override {
    std::string expanded = ExpandFileName(path);
    const HostEntry e = Locate(expanded);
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
    std::string path;
    const int fd = MakeTempFile(dir, prefix, path);
    if (fd >= 0) close(fd);
    return path;
  }

  std::unique_ptr<FileStream> OpenTempFile(const std::string& dir, const std::string& prefix,
                                           std::string& path) override {
    // The new file is already open for writing: no second lookup and open.
    const int fd = MakeTempFile(dir, prefix, path);
    if (fd < 0) return nullptr;
    return NewPosixFileStream(fd, path, false);
  }

  std::unique_ptr<TargetTree> OpenTargetTree(const std::string& dir) override {
    // The folder itself is found as any other, links and all, and then held.
    const HostEntry e = Locate(dir);
    if (!IsDirectory(e)) return nullptr;
    const int fd = open(e.host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    return NewPosixTargetTree({*this, map_, store_, new_file_mode_}, fd, ExpandFileName(dir),
                              e.host);
  }

 private:
  // Creates a new file in dir named prefix, random letters and ".TMP", open
  // for reading and writing and private to its creator; gives its
  // descriptor and its drive path, or -1 and "".
  int MakeTempFile(const std::string& dir, const std::string& prefix, std::string& path) {
    path.clear();
    if (dir.empty()) return -1;
    HostEntry e;
    DrivePath split;
    // A directory resolved before is taken as it is: were it gone, the
    // creation fails and the directory is looked up afresh.
    if (!afresh_ && SplitDrivePath(ExpandFileName(dir), &split)) e = map_.KnownDirectory(split);
    if (!e.exists) e = Locate(dir);
    const std::optional<std::string> utf8_prefix = CodePage::Current().ToUtf8Exact(prefix);
    if (!IsDirectory(e) || !utf8_prefix || (!prefix.empty() && !IsValidName(prefix))) return -1;
    constexpr char kSuffix[] = ".TMP";
    std::string host_template =
        (e.host == "/" ? "" : e.host) + "/" + *utf8_prefix + "XXXXXX" + kSuffix;
    // mkstemps opens with O_EXCL and picks random letters, so the name can
    // neither be guessed nor taken over.
    const int fd = mkostemps(host_template.data(), sizeof(kSuffix) - 1, O_CLOEXEC);
    if (fd < 0) {
      return RetryAfresh(e, errno) ? Afresh([&] { return MakeTempFile(dir, prefix, path); }) : -1;
    }
    map_.Changed(host_template, true);
    store_.MadeFresh(host_template);
    const std::string created = host_template.substr(host_template.find_last_of('/') + 1);
    path = IncludeTrailingBackslash(ExpandFileName(dir)) + prefix +
           created.substr(utf8_prefix->size());
    return fd;
  }

  // Opens the host file of e as mode asks; raises when e cannot be opened
  // so, and gives -1 (errno set) when the open call itself fails.
  static int OpenEntry(const HostEntry& e, const std::string& path, OpenMode mode) {
    switch (mode) {
      case OpenMode::kRead:
        if (!IsFile(e)) throw EFOpenError(path, Why(e), WhyKind(e));
        // Non-blocking, so that something that became a pipe meanwhile
        // cannot hang the open.
        return open(e.host.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      case OpenMode::kWrite:
        if (!IsFile(e) || IsReadOnlyFile(e)) throw EFOpenError(path, Why(e), WhyKind(e));
        return open(e.host.c_str(), O_WRONLY | O_CLOEXEC);
      case OpenMode::kCreate:
        if (!e.status.ok() || (e.exists && !IsFile(e)) || IsReadOnlyFile(e)) {
          throw EFCreateError(path, Why(e), WhyKind(e));
        }
        return open(e.host.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    }
    throw EFOpenError(path);
  }

  // True when a call on e failed with error as if a folder on its way were
  // missing while that folder came from the directory cache: the cache is
  // forgotten, and the caller resolves the path afresh and tries again.
  bool RetryAfresh(const HostEntry& e, int error) {
    if (afresh_ || !e.through_cache || (error != ENOENT && error != ENOTDIR)) return false;
    map_.Forget();
    return true;
  }

  // Runs call as the one try afresh, which is not tried again.
  template <typename Call>
  std::invoke_result_t<Call> Afresh(Call call) {
    afresh_ = true;
    struct Done {
      bool& flag;
      ~Done() { flag = false; }
    } done{afresh_};
    return call();
  }

  HostEntry Locate(const std::string& path, DrivePath* split = nullptr) {
    DrivePath local;
    DrivePath& target = split != nullptr ? *split : local;
    if (!SplitDrivePath(ExpandFileName(path), &target)) {
      HostEntry e;
      e.status = Error(kErrorInvalidName, path, "invalid name");
      return e;
    }
    return map_.Resolve(target, path);
  }

  // Why an entry cannot be opened as the file asked for, in the host's words.
  static std::string Why(const HostEntry& e) {
    if (!e.status.ok()) return e.status.reason();
    if (!e.exists) return std::strerror(ENOENT);
    if (S_ISDIR(e.st.st_mode)) return std::strerror(EISDIR);
    if (!S_ISREG(e.st.st_mode)) return "not a regular file";
    if (IsReadOnlyFile(e)) return "the file is read-only";
    return {};
  }

  // The kind of that cause.
  static FailureKind WhyKind(const HostEntry& e) {
    if (!e.status.ok()) return e.status.kind();
    if (!e.exists) return FailureKind::kMissing;
    if (IsReadOnlyFile(e)) return FailureKind::kReadOnly;
    return FailureKind::kOther;
  }

  static Status Existing(const HostEntry& e, const std::string& path) {
    if (!e.status.ok()) return e.status;
    if (!e.exists) return Error(kErrorFileNotFound, path, "not found");
    if (!S_ISREG(e.st.st_mode) && !S_ISDIR(e.st.st_mode)) {
      return Error(kErrorAccessDenied, path, "not a file or directory");
    }
    return Status::Ok();
  }

  static std::string LastPart(const std::string& expanded) {
    DrivePath split;
    SplitDrivePath(expanded, &split);
    return split.parts.empty() ? "" : split.parts.back();
  }

  int Attributes(const std::string& host, const struct stat& st) {
    const std::optional<DosRecord> record = store_.Load(host, st);
    return DosAttributes(st, record, NeedsStamp(st, record) && stamps_.Matches(host, st));
  }

  // Stamps a file whose archive attribute was just cleared, as it is after
  // every write of this layer to it (each of them moved its change time); a
  // file that changed meanwhile in size or last-write time is left without
  // a stamp, and so keeps counting as changed.
  Status Stamp(const HostEntry& e, const std::string& path) {
    struct stat now;
    if (stat(e.host.c_str(), &now) != 0) return ErrnoToStatus(path, errno);
    if (now.st_dev != e.st.st_dev || now.st_ino != e.st.st_ino || now.st_size != e.st.st_size ||
        now.st_mtim.tv_sec != e.st.st_mtim.tv_sec || now.st_mtim.tv_nsec != e.st.st_mtim.tv_nsec) {
      return Status::Ok();
    }
    const int error = stamps_.Record(e.host, now);
    if (error == 0) return Status::Ok();
    // The state folder's failure, not the file's: the message says whose.
    return Status::Error(ErrnoToWinError(error), path + ": its stamp cannot be written to " +
                                                     stamps_.LogPath() + " (" +
                                                     std::strerror(error) + ")");
  }

  Status Save(const HostEntry& e, const DosRecord& record, const std::string& path) {
    const int error = store_.Save(e.host, e.st, record);
    return error == 0 ? Status::Ok() : ErrnoToStatus(path, error);
  }

  // A file opened for writing has the archive attribute again.
  void MarkChanged(const std::string& host, int fd) {
    struct stat st;
    if (fstat(fd, &st) != 0) return;
    std::optional<DosRecord> record = store_.Load(host, st);
    if (!record || (record->attributes & kFaArchive) != 0) return;
    record->attributes |= kFaArchive;
    store_.Save(host, st, *record);
  }

  DriveMap map_;
  bool afresh_ = false;  // a call is being tried again after a stale cache
  FreshFileRecords store_;
  ChangeStamps stamps_;
  const std::string temp_path_;
  std::string current_dir_;
  // What the process's file mode mask leaves of 0666, read once: reading
  // the mask means setting it.
  const mode_t new_file_mode_;
};

// The host folder with trailing separators removed ("/" stays).
std::string NormalRoot(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

}  // namespace
}  // namespace posix

std::unique_ptr<FileSystem> NewHostFileSystem(const Settings& settings) {
  return NewHostFileSystem(settings, HostOptions());
}

std::unique_ptr<FileSystem> NewHostFileSystem(const Settings& settings,
                                              const HostOptions& options) {
  CodePage::Select(settings.code_page);
  Settings mapped = settings;
  const Settings defaults = Settings::Defaults();
  for (auto& [letter, folder] : mapped.drives) {
    folder = posix::NormalRoot(folder);
    // Only the program's own drive folders are made; a configured folder
    // that is missing (an unmounted medium) leaves its drive not ready.
    const auto standard = defaults.drives.find(letter);
    if (standard != defaults.drives.end() && standard->second == folder && folder != "/") {
      std::error_code ignored;
      std::filesystem::create_directories(folder, ignored);
    }
  }
  const std::string state_dir =
      options.state_dir.empty() ? Settings::StateDir() : options.state_dir;
  std::unique_ptr<posix::AttributeStore> store = posix::NewStateFileStore(state_dir);
  if (options.use_xattrs) store = posix::NewXattrStore(std::move(store));

  const char* tmpdir = std::getenv("TMPDIR");
  const std::string temp_host = !options.temp_dir.empty()               ? options.temp_dir
                                : tmpdir != nullptr && tmpdir[0] == '/' ? tmpdir
                                                                        : "/tmp";
  const std::string temp_path = IncludeTrailingBackslash(HostToDrivePath(mapped, temp_host));
  std::string current = "C:\\";
  std::error_code error;
  const std::filesystem::path cwd = std::filesystem::current_path(error);
  if (!error) {
    const std::string drive_path = HostToDrivePath(mapped, cwd.string());
    if (!drive_path.empty()) current = drive_path;
  }
  return std::make_unique<posix::PosixFileSystem>(mapped, std::move(store), state_dir, temp_path,
                                                  current);
}

}  // namespace platform
