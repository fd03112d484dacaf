/*
 * Injects failures set up beforehand through the Fail and Limit methods, and passes everything
 * else to the base file system. Open decides whether the opening itself fails, then wraps the
 * base's stream with the limits in force at that moment, so limits set later do not reach streams
 * already open. Path rules are compared in the form Key gives, deletions by bare file name. The
 * write budget is the one piece of state that streams share with each other.
 */
#include "platform/testing/scripted_fault_file_system.h"

#include <algorithm>
#include <mutex>

#include "platform/code_page.h"
#include "platform/errors.h"
#include "platform/paths.h"

namespace platform::testing {

// Locked, since the streams that share it may write on other threads than
// the one that opened them.
class ScriptedFaultFileSystem::WriteBudget {
 public:
  explicit WriteBudget(int64_t bytes) : left_(bytes) {}

  // Writes as much of count as the budget allows through write, which
  // returns what it took, and charges that.
  template <typename WriteFunction>
  int64_t Spend(int64_t count, WriteFunction write) {
    // Held across the write itself, so two streams cannot both spend the same remaining bytes.
    // With 100 left, two writes of 60 take 60 and then 40.
    const std::lock_guard lock(mutex_);
    const int64_t taken = write(std::min(count, left_));
    left_ -= taken;
    return taken;
  }

 private:
  std::mutex mutex_;
  int64_t left_;
};

namespace {

// Cuts a stream's reads at a limit and its writes at a limit of its own and
// at a budget shared with other streams; a negative limit or no budget
// leaves that side alone.
class ScriptedFaultStream final : public ForwardingFileStream {
 public:
  ScriptedFaultStream(std::unique_ptr<FileStream> base, int64_t read_limit, int64_t write_limit,
                      std::shared_ptr<ScriptedFaultFileSystem::WriteBudget> budget)
      : ForwardingFileStream(std::move(base)),
        read_left_(read_limit),
        write_left_(write_limit),
        budget_(std::move(budget)) {}

  int64_t Read(void* buffer, int64_t count) override {
    const int64_t asked = count;
    if (read_left_ >= 0) count = std::min(count, read_left_);
    const int64_t read = count > 0 ? ForwardingFileStream::Read(buffer, count) : 0;
    if (read_left_ >= 0) read_left_ -= read;
    // A read cut short by the limit still counts as good; the next one, which gets nothing, is the
    // failure. With a limit of 10, reads of 8 deliver 8, 2 and then 0 with the reason set. Asking
    // for 0 bytes sets none.
    failure_ = asked > 0 && count <= 0 ? kReadFailure : "";
    return read;
  }

  int64_t Write(const void* buffer, int64_t count) override {
    if (write_left_ >= 0) count = std::min(count, write_left_);
    const auto write = [&](int64_t allowed) -> int64_t {
      return allowed > 0 ? ForwardingFileStream::Write(buffer, allowed) : 0;
    };
    // Taken after the stream's own limit has cut count, so reaching that limit gives a short count
    // with no injected reason, while running out of the shared budget gives one. With 50 left for
    // the stream and 30 in the budget, a write of 80 takes 30 and reports a full disk.
    const int64_t asked = count;
    const int64_t written = budget_ ? budget_->Spend(count, write) : write(count);
    if (write_left_ >= 0) write_left_ -= written;
    failure_ = written < asked ? kWriteFailure : "";
    return written;
  }

  // Each Read and Write sets failure_ anew, so an injected reason lasts only until the next of
  // them; without one the base's own reason shows.
  std::string FailureReason() const override {
    return failure_.empty() ? ForwardingFileStream::FailureReason() : failure_;
  }

 private:
  // The host's words for the failures that are injected.
  static constexpr char kReadFailure[] = "Input/output error (injected)";
  static constexpr char kWriteFailure[] = "No space left on device (injected)";

