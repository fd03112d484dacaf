// The fallback attribute store: an append-only log of records keyed by host
// path, replayed into memory and compacted when it has grown well past the
// records it holds. Each record also carries the device and inode it was
// written for, so a record never applies to another file that later takes
// the same path.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#include "platform/posix/attribute_store.h"
#include "platform/posix/state_log_file.h"

namespace platform::posix {
namespace {

struct Entry {
  DosRecord record;
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t birth_sec = 0;  // 0 where the file system keeps no birth time
  int64_t birth_nsec = 0;
};

// The identity of the file at path: its inode alone may be reused by a file
// made after it was deleted, its inode with its birth time is not.
Entry Identify(const std::string& path, const struct stat& st) {
  Entry entry;
  entry.device = static_cast<uint64_t>(st.st_dev);
  entry.inode = static_cast<uint64_t>(st.st_ino);
  struct statx sx;
  if (statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME) != 0) {
    entry.birth_sec = sx.stx_btime.tv_sec;
    entry.birth_nsec = sx.stx_btime.tv_nsec;
  }
  return entry;
}

bool SameFile(const Entry& a, const Entry& b) {
  return a.device == b.device && a.inode == b.inode && a.birth_sec == b.birth_sec &&
         a.birth_nsec == b.birth_nsec;
}

std::string Escape(const std::string& path) {
  std::string out;
  for (const char c : path) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\t')
      out += "\\t";
    else if (c == '\n')
      out += "\\n";
    else
      out += c;
  }
  return out;
}

