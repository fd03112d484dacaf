// The file-system services the engine and the desktop program rely on, as a
// Windows program sees them.
//
// Paths are Windows paths ("C:\Data\A.DB") whose bytes are in the ANSI code
// page of the settings (1250 by default); "\" and "/" both separate
// components. Each drive letter stands for a host folder (DriveMap); a drive
// that is not mapped does not exist, and ".." never climbs above a drive's
// root. A relative path is taken against CurrentDir(). Names are matched
// without regard to case when no exact match exists; a new file or directory
// gets the spelling it was given.
//
// Attribute bits (kFa*): read-only is the owner's write permission and is
// enforced here (deleting, renaming or writing a read-only file fails, also
// for root); hidden, system and archive read and write as on Windows.
//
// A directory's read-only bit is neither set nor reported, and volume labels
// are never reported.
//
// Implementations: posix/ (drives mapped to host folders); tests may wrap one
// in a forwarding double that fails chosen operations. The calls of one
// FileSystem may be made from one thread at a time.
#ifndef VASTOR_PLATFORM_FILE_SYSTEM_H_
#define VASTOR_PLATFORM_FILE_SYSTEM_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/status.h"
#include "platform/stream.h"
#include "platform/target_tree.h"

namespace platform {

enum FileAttribute : int {
  kFaReadOnly = 1,
  kFaHidden = 2,
  kFaSysFile = 4,
  kFaVolumeId = 8,
  kFaDirectory = 16,
  kFaArchive = 32,
  kFaAnyFile = 63,
  // Reported by a directory search for a symbolic link (Windows' reparse
  // point); the other bits then describe what the link points to. Never
  // keeps an entry out of a search, and never set.
  kFaSymLink = 0x400,
  // An entry that is neither a file nor a directory: a link that leads
  // nowhere (kFaSymLink with it), a device, a pipe or a socket. It cannot be
  // opened as a file, and a search reports it only when its mask has this
  // bit.
  kFaNotAFile = 0x800,
};

// One entry of a directory search.
struct SearchRec {
  std::string Name;   // the entry's name (ANSI), without its directory
  int Attr = 0;       // kFa* bits
  int32_t Time = -1;  // last-write time, FAT date-time in local time
  int64_t Size = 0;   // bytes; 0 for a directory
  // The name as the host spells it (UTF-8): the one way to tell the user of
  // a name that the code page cannot spell ('?' stands in Name for each
  // character it lacks).
  std::string HostName;
};

enum class OpenMode {
  kRead,    // read-only, sharing reading and writing with others, from the start
  kCreate,  // a new empty file, replacing an existing one, written from the start
  kWrite,   // an existing file for writing, without truncation, at its start
};

// A file locked for one program, held until this object goes or the
// program ends, however it ends: the system releases it then.
class FileLock {
 public:
  FileLock() = default;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  virtual ~FileLock() = default;
};

class FileSystem {
 public:
  FileSystem() = default;
  FileSystem(const FileSystem&) = delete;
  FileSystem& operator=(const FileSystem&) = delete;
  virtual ~FileSystem() = default;

  // True only for an existing file that is not a directory.
  virtual bool FileExists(const std::string& path) = 0;
  // True for an existing directory (a drive root included).
  virtual bool DirectoryExists(const std::string& path) = 0;
  // Last-write time of a file as a FAT date-time in local time; -1 when the
  // file does not exist, is a directory or has no representable time.
  virtual int32_t FileAge(const std::string& path) = 0;
  // The kFa* bits of a file or directory; -1 when they cannot be read.
  virtual int GetAttributes(const std::string& path) = 0;
  // Sets hidden, system, read-only and archive; the directory bit is ignored.
  virtual Status SetAttributes(const std::string& path, int attributes) = 0;

  // The entries of one directory that match the last part of pattern (a mask
  // with * and ?, matched without regard to case; "*.*" also matches a name
  // without a dot) and that the attribute mask admits: an entry is returned
  // unless it carries hidden, system, volume label or directory while the
  // mask lacks that bit; read-only and archive never keep an entry out.
  // "." and ".." are not returned. Entries come in the order of Windows'
  // usual file system: by name compared as upper-cased UTF-16 code units.
  // A missing directory gives an empty list.
  virtual std::vector<SearchRec> FindFiles(const std::string& pattern, int attribute_mask) = 0;

  // Opens a file stream; raises EFOpenError (kRead, kWrite) or EFCreateError
  // (kCreate) with the path, and the host's reason, when it cannot. kCreate and kWrite fail on a
  // read-only file.
  virtual std::unique_ptr<FileStream> Open(const std::string& path, OpenMode mode) = 0;

  // Deletes a file. A symbolic link is removed itself, whatever it points
  // to (a file, a directory, nothing); its target is never touched.
  virtual Status DeleteFile(const std::string& path) = 0;
  // Writes a file's bytes and its entry in its directory through to the
  // disk, so that a power cut afterwards loses neither: after a file was
  // written, and after it was renamed or replaced into its name.
  virtual Status FlushFile(const std::string& path) = 0;
  // Locks the file path, created empty when it is missing, for this holder
  // alone: a second lock on it, by this program or another, fails with
  // kErrorSharingViolation while lock is held. Other failures are the
  // host's (a directory where no file can be created).
  virtual Status LockFile(const std::string& path, std::unique_ptr<FileLock>& lock) = 0;
  // Fails when the new name exists or the file is read-only.
  virtual Status RenameFile(const std::string& from, const std::string& to) = 0;
  // Puts from in to's place in one step, replacing an existing to.
  virtual Status ReplaceFile(const std::string& from, const std::string& to) = 0;
  virtual Status CreateDir(const std::string& path) = 0;
  // Creates every missing directory of path; an empty path fails.
  virtual Status ForceDirectories(const std::string& path) = 0;
  // Removes an empty directory. Never through a symbolic link: a link to a
  // directory fails with kErrorDirectory and both stay as they are.
  virtual Status RemoveDir(const std::string& path) = 0;

  // The current directory, a drive path such as "C:\Data" (a root keeps its
  // backslash: "C:\").
  virtual std::string GetCurrentDir() = 0;
  virtual Status SetCurrentDir(const std::string& path) = 0;
  // An absolute drive path: relative paths are taken against the current
  // directory, "." and ".." are resolved (never above the root), separators
  // become "\". Letters keep their case.
  virtual std::string ExpandFileName(const std::string& path) = 0;

  // The temporary directory as a drive path ending in "\".
  virtual std::string TempPath() = 0;
  // Creates a new empty file in dir whose name begins with prefix and is not
  // predictable, and returns its full path; "" on failure.
  virtual std::string CreateTempFile(const std::string& dir, const std::string& prefix) = 0;
  // Creates such a file and opens it as kCreate would, in one step where the
  // host allows; path receives its full path. Null, with path empty, when no
  // file can be created; raises as Open does when the new file cannot be
  // opened (it is then removed again).
  virtual std::unique_ptr<FileStream> OpenTempFile(const std::string& dir,
                                                   const std::string& prefix, std::string& path);

  // The existing directory dir (links on its own path followed) as the tree
  // a restore writes below (target_tree.h); null when it is not one. Here:
  // a tree reached through this file system's path calls, whose folders are
  // refused when a directory search reports them as links.
  virtual std::unique_ptr<TargetTree> OpenTargetTree(const std::string& dir);
};

}  // namespace platform

#endif  // VASTOR_PLATFORM_FILE_SYSTEM_H_
