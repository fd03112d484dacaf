#include "platform/testing/faulty_file_system.h"

#include <algorithm>
#include <array>
#include <mutex>

#include "platform/errors.h"

namespace platform::testing {

// Shared by the file system and its streams; locked, so that a stream used
// on another thread than the file system's calls is counted all the same.
class FaultyFileSystem::Plan {
 public:
  bool Fails(FsCall call) {
    const std::lock_guard lock(mutex_);
    ++counts_[static_cast<size_t>(call.op)];
    if (std::find(kinds_.begin(), kinds_.end(), call.op) != kinds_.end()) {
      ++seen_;
      call.failed = seen_ == nth_ || (persist_ && seen_ > nth_);
    }
    if (call.failed) {
      for (const auto& [id, file] : open_files_) call.open_files.push_back(file);
    }
    calls_.push_back(call);
    return call.failed;
  }

  void Arm(const std::vector<FsOp>& kinds, int64_t nth, bool persist) {
    const std::lock_guard lock(mutex_);
    kinds_ = kinds;
    nth_ = nth;
    persist_ = persist;
    seen_ = 0;
  }

  void Clear() {
    const std::lock_guard lock(mutex_);
    calls_.clear();
    counts_.fill(0);
  }

  // Read after the run, when no other thread uses the plan.
  const std::vector<FsCall>& calls() const { return calls_; }
  int64_t count(FsOp op) const { return counts_[static_cast<size_t>(op)]; }
  int open_streams() const { return static_cast<int>(open_files_.size()); }
  // Returns an id for Closed.
  int64_t Opened(const std::string& path, OpenMode mode) {
    const std::lock_guard lock(mutex_);
    open_files_.emplace_back(++last_id_, std::make_pair(path, mode));
    return last_id_;
  }
  void Closed(int64_t id) {
    const std::lock_guard lock(mutex_);
    std::erase_if(open_files_, [id](const auto& entry) { return entry.first == id; });
  }

 private:
  std::mutex mutex_;
  std::vector<FsOp> kinds_;
  int64_t nth_ = 0;
  bool persist_ = false;
  int64_t seen_ = 0;
  std::array<int64_t, kFsOpCount> counts_{};
  std::vector<FsCall> calls_;
  std::vector<std::pair<int64_t, std::pair<std::string, OpenMode>>> open_files_;
  int64_t last_id_ = 0;
};

namespace {

// A stream that counts its reads, writes, seeks and date changes in the plan
// and fails them when the plan says so.
class FaultyFileStream final : public ForwardingFileStream {
 public:
  FaultyFileStream(std::unique_ptr<FileStream> base, OpenMode mode,
                   std::shared_ptr<FaultyFileSystem::Plan> plan)
      : ForwardingFileStream(std::move(base)),
        mode_(mode),
        plan_(std::move(plan)),
        id_(plan_->Opened(FileName(), mode)) {}
  ~FaultyFileStream() override { plan_->Closed(id_); }

  int64_t Read(void* buffer, int64_t count) override {
    if (Fails(FsOp::kRead)) return 0;
    return ForwardingFileStream::Read(buffer, count);
  }

  int64_t Write(const void* buffer, int64_t count) override {
    if (full_) return 0;
    if (Fails(FsOp::kWrite)) {
      full_ = true;
      return count > 1 ? ForwardingFileStream::Write(buffer, count / 2) : 0;
    }
    return ForwardingFileStream::Write(buffer, count);
  }

  int64_t Seek(int64_t offset, SeekOrigin origin) override {
    if (Fails(FsOp::kSeek)) return -1;
    return ForwardingFileStream::Seek(offset, origin);
  }

  bool SetDate(int32_t fat_date) override {
    if (Fails(FsOp::kSetDate)) return false;
    return ForwardingFileStream::SetDate(fat_date);
  }

 private:
  bool Fails(FsOp op) {
    // The position is asked of the real stream, so that it is not counted.
    return plan_->Fails({op, FileName(), mode_, base().Seek(0, SeekOrigin::kCurrent), false, {}});
  }

