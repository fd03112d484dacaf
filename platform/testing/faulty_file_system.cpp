#include "platform/testing/faulty_file_system.h"

#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <mutex>

#include "platform/code_page.h"
#include "platform/errors.h"
#include "platform/paths.h"

namespace platform::testing {
namespace {

constexpr int64_t kUnlimited = std::numeric_limits<int64_t>::max();

// The host's words for the failures that are injected.
constexpr char kOpenFailure[] = "Permission denied (injected)";
constexpr char kReadFailure[] = "Input/output error (injected)";
constexpr char kWriteFailure[] = "No space left on device (injected)";

}  // namespace

// Shared by the file system and its streams; locked, so that a stream used
// on another thread than the file system's calls is counted all the same.
class FaultyFileSystem::Plan {
 public:
  // What the rules make of one call. For a read or write, the bytes the
  // budgets let through, which Leave then charges.
  struct Verdict {
    bool fail = false;
    int error = 0;                      // the chosen error of the rule that fails the call, if any
    int64_t file_allowed = kUnlimited;  // by the budgets of the stream alone
    int64_t disk_allowed = kUnlimited;  // by the budgets that streams share
    int64_t reserved = 0;               // set aside of the shared budgets
    std::vector<int64_t> charged;       // ids of the budgets' rules
    size_t record = 0;                  // the call's index in the record
    int64_t generation = 0;             // of the record

    int64_t allowed() const { return std::min(file_allowed, disk_allowed); }
  };

  void Add(FaultRule rule, std::string key) {
    const std::lock_guard lock(mutex_);
    const int64_t bytes = rule.bytes;
    rules_.push_back({std::move(rule), std::move(key), ++last_rule_id_, 0, bytes, {}});
  }

  void ClearRules() {
    const std::lock_guard lock(mutex_);
    rules_.clear();
  }

  // Counts and records a call on the file whose key is given and tells what
  // it is to suffer; stream is the id of the stream it is made on (0 for
  // none), asked the bytes a read or write asks for.
  Verdict Enter(FsCall call, const std::string& key, int64_t stream, int64_t asked) {
    const std::lock_guard lock(mutex_);
    ++counts_[static_cast<size_t>(call.op)];
    Verdict verdict;
    for (ActiveRule& rule : rules_) {
      if (!rule.Concerns(call.op, key)) continue;
      ++rule.seen;
      if (rule.seen != rule.spec.from && !(rule.spec.for_good && rule.seen > rule.spec.from)) {
        continue;
      }
      switch (rule.spec.effect) {
        case Effect::kFail:
          verdict.fail = true;
          if (rule.spec.error != 0) verdict.error = rule.spec.error;
          break;
        case Effect::kReadBudget:
        case Effect::kFileWriteBudget:
          verdict.file_allowed = std::min(
              verdict.file_allowed, std::max<int64_t>(0, rule.spec.bytes - rule.used[stream]));
          verdict.charged.push_back(rule.id);
          break;
        case Effect::kDiskWriteBudget:
          verdict.disk_allowed =
              std::min(verdict.disk_allowed, std::max<int64_t>(0, rule.disk_left));
          verdict.charged.push_back(rule.id);
          break;
      }
    }
    // The bytes are set aside at once, so that streams writing on other
    // threads cannot take them too; Leave gives back what was not written.
    verdict.reserved = std::min(asked, verdict.allowed());
    for (ActiveRule& rule : rules_) {
      if (rule.spec.effect == Effect::kDiskWriteBudget && Charged(verdict, rule.id)) {
        rule.disk_left -= verdict.reserved;
      }
    }
    call.failed = verdict.fail;
    if (call.failed) call.open_files = OpenFiles();
    calls_.push_back(std::move(call));
    verdict.record = calls_.size() - 1;
    verdict.generation = generation_;
    return verdict;
  }

  // Charges the budgets of a read or write for the bytes it took; cut marks
  // the call failed.
  void Leave(const Verdict& verdict, int64_t stream, int64_t taken, bool cut) {
    const std::lock_guard lock(mutex_);
    for (ActiveRule& rule : rules_) {
      if (!Charged(verdict, rule.id)) continue;
      if (rule.spec.effect == Effect::kDiskWriteBudget) {
        rule.disk_left += verdict.reserved - taken;
      } else {
        rule.used[stream] += taken;
      }
    }
    if (cut && !verdict.fail && verdict.generation == generation_) {
      FsCall& call = calls_[verdict.record];
      call.failed = true;
      call.open_files = OpenFiles();
    }
  }

  void ClearCalls() {
    const std::lock_guard lock(mutex_);
    calls_.clear();
    counts_.fill(0);
    ++generation_;
  }

