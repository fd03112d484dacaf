// A file system for tests that fails chosen operations the way the host
// would, to prove what a run makes of every failure it can meet.
//
// FaultyFileSystem forwards to a real file system and counts each operation
// of the kinds below, the stream operations of the FileStreams it hands out
// included. Rules say which calls fail: of which kinds, on which paths, the
// nth such call alone or every one from it on, and with what effect: the
// kind's own failure, or a byte budget after which reads deliver nothing or
// writes come up short. It also records every counted call, so a test can
// first run an operation unharmed to learn how many operations it makes,
// then fail each of them in turn, and tell afterwards which one failed and
// where.
#ifndef VASTOR_PLATFORM_TESTING_FAULTY_FILE_SYSTEM_H_
#define VASTOR_PLATFORM_TESTING_FAULTY_FILE_SYSTEM_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/testing/forwarding_file_system.h"

namespace platform::testing {

// The kinds of operation that are counted, with the failure each one gives.
enum class FsOp : uint8_t {
  kOpen,           // Open for reading or writing: raises EFOpenError
  kCreate,         // Open to create: raises EFCreateError; CreateTempFile: ""
  kRead,           // Read: delivers nothing (0), as on a read error
  kWrite,          // Write: takes the first half and reports that short count;
                   //   the stream then takes nothing more, as a full disk
  kSeek,           // Seek: -1
  kRename,         // RenameFile, ReplaceFile: access denied
  kDelete,         // DeleteFile, RemoveDir: access denied
  kSetDate,        // SetDate: false
  kSetAttributes,  // SetAttributes: access denied
  kCreateDir,      // CreateDir, ForceDirectories: access denied
  kFlush,          // FlushFile: an input/output error
};
inline constexpr int kFsOpCount = 11;
inline constexpr FsOp kAllFsOps[kFsOpCount] = {
    FsOp::kOpen,          FsOp::kCreate,    FsOp::kRead,   FsOp::kWrite,
    FsOp::kSeek,          FsOp::kRename,    FsOp::kDelete, FsOp::kSetDate,
    FsOp::kSetAttributes, FsOp::kCreateDir, FsOp::kFlush};

// "open", "create", ..., for messages.
const char* FsOpName(FsOp op);

// How a rule's path is compared with the path of a call (for a stream
// operation, the name its file was opened by; for RenameFile and
// ReplaceFile, the file moved). Both are expanded against the current
// directory and compared without regard to case, as the file system finds
// files.
enum class PathMatch : uint8_t {
  kFile,    // the same file, however its path is spelled
  kPrefix,  // every path that begins with the rule's: a folder's files, a name's start
  kName,    // a file of this name (the rule's path is a bare name) in any folder
};

// What a rule does to the calls it selects.
enum class Effect : uint8_t {
  kFail,             // each call fails as its kind does (see FsOp)
  kReadBudget,       // reads: see FaultRule::ReadBudget
  kFileWriteBudget,  // writes: see FaultRule::FileWriteBudget
  kDiskWriteBudget,  // writes: see FaultRule::DiskWriteBudget
};

// Which calls fail, and how. A rule is made by one of the functions below
// and then given what differs from their defaults:
// FaultRule::Fail({FsOp::kOpen}).On("C:\\Data\\b.db").From(2).ForGood().
struct FaultRule {
  // The calls of these kinds fail as each kind does (see FsOp); by default
  // the next one alone, on any path.
  static FaultRule Fail(std::vector<FsOp> ops) {
    return FaultRule(std::move(ops), Effect::kFail, 0);
  }
  // Byte budgets, charged with every later read or write (of one file with
  // On); a call that a budget cuts short counts as failed.
  //
  // Each stream's reads deliver this many bytes, then nothing, as on a read
  // error.
  static FaultRule ReadBudget(int64_t bytes) {
    return FaultRule({FsOp::kRead}, Effect::kReadBudget, bytes).ForGood();
  }
  // Each stream takes this many bytes, then its writes come up short without
  // a reason, as at a file-size limit.
  static FaultRule FileWriteBudget(int64_t bytes) {
    return FaultRule({FsOp::kWrite}, Effect::kFileWriteBudget, bytes).ForGood();
  }
  // The streams take this many bytes together, then their writes come up
  // short, as on a disk that fills up.
  static FaultRule DiskWriteBudget(int64_t bytes) {
    return FaultRule({FsOp::kWrite}, Effect::kDiskWriteBudget, bytes).ForGood();
  }

