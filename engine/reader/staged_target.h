// A restored file written beside its target under a temporary name, and put
// in the target's place only once its data is complete, so that a run that
// fails or stops part-way leaves the previous file as it was and no partial
// file behind.
#ifndef VASTOR_ENGINE_READER_STAGED_TARGET_H_
#define VASTOR_ENGINE_READER_STAGED_TARGET_H_

#include <cstdint>
#include <memory>
#include <string>

#include "platform/file_system.h"
#include "platform/stream.h"
#include "platform/target_tree.h"

namespace engine {

class StagedTarget {
 public:
  // Refuses a target that cannot be replaced (an existing directory or a
  // read-only file) before anything is written, then creates the temporary
  // file in the target's directory. Raises EFCreateError with the target's
  // name and the cause. With a tree, the target lies in it and every step
  // goes through it; without one, through the file system's path calls.
  StagedTarget(platform::FileSystem& fs, platform::TargetTree* tree, std::string target,
               int32_t date);
  // Removes the temporary file unless it was put in place.
  ~StagedTarget();
  StagedTarget(const StagedTarget&) = delete;
  StagedTarget& operator=(const StagedTarget&) = delete;

  platform::FileStream& stream() { return *stream_; }
  const std::string& target() const { return target_; }

  // Dates and closes the temporary file and puts it in the target's place
  // (a link standing there is replaced, not written through). Raises
  // EFCreateError with the target's name and the cause when it cannot; the
  // temporary file is then removed.
  void Commit();

 private:
  void Discard();

  platform::FileSystem& fs_;
  platform::TargetTree* const tree_;
  const std::string target_;
  const int32_t date_;
  std::string temp_;
  std::unique_ptr<platform::FileStream> stream_;
};

}  // namespace engine

#endif  // VASTOR_ENGINE_READER_STAGED_TARGET_H_