  // Read after the run, when no other thread uses the plan.
  const std::vector<FsCall>& calls() const { return calls_; }
  int64_t count(FsOp op) const { return counts_[static_cast<size_t>(op)]; }
  int open_streams() const { return static_cast<int>(open_files_.size()); }

  // Returns an id for Closed.
  int64_t Opened(const std::string& path, OpenMode mode) {
    const std::lock_guard lock(mutex_);
    open_files_.emplace_back(++last_stream_id_, std::make_pair(path, mode));
    return last_stream_id_;
  }
  void Closed(int64_t id) {
    const std::lock_guard lock(mutex_);
    std::erase_if(open_files_, [id](const auto& entry) { return entry.first == id; });
  }

 private:
  struct ActiveRule {
    FaultRule spec;
    std::string key;  // the path as matched: a key, or for kName an upper-cased name
    int64_t id = 0;
    int64_t seen = 0;                 // calls it concerned
    int64_t disk_left = 0;            // kDiskWriteBudget: bytes the streams may still take
    std::map<int64_t, int64_t> used;  // the other budgets: bytes taken, by stream

    bool Concerns(FsOp op, const std::string& call_key) const {
      if (std::find(spec.ops.begin(), spec.ops.end(), op) == spec.ops.end()) return false;
      if (spec.path.empty()) return true;
      switch (spec.match) {
        case PathMatch::kFile:
          return call_key == key;
        case PathMatch::kPrefix:
          return call_key.starts_with(key);
        case PathMatch::kName:
          return ExtractFileName(call_key) == key;
      }
      return false;
    }
  };

  static bool Charged(const Verdict& verdict, int64_t rule_id) {
    return std::find(verdict.charged.begin(), verdict.charged.end(), rule_id) !=
           verdict.charged.end();
  }

  std::vector<std::pair<std::string, OpenMode>> OpenFiles() const {
    std::vector<std::pair<std::string, OpenMode>> files;
    for (const auto& [id, file] : open_files_) files.push_back(file);
    return files;
  }

  std::mutex mutex_;
  std::vector<ActiveRule> rules_;
  int64_t last_rule_id_ = 0;
  std::array<int64_t, kFsOpCount> counts_{};
  std::vector<FsCall> calls_;
  int64_t generation_ = 0;  // of calls_, counting ClearCalls
  std::vector<std::pair<int64_t, std::pair<std::string, OpenMode>>> open_files_;
  int64_t last_stream_id_ = 0;
};

namespace {

// A stream that counts its reads, writes, seeks and date changes in the plan
// and fails or cuts them when the plan says so.
class FaultyFileStream final : public ForwardingFileStream {
 public:
  FaultyFileStream(std::unique_ptr<FileStream> base, OpenMode mode, std::string key,
                   std::shared_ptr<FaultyFileSystem::Plan> plan)
      : ForwardingFileStream(std::move(base)),
        mode_(mode),
        key_(std::move(key)),
        plan_(std::move(plan)),
        id_(plan_->Opened(FileName(), mode)) {}
  ~FaultyFileStream() override { plan_->Closed(id_); }

  int64_t Read(void* buffer, int64_t count) override {
    const FaultyFileSystem::Plan::Verdict verdict = Enter(FsOp::kRead, count);
    const int64_t allowed = verdict.fail ? 0 : std::min(count, verdict.allowed());
    const int64_t read = allowed > 0 ? ForwardingFileStream::Read(buffer, allowed) : 0;
    // A budget delivers what is left of it; the read after its last byte is
    // the one that fails.
    const bool cut = count > 0 && allowed <= 0;
    plan_->Leave(verdict, id_, read, cut);
    failure_ = cut ? kReadFailure : "";
    return read;
  }

  int64_t Write(const void* buffer, int64_t count) override {
    if (full_) return 0;
    const FaultyFileSystem::Plan::Verdict verdict = Enter(FsOp::kWrite, count);
    int64_t allowed = std::min(count, verdict.allowed());
    if (verdict.fail) allowed = count > 1 ? std::min(allowed, count / 2) : 0;
    const int64_t written = allowed > 0 ? ForwardingFileStream::Write(buffer, allowed) : 0;
    plan_->Leave(verdict, id_, written, allowed < count);
    // A file-size limit cuts a write short without a reason, as the host's
    // does; a full disk gives one.
    const bool disk_full = verdict.disk_allowed < std::min(count, verdict.file_allowed);
    if (verdict.fail) full_ = true;
    failure_ = verdict.fail || disk_full ? kWriteFailure : "";
    return written;
  }

  int64_t Seek(int64_t offset, SeekOrigin origin) override {
    if (Enter(FsOp::kSeek, 0).fail) return -1;
    return ForwardingFileStream::Seek(offset, origin);
  }