std::string Unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      const char next = text[++i];
      out += next == 't' ? '\t' : next == 'n' ? '\n' : next;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    const size_t tab = line.find('\t', start);
    fields.push_back(
        line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

std::string RecordLine(const std::string& path, const Entry& entry) {
  char numbers[160];
  std::snprintf(numbers, sizeof(numbers),
                "\t%" PRIu64 "\t%" PRIu64 "\t%" PRId64 ".%" PRId64 "\t%x\n", entry.device,
                entry.inode, entry.birth_sec, entry.birth_nsec, entry.record.attributes);
  return "S\t" + Escape(path) + numbers;
}

class StateFileStore final : public AttributeStore {
 public:
  explicit StateFileStore(std::string state_dir)
      : state_dir_(std::move(state_dir)), log_path_(state_dir_ + "/dosattrib.log") {}

  std::optional<DosRecord> Load(const std::string& host_path, const struct stat& st) override {
    Sync();
    const auto it = entries_.find(host_path);
    if (it == entries_.end() || !SameFile(it->second, Identify(host_path, st))) return std::nullopt;
    return it->second.record;
  }

  int Save(const std::string& host_path, const struct stat& st, const DosRecord& record) override {
    Entry entry = Identify(host_path, st);
    entry.record = record;
    if (const int error = Append(RecordLine(host_path, entry))) return error;
    Sync();
    if (lines_ > 4 * entries_.size() + 256) Compact();
    return 0;
  }

  void Moved(const std::string& from, const std::string& to) override {
    Sync();
    if (!HasEntriesAt(from)) return;
    if (Append("M\t" + Escape(from) + "\t" + Escape(to) + "\n") == 0) Sync();
  }

  void Removed(const std::string& host_path) override {
    Sync();
    if (entries_.count(host_path) == 0) return;
    if (Append("R\t" + Escape(host_path) + "\n") == 0) Sync();
  }

 private:
  bool HasEntriesAt(const std::string& path) const {
    const auto it = entries_.lower_bound(path);
    return it != entries_.end() &&
           (it->first == path || it->first.compare(0, path.size() + 1, path + "/") == 0);
  }

  // Applies a move to the path itself and everything below it.
  void ApplyMove(const std::string& from, const std::string& to) {
    std::vector<std::pair<std::string, Entry>> moved;
    for (auto it = entries_.lower_bound(from); it != entries_.end();) {
      if (it->first != from && it->first.compare(0, from.size() + 1, from + "/") != 0) break;
      moved.emplace_back(to + it->first.substr(from.size()), it->second);
      it = entries_.erase(it);
    }
    for (auto& [path, entry] : moved) entries_[path] = entry;
  }

  void ApplyLine(const std::string& line) {
    const std::vector<std::string> f = SplitTabs(line);
    // Older versions wrote four more fields, a stamp that the change time
    // was not part of: it is passed over, so such a file is taken again once.
    if (f[0] == "S" && (f.size() == 6 || f.size() == 10)) {
      Entry entry;
      entry.device = std::strtoull(f[2].c_str(), nullptr, 10);
      entry.inode = std::strtoull(f[3].c_str(), nullptr, 10);
      char* dot = nullptr;
      entry.birth_sec = std::strtoll(f[4].c_str(), &dot, 10);
      entry.birth_nsec = *dot == '.' ? std::strtoll(dot + 1, nullptr, 10) : 0;
      entry.record.attributes = static_cast<int>(std::strtol(f[5].c_str(), nullptr, 16));
      entries_[Unescape(f[1])] = entry;
    } else if (f[0] == "R" && f.size() == 2) {
      entries_.erase(Unescape(f[1]));
    } else if (f[0] == "M" && f.size() == 3) {
      ApplyMove(Unescape(f[1]), Unescape(f[2]));
    }
    ++lines_;
  }

  // Reads what this or another process appended since the last look, or
  // everything again when the log was replaced by a compaction.
  void Sync() {
    struct stat st;
    if (stat(log_path_.c_str(), &st) != 0) {
      entries_.clear();
      lines_ = 0;
      offset_ = 0;
      log_inode_ = 0;
      pending_.clear();
      return;
    }
    if (static_cast<uint64_t>(st.st_ino) != log_inode_ || st.st_size < offset_) {
      entries_.clear();
      lines_ = 0;
      offset_ = 0;
      pending_.clear();
      log_inode_ = static_cast<uint64_t>(st.st_ino);
    }
    if (st.st_size == offset_) return;
    const int fd = open(log_path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    char buffer[8192];
    ssize_t n;
    while ((n = pread(fd, buffer, sizeof(buffer), offset_)) > 0) {
      offset_ += n;
      pending_.append(buffer, static_cast<size_t>(n));
      size_t newline;
      while ((newline = pending_.find('\n')) != std::string::npos) {
        ApplyLine(pending_.substr(0, newline));
        pending_.erase(0, newline + 1);
      }
    }
    close(fd);
  }

  int OpenLocked() { return OpenLockedLog(state_dir_, log_path_); }

  // Appends a line; the next Sync applies it like any other.
  int Append(const std::string& line) {
    const int fd = OpenLocked();
    if (fd < 0) return errno;
    const int error = WriteAll(fd, line) ? 0 : errno;
    close(fd);
    return error;
  }

  void Compact() {
    const int lock = OpenLocked();
    if (lock < 0) return;
    Sync();
    const std::string temp = log_path_ + ".new";
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
      std::string text;
      for (const auto& [path, entry] : entries_) text += RecordLine(path, entry);
      const bool ok = WriteAll(fd, text) && fsync(fd) == 0;
      close(fd);
      if (!ok || rename(temp.c_str(), log_path_.c_str()) != 0) unlink(temp.c_str());
    }
    close(lock);
  }

  const std::string state_dir_;
  const std::string log_path_;
  std::map<std::string, Entry> entries_;
  size_t lines_ = 0;
  off_t offset_ = 0;
  uint64_t log_inode_ = 0;
  std::string pending_;
};

}  // namespace

std::unique_ptr<AttributeStore> NewStateFileStore(std::string state_dir) {
  return std::make_unique<StateFileStore>(std::move(state_dir));
}

}  // namespace platform::posix
