#include "platform/posix/target_tree_posix.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <functional>
#include <random>
#include <unordered_map>
#include <vector>

#include "platform/code_page.h"
#include "platform/drive_path.h"
#include "platform/errors.h"
#include "platform/name_hash.h"
#include "platform/name_order.h"
#include "platform/paths.h"
#include "platform/posix/errno_status.h"
#include "platform/posix/file_stream_posix.h"
#include "platform/posix/hash_multiset.h"

namespace platform::posix {
namespace {

// Folders held open at once: a deeper or wider tree is walked again from
// its top after that many, so that no restore runs out of descriptors.
constexpr size_t kHeldFolders = 64;
constexpr char kTempSuffix[] = ".TMP";
constexpr char kTempLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr int kTempTries = 100;

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

int OpenFolder(int parent, const std::string& name) {
  return openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Changes the permissions of name in folder, a link never followed: in
// one call where the kernel has fchmodat2, else as the C library can
// (which takes four).
int ChangeMode(int folder, const std::string& name, mode_t mode) {
#ifdef __linux__
  constexpr long kFchmodat2 = 452;
  if (syscall(kFchmodat2, folder, name.c_str(), mode, AT_SYMLINK_NOFOLLOW) == 0) return 0;
  if (errno != ENOSYS) return -1;
#endif
  return fchmodat(folder, name.c_str(), mode, AT_SYMLINK_NOFOLLOW);
}

std::string Under(const std::string& folder, const std::string& name) {
  return (folder.ends_with('\\') ? folder : folder + "\\") + name;
}

bool SameTime(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

Status Error(int code, const std::string& context, const std::string& what) {
  return Status::Error(code, context + ": " + what);
}

class PosixTargetTree final : public TargetTree {
 public:
  PosixTargetTree(const TreeHost& host, int root_fd, const std::string& root, std::string root_host)
      : host_(host), seed_(FreshHashSeed()), rng_(std::random_device{}()) {
    SplitDrivePath(root, &root_split_);
    root_.fd = root_fd;
    root_.drive = JoinDrivePath(root_split_);
    root_.host = std::move(root_host);
  }

  ~PosixTargetTree() override {
    Release();
    close(root_.fd);
  }

  Status ForceDirectories(const std::string& dir) override {
    std::vector<std::string> rel;
    if (Status below = Below(dir, rel); !below.ok()) return below;
    Status status;
    return Enter(rel, rel.size(), true, dir, status) != nullptr ? Status::Ok() : status;
  }

  std::string LinkOnTheWayTo(const std::string& path) override {
    std::vector<std::string> rel;
    Status status;
    if (!Below(path, rel).ok() || rel.empty()) return "";
    if (Enter(rel, rel.size() - 1, false, path, status) != nullptr) return "";
    return status.code() == kErrorStoppedOnLink ? LinkNamedBy(status) : std::string();
  }

  int GetAttributes(const std::string& path) override {
    std::vector<std::string> rel;
    Status status;
    if (!Below(path, rel).ok() || rel.empty()) return -1;
    Folder* folder = Enter(rel, rel.size() - 1, false, path, status);
    if (folder == nullptr) return -1;
    struct stat st;
    if (Find(*folder, rel.back(), st).empty()) return -1;
    if (S_ISLNK(st.st_mode)) return kFaSymLink;
    if (S_ISDIR(st.st_mode)) return kFaDirectory;
    if (!S_ISREG(st.st_mode)) return kFaNotAFile;
    return (st.st_mode & S_IWUSR) == 0 ? kFaReadOnly : 0;
  }

  std::unique_ptr<FileStream> OpenTempFile(const std::string& dir, const std::string& prefix,
                                           std::string& path) override {
    path.clear();
    std::vector<std::string> rel;
    const std::optional<std::string> utf8_prefix = CodePage::Current().ToUtf8Exact(prefix);
    if (!Below(dir, rel).ok() || !utf8_prefix || (!prefix.empty() && !IsValidName(prefix))) {
      return nullptr;
    }
    // A folder held open that was removed meanwhile takes no new file: it
    // is walked to once more, and made again as the restore made it before.
    for (int walk = 0; walk < 2; ++walk) {
      Status status;
      Folder* folder = Enter(rel, rel.size(), walk > 0, dir, status);
      if (folder == nullptr) return nullptr;
      for (int i = 0; i < kTempTries; ++i) {
        const std::string letters = RandomLetters();
        const std::string name = *utf8_prefix + letters + kTempSuffix;
        const int fd = openat(folder->fd, name.c_str(),
                              O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
          Changed(*folder, name, Change::kAdded);
          host_.store.MadeFresh(HostOf(*folder, name));
          path = Under(host_.fs.ExpandFileName(dir), prefix + letters + kTempSuffix);
          return NewPosixFileStream(fd, path, false);
        }
        if (errno != EEXIST) break;
      }
      if (errno != ENOENT) return nullptr;
      Release();
    }
    return nullptr;
  }

  Status ReplaceFile(const std::string& from, const std::string& to) override {
    std::vector<std::string> from_rel;
    std::vector<std::string> to_rel;
    if (Status below = Below(from, from_rel); !below.ok()) return below;
    if (Status below = Below(to, to_rel); !below.ok()) return below;
    if (from_rel.empty() || to_rel.empty() ||
        Key(from_rel, from_rel.size() - 1) != Key(to_rel, to_rel.size() - 1)) {
      return Error(kErrorNotSameDevice, to, "not in the folder of " + from);
    }
    Status status;
    Folder* folder = Enter(from_rel, from_rel.size() - 1, false, from, status);
    if (folder == nullptr) return status;
    struct stat source;
    const std::string source_name = Find(*folder, from_rel.back(), source);
    if (source_name.empty()) return Error(kErrorFileNotFound, from, "not found");
    if (!S_ISREG(source.st_mode) || (source.st_mode & S_IWUSR) == 0) {
      return Error(kErrorAccessDenied, from, "access denied");
    }
    struct stat target;
    std::string target_name = Find(*folder, to_rel.back(), target);
    const bool exists = !target_name.empty();
    if (exists && !S_ISLNK(target.st_mode) &&
        (!S_ISREG(target.st_mode) || (target.st_mode & S_IWUSR) == 0)) {
      return Error(kErrorAccessDenied, to, "access denied");
    }
    if (!exists) {
      const std::optional<std::string> utf8 = CodePage::Current().ToUtf8Exact(to_rel.back());
      if (!utf8 || !IsValidName(to_rel.back())) return Error(kErrorInvalidName, to, "invalid name");
      target_name = *utf8;
    }
    // A temporary file is private to its creator; in the target's place it
    // takes the replaced file's permissions, or those of a new file.
    const mode_t mode =
        exists && S_ISREG(target.st_mode) ? target.st_mode & 07777 : host_.new_file_mode;
    if ((source.st_mode & 07777) != mode) (void)ChangeMode(folder->fd, source_name, mode);
    if (renameat(folder->fd, source_name.c_str(), folder->fd, target_name.c_str()) != 0) {
      return ErrnoToStatus(from, errno);
    }
    Changed(*folder, source_name, Change::kRemoved);
    Changed(*folder, target_name, exists ? Change::kReplaced : Change::kAdded);
    host_.store.Moved(HostOf(*folder, source_name), HostOf(*folder, target_name));
    return Status::Ok();
  }

  Status DeleteFile(const std::string& path) override {
    std::vector<std::string> rel;
    if (Status below = Below(path, rel); !below.ok()) return below;
    if (rel.empty()) return Error(kErrorAccessDenied, path, "access denied");
    Status status;
    Folder* folder = Enter(rel, rel.size() - 1, false, path, status);
    if (folder == nullptr) return status;
    struct stat st;
    const std::string name = Find(*folder, rel.back(), st);
    if (name.empty()) return Error(kErrorFileNotFound, path, "not found");
    if (!S_ISLNK(st.st_mode) && (!S_ISREG(st.st_mode) || (st.st_mode & S_IWUSR) == 0)) {
      return Error(kErrorAccessDenied, path, "access denied");
    }
    if (unlinkat(folder->fd, name.c_str(), 0) != 0) return ErrnoToStatus(path, errno);
    Changed(*folder, name, Change::kRemoved);
    host_.store.Removed(HostOf(*folder, name));
    return Status::Ok();
  }

 private:
  struct Folder {
    int fd = -1;
    std::string drive;  // its drive path, for messages
    std::string host;   // its host path as walked, for what is kept by path
    // The hashes of its upper-case names, read when a name was first looked
    // up without regard to case, while the folder was last changed at
    // changed: a name whose hash is not there has no other spelling in it.
    bool listed = false;
    struct timespec changed {};
    // The tree changed the folder since: its hashes were kept up to date,
    // and the next look at the folder takes its state as the one they hold.
    bool restamp = false;
    HashMultiset names;
  };

  // How the tree itself changed a name in a folder.
  enum class Change {
    kAdded,
    kRemoved,
    kReplaced,  // another file took its place: the name stays
  };

  // The parts of path below the root; fails when it is not below it.
  Status Below(const std::string& path, std::vector<std::string>& rel) const {
    DrivePath split;
    const CodePage& cp = CodePage::Current();
    if (SplitDrivePath(host_.fs.ExpandFileName(path), &split) && split.drive == root_split_.drive &&
        split.parts.size() >= root_split_.parts.size()) {
      bool below = true;
      for (size_t i = 0; below && i < root_split_.parts.size(); ++i) {
        below = cp.SameText(split.parts[i], root_split_.parts[i]);
      }
      if (below) {
        rel.assign(split.parts.begin() + static_cast<std::ptrdiff_t>(root_split_.parts.size()),
                   split.parts.end());
        return Status::Ok();
      }
    }
    return Error(kErrorInvalidParameter, path, "not below the target directory");
  }

  static std::string HostOf(const Folder& folder, const std::string& name) {
    return (folder.host == "/" ? "" : folder.host) + "/" + name;
  }

  static std::string Key(const std::vector<std::string>& rel, size_t count) {
    std::string key;
    for (size_t i = 0; i < count; ++i) {
      if (i > 0) key += '\\';
      key += rel[i];
    }
    return CodePage::Current().UpperCase(key);
  }

  // The folder of the first count parts of rel, walked to from the deepest
  // one held; with create, missing folders are made. Null, with status
  // saying why (context naming the path asked for), when it cannot be
  // entered.
  Folder* Enter(const std::vector<std::string>& rel, size_t count, bool create,
                const std::string& context, Status& status) {
    if (folders_.size() >= kHeldFolders) Release();
    Folder* folder = &root_;
    size_t known = 0;
    for (size_t i = count; i > 0; --i) {
      const auto it = folders_.find(Key(rel, i));
      if (it != folders_.end()) {
        folder = it->second.get();
        known = i;
        break;
      }
    }
    for (size_t i = known; i < count; ++i) {
      std::unique_ptr<Folder> child = Child(*folder, rel[i], create, context, status);
      if (!child) return nullptr;
      folder = child.get();
      folders_.emplace(Key(rel, i + 1), std::move(child));
    }
    return folder;
  }

  // The folder part of parent, opened (and made, with create); null when
  // it cannot be.
  std::unique_ptr<Folder> Child(Folder& parent, const std::string& part, bool create,
                                const std::string& context, Status& status) {
    std::string drive = Under(parent.drive, part);
    const std::optional<std::string> utf8 = CodePage::Current().ToUtf8Exact(part);
    if (!utf8 || !IsValidName(part)) {
      status = Error(kErrorInvalidName, context, "invalid name");
      return nullptr;
    }
    std::string name = *utf8;
    int fd = OpenFolder(parent.fd, name);
    if (fd < 0 && errno == ENOENT) {
      struct stat st;
      const std::string spelled = Find(parent, part, st);
      if (!spelled.empty()) {
        name = spelled;
        fd = OpenFolder(parent.fd, name);
      } else if (create) {
        if (mkdirat(parent.fd, name.c_str(), 0777) == 0) {
          Changed(parent, name, Change::kAdded);
        } else if (errno != EEXIST) {
          status = ErrnoToStatus(context, errno);
          return nullptr;
        }
        fd = OpenFolder(parent.fd, name);
      } else {
        errno = ENOENT;
      }
    }
    const int error = errno;
    if (name != *utf8) {
      // Named as the disk spells it.
      const std::optional<std::string> ansi = CodePage::Current().FromUtf8(name);
      if (ansi) drive = Under(parent.drive, *ansi);
    }
    if (fd < 0) {
      status = WhyNotEntered(parent, name, drive, context, error);
      return nullptr;
    }
    auto folder = std::make_unique<Folder>();
    folder->fd = fd;
    folder->drive = drive;
    folder->host = HostOf(parent, name);
    return folder;
  }

  static Status WhyNotEntered(const Folder& parent, const std::string& name,
                              const std::string& drive, const std::string& context, int error) {
    struct stat st;
    if ((error == ELOOP || error == ENOTDIR || error == EEXIST) &&
        fstatat(parent.fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
      if (S_ISLNK(st.st_mode)) return LinkOnTheWay(drive);
      if (!S_ISDIR(st.st_mode))
        return Error(kErrorAlreadyExists, context, "a file stands in the way");
    }
    if (error == ENOENT) return Error(kErrorPathNotFound, context, "path not found");
    return ErrnoToStatus(context, error);
  }

  // The host name of part (ANSI) in folder, its exact spelling first, else
  // another spelling of it; st receives its status, a link not followed.
  // Empty when there is none.
  std::string Find(Folder& folder, const std::string& part, struct stat& st) {
    const CodePage& cp = CodePage::Current();
    const std::optional<std::string> exact = cp.ToUtf8Exact(part);
    if (!exact) return "";
    if (fstatat(folder.fd, exact->c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return *exact;
    if (!List(folder)) return "";
    const std::string key = cp.UpperCase(part);
    if (!folder.names.Contains(NameHash(key, seed_))) return "";
    // Some name has the hash: the folder tells which spellings are the
    // part's, if any (a hash met by chance leaves none).
    std::string best;
    const bool read = ReadNames(folder, [&](const std::string& name, const std::string& upper) {
      if (upper == key && (best.empty() || NameOrderLess(name, best))) best = name;
    });
    if (!read) return "";
    if (!best.empty() && fstatat(folder.fd, best.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return "";
    return best;
  }

  // Reads the names of folder unless they are kept from a read since its
  // last change other than the tree's own; false when it cannot be read.
  bool List(Folder& folder) {
    struct stat st;
    if (fstat(folder.fd, &st) != 0) return false;
    if (folder.listed && (folder.restamp || SameTime(folder.changed, st.st_ctim))) {
      folder.changed = st.st_ctim;
      folder.restamp = false;
      return true;
    }
    folder.names.Clear();
    const bool read = ReadNames(folder, [&](const std::string&, const std::string& upper) {
      folder.names.Add(NameHash(upper, seed_));
    });
    if (!read) {
      folder.listed = false;
      return false;
    }
    folder.listed = true;
    folder.changed = st.st_ctim;
    folder.restamp = false;
    return true;
  }

  // Calls take(name, upper-case name) for each name in folder that the code
  // page can spell; false when the folder cannot be read.
  static bool ReadNames(const Folder& folder,
                        const std::function<void(const std::string&, const std::string&)>& take) {
    // A descriptor of its own: reading moves the position in the folder.
    const int fd = openat(folder.fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    std::unique_ptr<DIR, DirCloser> dir(fdopendir(fd));
    if (!dir) {
      close(fd);
      return false;
    }
    const CodePage& cp = CodePage::Current();
    errno = 0;
    while (const dirent* entry = readdir(dir.get())) {
      const std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      if (const std::optional<std::string> ansi = cp.FromUtf8(name))
        take(name, cp.UpperCase(*ansi));
      errno = 0;
    }
    return errno == 0;
  }

  // The tree itself changed name in folder: its kept hashes and the file
  // system's names follow.
  void Changed(Folder& folder, const std::string& name, Change change) {
    host_.map.Changed(HostOf(folder, name), change != Change::kRemoved);
    if (!folder.listed) return;
    const CodePage& cp = CodePage::Current();
    const std::optional<std::string> ansi = cp.FromUtf8(name);
    if (!ansi) {
      folder.listed = false;
      return;
    }
    // A name that is gone takes its count away, or every temporary name of a
    // restored file would stay kept to the end of the run.
    const uint64_t hash = NameHash(cp.UpperCase(*ansi), seed_);
    if (change == Change::kAdded) folder.names.Add(hash);
    if (change == Change::kRemoved) folder.names.Remove(hash);
    folder.restamp = true;
  }

  std::string RandomLetters() {
    std::uniform_int_distribution<size_t> pick(0, sizeof(kTempLetters) - 2);
    std::string letters(6, ' ');
    for (char& c : letters) c = kTempLetters[pick(rng_)];
    return letters;
  }

  // Closes every folder held but the root.
  void Release() {
    for (auto& [key, folder] : folders_) close(folder->fd);
    folders_.clear();
  }

  const TreeHost host_;
  const uint64_t seed_;  // of the names' hashes
  DrivePath root_split_;
  Folder root_;
  std::unordered_map<std::string, std::unique_ptr<Folder>> folders_;
  std::mt19937_64 rng_;
};

}  // namespace

std::unique_ptr<TargetTree> NewPosixTargetTree(const TreeHost& host, int root_fd,
                                               const std::string& root, std::string root_host) {
  return std::make_unique<PosixTargetTree>(host, root_fd, root, std::move(root_host));
}

}  // namespace platform::posix