  bool SetDate(int32_t fat_date) override {
    if (Enter(FsOp::kSetDate, 0).fail) return false;
    return ForwardingFileStream::SetDate(fat_date);
  }

  std::string FailureReason() const override {
    return failure_.empty() ? ForwardingFileStream::FailureReason() : failure_;
  }
  FailureKind LastFailureKind() const override {
    if (failure_.empty()) return ForwardingFileStream::LastFailureKind();
    return failure_ == kReadFailure ? FailureKind::kIo : FailureKind::kNoSpace;
  }

 private:
  FaultyFileSystem::Plan::Verdict Enter(FsOp op, int64_t asked) {
    // The position is asked of the real stream, so that it is not counted.
    return plan_->Enter({op, FileName(), mode_, base().Seek(0, SeekOrigin::kCurrent), false, {}},
                        key_, id_, asked);
  }

  const OpenMode mode_;
  const std::string key_;
  std::shared_ptr<FaultyFileSystem::Plan> plan_;
  const int64_t id_;
  std::string failure_;
  bool full_ = false;  // a write failed: the stream takes nothing more
};

Status Denied(const std::string& path, int code) {
  if (code == kErrorAccessDenied) {
    return Status::Error(kErrorAccessDenied, path + ": access denied (injected)");
  }
  return Status::Error(code, path + ": error " + std::to_string(code) + " (injected)");
}

// Raises the failure of opening (create false) or creating a file.
[[noreturn]] void ThrowOpenFailure(const std::string& path, int code, bool create) {
  const std::string words =
      code == kErrorAccessDenied ? kOpenFailure : "error " + std::to_string(code) + " (injected)";
  if (create) throw EFCreateError(path, words, KindOfError(code));
  throw EFOpenError(path, words, KindOfError(code));
}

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
    case FsOp::kFlush:
      return "flush";
  }
  return "?";
}

FaultyFileSystem::FaultyFileSystem(FileSystem& base)
    : ForwardingFileSystem(base), plan_(std::make_shared<Plan>()) {}

FaultyFileSystem::~FaultyFileSystem() = default;

void FaultyFileSystem::AddRule(FaultRule rule) {
  std::string key;
  if (rule.match == PathMatch::kName) {
    key = CodePage::Current().UpperCase(rule.path);
  } else if (!rule.path.empty()) {
    key = Key(rule.path);
    // A folder given with its separator stays a folder: "C:\R\" is not a
    // prefix of "C:\RX".
    const char last = rule.path.back();
    if (rule.match == PathMatch::kPrefix && (last == '\\' || last == '/') && !key.ends_with('\\')) {
      key += '\\';
    }
  }
  plan_->Add(std::move(rule), std::move(key));
}

void FaultyFileSystem::ClearRules() { plan_->ClearRules(); }

const std::vector<FsCall>& FaultyFileSystem::Calls() const { return plan_->calls(); }

std::vector<FsCall> FaultyFileSystem::Failures() const {
  std::vector<FsCall> failed;
  for (const FsCall& call : plan_->calls()) {
    if (call.failed) failed.push_back(call);
  }
  return failed;
}

int64_t FaultyFileSystem::Count(FsOp kind) const { return plan_->count(kind); }

void FaultyFileSystem::ClearCalls() { plan_->ClearCalls(); }

int FaultyFileSystem::OpenStreams() const { return plan_->open_streams(); }

std::string FaultyFileSystem::Key(const std::string& path) {
  return CodePage::Current().UpperCase(base().ExpandFileName(path));
}

void FaultyFileSystem::BeforeEachCall(std::function<void(const FsCall&)> hook) {
  hook_ = std::move(hook);
}

int FaultyFileSystem::Fails(FsOp op, const std::string& path, OpenMode mode) {
  FsCall call{op, path, mode, -1, false, {}};
  if (hook_) hook_(call);
  const Plan::Verdict verdict = plan_->Enter(std::move(call), Key(path), 0, 0);
  if (!verdict.fail) return 0;
  return verdict.error != 0 ? verdict.error : kErrorAccessDenied;
}

std::unique_ptr<FileStream> FaultyFileSystem::Counted(std::unique_ptr<FileStream> stream,
                                                      const std::string& path, OpenMode mode) {
  return std::make_unique<FaultyFileStream>(std::move(stream), mode, Key(path), plan_);
}

// The calls of a base tree counted as the path calls of their kind.
class FaultyTargetTree final : public TargetTree {
 public:
  FaultyTargetTree(FaultyFileSystem& fs, std::unique_ptr<TargetTree> base)
      : fs_(fs), base_(std::move(base)) {}