  // The calls on one file, however its path is spelled.
  FaultRule& On(std::string file) { return Path(std::move(file), PathMatch::kFile); }
  // The calls on every path that begins with this one: a folder's files
  // (given with its separator), or names that begin alike.
  FaultRule& Under(std::string prefix) { return Path(std::move(prefix), PathMatch::kPrefix); }
  // The calls on a file of this name in any folder.
  FaultRule& Named(std::string name) { return Path(std::move(name), PathMatch::kName); }
  // The nth call it concerns, counted from when the rule was added, is the
  // first it selects (1 = the next one).
  FaultRule& From(int64_t nth) {
    from = nth;
    return *this;
  }
  // Every later call it concerns as well, not the first alone.
  FaultRule& ForGood(bool value = true) {
    for_good = value;
    return *this;
  }
  // The calls that return a status, and opening and creating, fail with this
  // Windows-numbered error (19 for a write-protected diskette), of the kind
  // that the code stands for, instead of access denied.
  FaultRule& WithError(int code) {
    error = code;
    return *this;
  }

  std::vector<FsOp> ops;  // the kinds of call it concerns
  std::string path;       // "" for every path
  PathMatch match = PathMatch::kFile;
  int64_t from = 1;
  bool for_good = false;
  Effect effect = Effect::kFail;
  int64_t bytes = 0;  // the budget
  int error = 0;      // WithError's code; 0 for the kind's own failure

 private:
  FaultRule(std::vector<FsOp> kinds, Effect what, int64_t budget)
      : ops(std::move(kinds)), effect(what), bytes(budget) {}
  FaultRule& Path(std::string value, PathMatch how) {
    path = std::move(value);
    match = how;
    return *this;
  }
};

// One counted operation.
struct FsCall {
  FsOp op;
  std::string path;       // the path it was given (the stream's name for a stream)
  OpenMode mode;          // for Open and stream operations: how the file was opened
  int64_t position = -1;  // for stream operations: the position before the call
  bool failed = false;    // the failure was injected
  // For a failed call: the files open through this file system at that
  // moment, with how each was opened.
  std::vector<std::pair<std::string, OpenMode>> open_files;
};

class FaultyFileSystem : public ForwardingFileSystem {
 public:
  explicit FaultyFileSystem(FileSystem& base);
  ~FaultyFileSystem() override;

  // Adds a rule; the rules added before stay in force.
  void AddRule(FaultRule rule);
  // Fails nothing from now on.
  void ClearRules();

  // Every counted operation since construction or the last ClearCalls.
  const std::vector<FsCall>& Calls() const;
  // The calls that were failed.
  std::vector<FsCall> Failures() const;
  // The number of counted operations of a kind.
  int64_t Count(FsOp kind) const;
  void ClearCalls();
  // Streams handed out and not released yet.
  int OpenStreams() const;
  // Called with each counted call of the file system and of its target
  // trees (not of its streams) before the call is made and before a rule
  // may fail it, so that a test can change the disk between two steps of a
  // run.
  void BeforeEachCall(std::function<void(const FsCall&)> hook);

  Status SetAttributes(const std::string& path, int attributes) override;
  std::unique_ptr<FileStream> Open(const std::string& path, OpenMode mode) override;
  Status DeleteFile(const std::string& path) override;
  Status FlushFile(const std::string& path) override;
  Status RenameFile(const std::string& from, const std::string& to) override;
  Status ReplaceFile(const std::string& from, const std::string& to) override;
  Status CreateDir(const std::string& path) override;
  Status ForceDirectories(const std::string& path) override;
  Status RemoveDir(const std::string& path) override;
  std::string CreateTempFile(const std::string& dir, const std::string& prefix) override;
  // The base's tree, its calls counted and failed as the path calls of the
  // same kind and path are.
  std::unique_ptr<TargetTree> OpenTargetTree(const std::string& dir) override;

  // What the streams share with the file system that made them.
  class Plan;

 private:
  // How a path is matched: expanded and upper-cased.
  std::string Key(const std::string& path);
  // Counts a call; when it is to fail, the Windows-numbered error it fails
  // with, else 0.
  int Fails(FsOp op, const std::string& path, OpenMode mode = OpenMode::kRead);
  // A stream handed out, counted in the plan.
  std::unique_ptr<FileStream> Counted(std::unique_ptr<FileStream> stream, const std::string& path,
                                      OpenMode mode);

  std::shared_ptr<Plan> plan_;
  std::function<void(const FsCall&)> hook_;

  friend class FaultyTargetTree;
};

}  // namespace platform::testing

#endif  // VASTOR_PLATFORM_TESTING_FAULTY_FILE_SYSTEM_H_
