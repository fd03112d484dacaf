// A file system for tests that fails chosen operations the way the host
// would, to prove what a run makes of every failure it can meet.
//
// FaultyFileSystem forwards to a real file system and counts each operation
// of the kinds below, the stream operations of the FileStreams it hands out
// included. Armed with FailNth, it fails the nth operation among chosen
// kinds, once or from then on. It also records every counted call, so a test
// can first run an operation unharmed to learn how many operations it makes,
// then fail each of them in turn, and tell afterwards which one failed and
// where.
#ifndef VASTOR_PLATFORM_TESTING_FAULTY_FILE_SYSTEM_H_
#define VASTOR_PLATFORM_TESTING_FAULTY_FILE_SYSTEM_H_

#include <cstdint>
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
};
inline constexpr int kFsOpCount = 10;
inline constexpr FsOp kAllFsOps[kFsOpCount] = {
    FsOp::kOpen,   FsOp::kCreate, FsOp::kRead,    FsOp::kWrite,         FsOp::kSeek,
    FsOp::kRename, FsOp::kDelete, FsOp::kSetDate, FsOp::kSetAttributes, FsOp::kCreateDir};

// "open", "create", ..., for messages.
const char* FsOpName(FsOp op);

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

  // Fails the nth operation (1 = the next one) among those of the given
  // kinds, counted from this call; with persist, every later one of those
  // kinds fails as well. Replaces what was armed before.
  void FailNth(const std::vector<FsOp>& kinds, int64_t nth, bool persist);
  void FailNth(FsOp kind, int64_t nth, bool persist) { FailNth(std::vector{kind}, nth, persist); }
  // Fails nothing from now on.
  void Disarm();

  // Every counted operation since construction or the last ClearCalls.
  const std::vector<FsCall>& Calls() const;
  // The calls that were failed.
  std::vector<FsCall> Failures() const;
  // The number of counted operations of a kind.
  int64_t Count(FsOp kind) const;
  void ClearCalls();
  // Streams handed out and not released yet.
  int OpenStreams() const;

  Status SetAttributes(const std::string& path, int attributes) override;
  std::unique_ptr<FileStream> Open(const std::string& path, OpenMode mode) override;
  Status DeleteFile(const std::string& path) override;
  Status RenameFile(const std::string& from, const std::string& to) override;
  Status ReplaceFile(const std::string& from, const std::string& to) override;
  Status CreateDir(const std::string& path) override;
  Status ForceDirectories(const std::string& path) override;
  Status RemoveDir(const std::string& path) override;
  std::string CreateTempFile(const std::string& dir, const std::string& prefix) override;

  // What the streams share with the file system that made them.
  class Plan;

 private:
  // Counts a call; true when it is to fail.
  bool Fails(FsOp op, const std::string& path, OpenMode mode = OpenMode::kRead);
  static Status Denied(const std::string& path);

  std::shared_ptr<Plan> plan_;
};

}  // namespace platform::testing

#endif  // VASTOR_PLATFORM_TESTING_FAULTY_FILE_SYSTEM_H_
