#include "platform/posix/change_stamps.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "platform/name_hash.h"
#include "platform/posix/state_log_file.h"

namespace platform::posix {
namespace {

constexpr char kHeaderPrefix[] = "vastor-stamps 1 ";
constexpr size_t kHeaderLength = sizeof(kHeaderPrefix) - 1 + 16;  // without its newline
constexpr size_t kLineLength = 16 + 1 + 16;                       // without its newline
// Stamps recorded in a run are merged into the sorted table in batches.
constexpr size_t kPendingLimit = 256;

bool ParseHex16(const char* text, uint64_t* value) {
  uint64_t result = 0;
  for (int i = 0; i < 16; ++i) {
    const char c = text[i];
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (digit < 0) return false;
    result = result << 4 | static_cast<uint64_t>(digit);
  }
  *value = result;
  return true;
}

bool ParseHeader(std::string_view line, uint64_t* seed) {
  return line.size() == kHeaderLength &&
         line.substr(0, sizeof(kHeaderPrefix) - 1) == kHeaderPrefix &&
         ParseHex16(line.data() + sizeof(kHeaderPrefix) - 1, seed);
}

std::string HeaderLine(uint64_t seed) {
  char line[kHeaderLength + 2];
  std::snprintf(line, sizeof(line), "%s%016" PRIx64 "\n", kHeaderPrefix, seed);
  return line;
}

std::string StampLine(uint64_t key, uint64_t digest) {
  char line[kLineLength + 2];
  std::snprintf(line, sizeof(line), "%016" PRIx64 " %016" PRIx64 "\n", key, digest);
  return line;
}

void AppendWord(std::string& bytes, uint64_t word) {
  bytes.append(reinterpret_cast<const char*>(&word), sizeof(word));
}

constexpr auto kByKey = [](const auto& a, const auto& b) { return a.key < b.key; };

// Sorts slots by key and keeps the last of each key (the latest written).
template <typename Slots>
void SortKeepingLatest(Slots& slots) {
  std::stable_sort(slots.begin(), slots.end(), kByKey);
  size_t kept = 0;
  for (size_t i = 0; i < slots.size(); ++i) {
    if (i + 1 < slots.size() && slots[i + 1].key == slots[i].key) continue;
    slots[kept++] = slots[i];
  }
  slots.resize(kept);
}

}  // namespace

ChangeStamps::ChangeStamps(std::string state_dir)
    : state_dir_(std::move(state_dir)), log_path_(state_dir_ + "/stamps.log") {}

uint64_t ChangeStamps::Key(const struct stat& st) const {
  std::string bytes;
  AppendWord(bytes, static_cast<uint64_t>(st.st_dev));
  AppendWord(bytes, static_cast<uint64_t>(st.st_ino));
  return NameHash(bytes, seed_);
}

uint64_t ChangeStamps::Digest(const std::string& host_path, const struct stat& st) const {
  std::string bytes;
  for (const int64_t word :
       {static_cast<int64_t>(st.st_dev), static_cast<int64_t>(st.st_ino),
        static_cast<int64_t>(st.st_size), static_cast<int64_t>(st.st_mtim.tv_sec),
        static_cast<int64_t>(st.st_mtim.tv_nsec), static_cast<int64_t>(st.st_ctim.tv_sec),
        static_cast<int64_t>(st.st_ctim.tv_nsec)}) {
    AppendWord(bytes, static_cast<uint64_t>(word));
  }
  bytes += host_path;
  // Another seed than the key's, so that digest and key are not one value.
  return NameHash(bytes, ~seed_);
}

bool ChangeStamps::Matches(const std::string& host_path, const struct stat& st) {
  LoadOnce();
  const auto matches = [&] {
    const Slot* slot = Find(Key(st));
    return slot != nullptr && slot->digest == Digest(host_path, st);
  };
  // An unchanged file costs no call to the host; another one a look at
  // whether another run has stamped it since the log was read.
  if (matches()) return true;
  Refresh();
  return matches();
}

int ChangeStamps::Record(const std::string& host_path, const struct stat& st) {
  LoadOnce();
  const int fd = OpenLockedLog(state_dir_, log_path_);
  if (fd < 0) return errno;
  // Another run may have started the log anew, with another seed, since it
  // was read: its stamps are then taken in first.
  char head[kHeaderLength + 1];
  const ssize_t n = pread(fd, head, sizeof(head), 0);
  uint64_t seed = 0;
  const bool valid = n == static_cast<ssize_t>(sizeof(head)) && head[kHeaderLength] == '\n' &&
                     ParseHeader(std::string_view(head, kHeaderLength), &seed);
  if (!valid) {
    log_valid_ = false;
  } else if (!log_valid_ || seed != seed_) {
    log_valid_ = ReadLog(fd);
  }
  const Slot slot{Key(st), Digest(host_path, st)};
  Put(slot);
  int error = 0;
  if (!log_valid_) {
    // No log, an empty one or one of another format: a new log of this one.
    error = Rewrite();
  } else {
    // A line cut short by a crash is ended first, so that it takes no
    // whole line along with it.
    struct stat log;
    char last = '\n';
    if (fstat(fd, &log) != 0 || pread(fd, &last, 1, log.st_size - 1) != 1) error = errno;
    const std::string line = (last == '\n' ? "" : "\n") + StampLine(slot.key, slot.digest);
    if (error == 0 && !WriteAll(fd, line)) error = errno;
    ++log_lines_;
    if (error == 0 && log_lines_ > 4 * (sorted_.size() + pending_.size()) + 1024) {
      // What other runs appended is kept: the table is read again first.
      if (ReadLog(fd)) error = Rewrite();
    }
  }
  close(fd);
  return error;
}

void ChangeStamps::LoadOnce() {
  if (loaded_) return;
  loaded_ = true;
  const int fd = open(log_path_.c_str(), O_RDONLY | O_CLOEXEC);
  // A log that cannot be read holds no stamps: every file counts as changed.
  if (fd >= 0) {
    log_valid_ = ReadLog(fd);
    close(fd);
  }
  if (!log_valid_) seed_ = FreshHashSeed();
}

bool ChangeStamps::ReadLog(int fd) {
  sorted_.clear();
  pending_.clear();
  log_lines_ = 0;
  log_offset_ = 0;
  struct stat st;
  if (fstat(fd, &st) != 0) return false;
  log_device_ = st.st_dev;
  log_inode_ = st.st_ino;
  char head[kHeaderLength + 1];
  if (pread(fd, head, sizeof(head), 0) != static_cast<ssize_t>(sizeof(head)) ||
      head[kHeaderLength] != '\n' || !ParseHeader(std::string_view(head, kHeaderLength), &seed_)) {
    return false;
  }
  log_offset_ = sizeof(head);
  // 16 bytes a line, taken at once: a compacted log has a line a file.
  std::vector<Slot>().swap(pending_);
  pending_.reserve(static_cast<size_t>(st.st_size) / (kLineLength + 1) + 1);
  ReadMore(fd);
  return true;
}

void ChangeStamps::ReadMore(int fd) {
  std::string line;
  char buffer[65536];
  off_t offset = log_offset_;
  ssize_t n;
  while ((n = pread(fd, buffer, sizeof(buffer), offset)) > 0) {
    for (ssize_t i = 0; i < n; ++i) {
      if (buffer[i] != '\n') {
        // A longer line is no line of this format; it is not kept whole.
        if (line.size() <= kLineLength) line += buffer[i];
        continue;
      }
      Slot slot;
      if (line.size() == kLineLength && line[16] == ' ' && ParseHex16(line.data(), &slot.key) &&
          ParseHex16(line.data() + 17, &slot.digest)) {
        pending_.push_back(slot);
        ++log_lines_;
      }
      line.clear();
      log_offset_ = offset + i + 1;
    }
    offset += n;
  }
  // What follows the last newline is a line cut short, or one being
  // written: it is read, if ever, once it is whole.
  MergePending();
}

void ChangeStamps::Refresh() {
  struct stat st;
  if (stat(log_path_.c_str(), &st) != 0) return;
  const bool replaced = st.st_dev != log_device_ || st.st_ino != log_inode_;
  if (!replaced && st.st_size <= log_offset_) return;
  const int fd = open(log_path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  if (replaced) {
    log_valid_ = ReadLog(fd);
  } else {
    ReadMore(fd);
  }
  close(fd);
}

void ChangeStamps::Put(const Slot& slot) {
  pending_.push_back(slot);
  if (pending_.size() >= kPendingLimit) MergePending();
}

void ChangeStamps::MergePending() {
  SortKeepingLatest(pending_);
  if (sorted_.empty()) {
    sorted_.swap(pending_);
    return;
  }
  std::vector<Slot> added;
  for (const Slot& slot : pending_) {
    const auto it = std::lower_bound(sorted_.begin(), sorted_.end(), slot, kByKey);
    if (it != sorted_.end() && it->key == slot.key)
      it->digest = slot.digest;
    else
      added.push_back(slot);
  }
  const size_t old_size = sorted_.size();
  sorted_.insert(sorted_.end(), added.begin(), added.end());
  std::inplace_merge(sorted_.begin(), sorted_.begin() + static_cast<ptrdiff_t>(old_size),
                     sorted_.end(), kByKey);
  pending_.clear();
}

const ChangeStamps::Slot* ChangeStamps::Find(uint64_t key) const {
  for (auto it = pending_.rbegin(); it != pending_.rend(); ++it) {
    if (it->key == key) return &*it;
  }
  const auto it = std::lower_bound(sorted_.begin(), sorted_.end(), Slot{key, 0}, kByKey);
  return it != sorted_.end() && it->key == key ? &*it : nullptr;
}

int ChangeStamps::Rewrite() {
  MergePending();
  const std::string temp = log_path_ + ".new";
  const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  std::string text = HeaderLine(seed_);
  bool ok = true;
  for (const Slot& slot : sorted_) {
    text += StampLine(slot.key, slot.digest);
    if (text.size() >= 65536) {
      ok = ok && WriteAll(fd, text);
      text.clear();
    }
  }
  struct stat written;
  ok = ok && WriteAll(fd, text) && fsync(fd) == 0 && fstat(fd, &written) == 0;
  int error = ok ? 0 : errno;
  close(fd);
  if (error == 0 && rename(temp.c_str(), log_path_.c_str()) != 0) error = errno;
  if (error != 0) {
    unlink(temp.c_str());
    return error;
  }
  log_valid_ = true;
  log_lines_ = sorted_.size();
  log_device_ = written.st_dev;
  log_inode_ = written.st_ino;
  log_offset_ = written.st_size;
  return 0;
}

}  // namespace platform::posix
