// A file system for tests that forwards to a real one and fails the few
// operations a test names beforehand: a file that cannot be opened (at once
// or from its nth opening on), created or deleted, a disk that fills up, a
// file whose reads stop delivering, a replacement that is refused. These are
// the failures a real drive cannot be made to show on demand.
//
// A path names a file however it is spelled: it is expanded against the
// current directory and matched without regard to case, as the file system
// finds files. Faults of a stream (reads and writes) apply to the streams
// opened after they were set.
#ifndef VASTOR_PLATFORM_TESTING_SCRIPTED_FAULT_FILE_SYSTEM_H_
#define VASTOR_PLATFORM_TESTING_SCRIPTED_FAULT_FILE_SYSTEM_H_

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/testing/forwarding_file_system.h"

namespace platform::testing {

class ScriptedFaultFileSystem final : public ForwardingFileSystem {
 public:
  explicit ScriptedFaultFileSystem(FileSystem& base);
  ~ScriptedFaultFileSystem() override;

  // Opening path fails from its nth opening on (1 = the first), counting
  // every opening since this file system was made: kCreate raises
  // EFCreateError, kRead and kWrite EFOpenError.
  void FailOpen(const std::string& path, int nth = 1);
  // Opening for writing (kCreate, kWrite) a file whose path begins with
  // prefix fails the same way, and CreateTempFile gives "" where the name it
  // would make begins with prefix.
  void FailCreate(const std::string& prefix);
  // Deleting a file of this name (in any directory, without regard to case)
  // fails with access denied.
  void FailDelete(const std::string& name);
  // ReplaceFile fails with access denied.
  void FailReplace();
  // Reads of the file at path deliver nothing after this many bytes, counted
  // from each opening.
  void FailReadsAfter(const std::string& path, int64_t bytes);
  // The files opened for writing from now on take this many bytes together;
  // then writes come up short, as on a full disk.
  void LimitWritesTogether(int64_t bytes);
  // Each file opened for writing from now on takes at most this many bytes;
  // then its writes come up short, as at a file-size limit.
  void LimitWritesPerFile(int64_t bytes);

  std::unique_ptr<FileStream> Open(const std::string& path, OpenMode mode) override;
  Status DeleteFile(const std::string& path) override;
  Status ReplaceFile(const std::string& from, const std::string& to) override;
  std::string CreateTempFile(const std::string& dir, const std::string& prefix) override;

  // What the streams of one LimitWritesTogether share.
  class WriteBudget;

 private:
  // How a path is matched: expanded and upper-cased.
  std::string Key(const std::string& path);
  bool CreationFails(const std::string& key);

  std::map<std::string, int> fail_open_from_;  // key -> nth opening
  std::map<std::string, int> openings_;
  std::vector<std::string> fail_create_;  // keys of prefixes
  std::set<std::string> undeletable_;     // upper-cased names
  bool fail_replace_ = false;
  std::map<std::string, int64_t> read_limits_;
  std::shared_ptr<WriteBudget> write_budget_;
  int64_t per_file_write_limit_ = -1;  // -1: none
};

}  // namespace platform::testing

#endif  // VASTOR_PLATFORM_TESTING_SCRIPTED_FAULT_FILE_SYSTEM_H_
