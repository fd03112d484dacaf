// The stamps that tell whether a file has changed since its archive
// attribute was cleared: for each file, by device and inode, a 64-bit digest
// of its device, inode, host path, size, modification time and change time.
// A rewrite whose modification time is put back still moves the change
// time, a copy is another inode and a rename another path, so each of them
// no longer matches its stamp.
//
// They live in the log "stamps.log" in the state folder, not in the file's
// own extended attributes: writing one of those moves the file's change
// time. The log is a header line "vastor-stamps 1 SEED" and then a line
// "KEY DIGEST" (16 hexadecimal digits each) per stamp, the latest line of a
// key winning. It is read once, into 16 bytes a stamp (and read on where
// another run has written to it since, when a file does not match); new
// stamps are appended under a lock, and the log is written anew once it
// holds many more lines than stamps. A line that is not whole (a crash while it was
// written) is passed over: its file then counts as changed.
#ifndef VASTOR_PLATFORM_POSIX_CHANGE_STAMPS_H_
#define VASTOR_PLATFORM_POSIX_CHANGE_STAMPS_H_

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::posix {

class ChangeStamps {
 public:
  explicit ChangeStamps(std::string state_dir);

  // True when the file at host_path, with status st, is as it was stamped.
  bool Matches(const std::string& host_path, const struct stat& st);
  // Stamps the file at host_path as its status st shows it; 0 or the errno
  // value of the failure.
  int Record(const std::string& host_path, const struct stat& st);
  // The log's host path, for telling of its failures.
  const std::string& LogPath() const { return log_path_; }

 private:
  struct Slot {
    uint64_t key = 0;
    uint64_t digest = 0;
  };

  uint64_t Key(const struct stat& st) const;
  uint64_t Digest(const std::string& host_path, const struct stat& st) const;
  void LoadOnce();
  // Reads the log open at fd into the table; false when it has no header of
  // this format (missing, empty or another).
  bool ReadLog(int fd);
  // Takes in the lines after those read so far.
  void ReadMore(int fd);
  // Takes in what other runs wrote to the log since it was read: the log
  // was replaced, or has grown.
  void Refresh();
  void Put(const Slot& slot);
  void MergePending();
  const Slot* Find(uint64_t key) const;
  // The log opened for writing and locked; -1 with errno set on failure.
  int OpenLocked() const;
  // Writes the table as a new log in the old one's place; 0 or an errno.
  int Rewrite();

  const std::string state_dir_;
  const std::string log_path_;
  bool loaded_ = false;
  bool log_valid_ = false;  // the log on disk has this format's header and seed_
  uint64_t seed_ = 0;
  std::vector<Slot> sorted_;   // by key, one slot a key
  std::vector<Slot> pending_;  // recorded since the last merge, in order
  size_t log_lines_ = 0;       // stamp lines in the log, superseded ones included
  // The log as last read: its identity, and where its lines read end.
  dev_t log_device_ = 0;
  ino_t log_inode_ = 0;
  off_t log_offset_ = 0;
};

}  // namespace platform::posix

#endif  // VASTOR_PLATFORM_POSIX_CHANGE_STAMPS_H_