  Status ForceDirectories(const std::string& dir) override {
    if (const int code = fs_.Fails(FsOp::kCreateDir, dir)) return Denied(dir, code);
    return base_->ForceDirectories(dir);
  }
  std::string LinkOnTheWayTo(const std::string& path) override {
    return base_->LinkOnTheWayTo(path);
  }
  int GetAttributes(const std::string& path) override { return base_->GetAttributes(path); }
  std::unique_ptr<FileStream> OpenTempFile(const std::string& dir, const std::string& prefix,
                                           std::string& path) override {
    // As the path calls count it: the creation, then the opening.
    path.clear();
    if (fs_.Fails(FsOp::kCreate, dir + prefix, OpenMode::kCreate)) return nullptr;
    std::unique_ptr<FileStream> stream = base_->OpenTempFile(dir, prefix, path);
    if (!stream) return nullptr;
    if (fs_.Fails(FsOp::kCreate, path, OpenMode::kCreate)) {
      stream.reset();
      (void)base_->DeleteFile(path);
      throw EFCreateError(path, kOpenFailure);
    }
    return fs_.Counted(std::move(stream), path, OpenMode::kCreate);
  }
  Status ReplaceFile(const std::string& from, const std::string& to) override {
    if (const int code = fs_.Fails(FsOp::kRename, from)) return Denied(from, code);
    return base_->ReplaceFile(from, to);
  }
  Status DeleteFile(const std::string& path) override {
    if (const int code = fs_.Fails(FsOp::kDelete, path)) return Denied(path, code);
    return base_->DeleteFile(path);
  }

 private:
  FaultyFileSystem& fs_;
  std::unique_ptr<TargetTree> base_;
};

std::unique_ptr<TargetTree> FaultyFileSystem::OpenTargetTree(const std::string& dir) {
  std::unique_ptr<TargetTree> base = ForwardingFileSystem::OpenTargetTree(dir);
  if (!base) return nullptr;
  return std::make_unique<FaultyTargetTree>(*this, std::move(base));
}

Status FaultyFileSystem::SetAttributes(const std::string& path, int attributes) {
  if (const int code = Fails(FsOp::kSetAttributes, path)) return Denied(path, code);
  return ForwardingFileSystem::SetAttributes(path, attributes);
}

std::unique_ptr<FileStream> FaultyFileSystem::Open(const std::string& path, OpenMode mode) {
  if (mode == OpenMode::kCreate) {
    if (const int code = Fails(FsOp::kCreate, path, mode)) ThrowOpenFailure(path, code, true);
  } else if (const int code = Fails(FsOp::kOpen, path, mode)) {
    ThrowOpenFailure(path, code, false);
  }
  return Counted(ForwardingFileSystem::Open(path, mode), path, mode);
}

Status FaultyFileSystem::DeleteFile(const std::string& path) {
  if (const int code = Fails(FsOp::kDelete, path)) return Denied(path, code);
  return ForwardingFileSystem::DeleteFile(path);
}

Status FaultyFileSystem::FlushFile(const std::string& path) {
  if (Fails(FsOp::kFlush, path)) {
    return Status::Error(kErrorGenFailure, path + ": " + kReadFailure);
  }
  return ForwardingFileSystem::FlushFile(path);
}

Status FaultyFileSystem::RenameFile(const std::string& from, const std::string& to) {
  if (const int code = Fails(FsOp::kRename, from)) return Denied(from, code);
  return ForwardingFileSystem::RenameFile(from, to);
}

Status FaultyFileSystem::ReplaceFile(const std::string& from, const std::string& to) {
  if (const int code = Fails(FsOp::kRename, from)) return Denied(from, code);
  return ForwardingFileSystem::ReplaceFile(from, to);
}

Status FaultyFileSystem::CreateDir(const std::string& path) {
  if (const int code = Fails(FsOp::kCreateDir, path)) return Denied(path, code);
  return ForwardingFileSystem::CreateDir(path);
}

Status FaultyFileSystem::ForceDirectories(const std::string& path) {
  if (const int code = Fails(FsOp::kCreateDir, path)) return Denied(path, code);
  return ForwardingFileSystem::ForceDirectories(path);
}

Status FaultyFileSystem::RemoveDir(const std::string& path) {
  if (const int code = Fails(FsOp::kDelete, path)) return Denied(path, code);
  return ForwardingFileSystem::RemoveDir(path);
}

std::string FaultyFileSystem::CreateTempFile(const std::string& dir, const std::string& prefix) {
  if (Fails(FsOp::kCreate, dir + prefix, OpenMode::kCreate)) return "";
  return ForwardingFileSystem::CreateTempFile(dir, prefix);
}

}  // namespace platform::testing