  const OpenMode mode_;
  std::shared_ptr<FaultyFileSystem::Plan> plan_;
  const int64_t id_;
  bool full_ = false;
};

}  // namespace

const char* FsOpName(FsOp op) {
  switch (op) {
    case FsOp::kOpen:
      return "open";
    case FsOp::kCreate:
      return "create";
    case FsOp::kRead:
      return "read";
    case FsOp::kWrite:
      return "write";
    case FsOp::kSeek:
      return "seek";
    case FsOp::kRename:
      return "rename";
    case FsOp::kDelete:
      return "delete";
    case FsOp::kSetDate:
      return "set date";
    case FsOp::kSetAttributes:
      return "set attributes";
    case FsOp::kCreateDir:
      return "directory creation";
  }
  return "?";
}

FaultyFileSystem::FaultyFileSystem(FileSystem& base)
    : ForwardingFileSystem(base), plan_(std::make_shared<Plan>()) {}

FaultyFileSystem::~FaultyFileSystem() = default;

void FaultyFileSystem::FailNth(const std::vector<FsOp>& kinds, int64_t nth, bool persist) {
  plan_->Arm(kinds, nth, persist);
}

void FaultyFileSystem::Disarm() { plan_->Arm({}, 0, false); }

const std::vector<FsCall>& FaultyFileSystem::Calls() const { return plan_->calls(); }

std::vector<FsCall> FaultyFileSystem::Failures() const {
  std::vector<FsCall> failed;
  for (const FsCall& call : plan_->calls()) {
    if (call.failed) failed.push_back(call);
  }
  return failed;
}

int64_t FaultyFileSystem::Count(FsOp kind) const { return plan_->count(kind); }

void FaultyFileSystem::ClearCalls() { plan_->Clear(); }

int FaultyFileSystem::OpenStreams() const { return plan_->open_streams(); }

bool FaultyFileSystem::Fails(FsOp op, const std::string& path, OpenMode mode) {
  return plan_->Fails({op, path, mode, -1, false, {}});
}

Status FaultyFileSystem::Denied(const std::string& path) {
  return Status::Error(kErrorAccessDenied, path + ": access denied (injected)");
}

Status FaultyFileSystem::SetAttributes(const std::string& path, int attributes) {
  if (Fails(FsOp::kSetAttributes, path)) return Denied(path);
  return ForwardingFileSystem::SetAttributes(path, attributes);
}

std::unique_ptr<FileStream> FaultyFileSystem::Open(const std::string& path, OpenMode mode) {
  if (mode == OpenMode::kCreate) {
    if (Fails(FsOp::kCreate, path, mode)) throw EFCreateError(path);
  } else if (Fails(FsOp::kOpen, path, mode)) {
    throw EFOpenError(path);
  }
  return std::make_unique<FaultyFileStream>(ForwardingFileSystem::Open(path, mode), mode, plan_);
}

Status FaultyFileSystem::DeleteFile(const std::string& path) {
  if (Fails(FsOp::kDelete, path)) return Denied(path);
  return ForwardingFileSystem::DeleteFile(path);
}

Status FaultyFileSystem::RenameFile(const std::string& from, const std::string& to) {
  if (Fails(FsOp::kRename, from)) return Denied(from);
  return ForwardingFileSystem::RenameFile(from, to);
}

Status FaultyFileSystem::ReplaceFile(const std::string& from, const std::string& to) {
  if (Fails(FsOp::kRename, from)) return Denied(from);
  return ForwardingFileSystem::ReplaceFile(from, to);
}

Status FaultyFileSystem::CreateDir(const std::string& path) {
  if (Fails(FsOp::kCreateDir, path)) return Denied(path);
  return ForwardingFileSystem::CreateDir(path);
}

Status FaultyFileSystem::ForceDirectories(const std::string& path) {
  if (Fails(FsOp::kCreateDir, path)) return Denied(path);
  return ForwardingFileSystem::ForceDirectories(path);
}

Status FaultyFileSystem::RemoveDir(const std::string& path) {
  if (Fails(FsOp::kDelete, path)) return Denied(path);
  return ForwardingFileSystem::RemoveDir(path);
}

std::string FaultyFileSystem::CreateTempFile(const std::string& dir, const std::string& prefix) {
  if (Fails(FsOp::kCreate, dir + prefix, OpenMode::kCreate)) return "";
  return ForwardingFileSystem::CreateTempFile(dir, prefix);
}

}  // namespace platform::testing