  std::string failure_;
  int64_t read_left_;
  int64_t write_left_;
  const std::shared_ptr<ScriptedFaultFileSystem::WriteBudget> budget_;
};

constexpr char kOpenFailure[] = "Permission denied (injected)";

Status Denied(const std::string& path) {
  return Status::Error(kErrorAccessDenied, path + ": access denied (injected)");
}

}  // namespace

ScriptedFaultFileSystem::ScriptedFaultFileSystem(FileSystem& base) : ForwardingFileSystem(base) {}

ScriptedFaultFileSystem::~ScriptedFaultFileSystem() = default;

// Openings are counted from the construction of this file system, not from this call, so earlier
// ones count towards nth. A second call for the same path replaces the first.
void ScriptedFaultFileSystem::FailOpen(const std::string& path, int nth) {
  fail_open_from_[Key(path)] = nth;
}

void ScriptedFaultFileSystem::FailCreate(const std::string& prefix) {
  fail_create_.push_back(Key(prefix));
}

void ScriptedFaultFileSystem::FailDelete(const std::string& name) {
  undeletable_.insert(CodePage::Current().UpperCase(name));
}

void ScriptedFaultFileSystem::FailReplace() { fail_replace_ = true; }

void ScriptedFaultFileSystem::FailReadsAfter(const std::string& path, int64_t bytes) {
  read_limits_[Key(path)] = bytes;
}

// Streams opened earlier keep the budget they were given; only later ones share this new one.
void ScriptedFaultFileSystem::LimitWritesTogether(int64_t bytes) {
  write_budget_ = std::make_shared<WriteBudget>(bytes);
}

void ScriptedFaultFileSystem::LimitWritesPerFile(int64_t bytes) { per_file_write_limit_ = bytes; }

std::string ScriptedFaultFileSystem::Key(const std::string& path) {
  return CodePage::Current().UpperCase(base().ExpandFileName(path));
}

// key must already come from Key, as the stored prefixes do, or the comparison would miss on case
// or spelling.
bool ScriptedFaultFileSystem::CreationFails(const std::string& key) {
  return std::any_of(fail_create_.begin(), fail_create_.end(),
                     [&key](const std::string& prefix) { return key.starts_with(prefix); });
}

std::unique_ptr<FileStream> ScriptedFaultFileSystem::Open(const std::string& path, OpenMode mode) {
  const std::string key = Key(path);
  // Counted before the checks, so failed attempts count as well: with nth 2, the first opening
  // succeeds and the second and all later ones throw.
  const int opening = ++openings_[key];
  const auto fail = fail_open_from_.find(key);
  const bool writing = mode != OpenMode::kRead;
  if ((fail != fail_open_from_.end() && opening >= fail->second) ||
      (writing && CreationFails(key))) {
    if (mode == OpenMode::kCreate) throw EFCreateError(path, kOpenFailure);
    throw EFOpenError(path, kOpenFailure);
  }
  const auto limit = read_limits_.find(key);
  // Each opening starts with the full read limit, even on a file read before; -1 and a null budget
  // mean no limit, so a stream opened for reading has no write limits.
  return std::make_unique<ScriptedFaultStream>(
      ForwardingFileSystem::Open(path, mode), limit != read_limits_.end() ? limit->second : -1,
      writing ? per_file_write_limit_ : -1, writing ? write_budget_ : nullptr);
}

Status ScriptedFaultFileSystem::DeleteFile(const std::string& path) {
  if (undeletable_.contains(CodePage::Current().UpperCase(ExtractFileName(path))))
    return Denied(path);
  return ForwardingFileSystem::DeleteFile(path);
}

Status ScriptedFaultFileSystem::ReplaceFile(const std::string& from, const std::string& to) {
  if (fail_replace_) return Denied(to);
  return ForwardingFileSystem::ReplaceFile(from, to);
}

std::string ScriptedFaultFileSystem::CreateTempFile(const std::string& dir,
                                                    const std::string& prefix) {
  // dir and prefix are joined as they stand, so dir needs its trailing separator to match a rule
  // for that folder.
  if (CreationFails(Key(dir + prefix))) return "";
  return ForwardingFileSystem::CreateTempFile(dir, prefix);
}

}  // namespace platform::testing
