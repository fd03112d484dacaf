// The drives a fuzz target works on, kept for the whole fuzzing process, and
// the check that a run wrote nowhere but where it was allowed to.
#ifndef VASTOR_FUZZ_SANDBOX_H_
#define VASTOR_FUZZ_SANDBOX_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tests/support/test_drives.h"

namespace fuzz {

// Where a fuzz input that holds several volumes of an archive is cut.
inline constexpr std::string_view kVolumeMark = "%%VOLUME%%";
inline constexpr int kMaxFuzzVolumes = 8;

class Sandbox {
 public:
  // The drives of the process (C: and A: in a temporary folder), made on
  // first use and removed at exit.
  static Sandbox& Get();

  test_support::TestDrives& drives() { return drives_; }

  // Writes the archive that a fuzz input holds as volume files: the input
  // split at each kVolumeMark (up to kMaxFuzzVolumes volumes; later marks
  // stay in the last one), as C:\V\a.bck, C:\V\a.002, ... Gives the
  // first volume's name. RemoveVolumes takes them away again, before
  // CheckAndClear.
  std::string PutVolumes(const uint8_t* data, size_t size);
  void RemoveVolumes();

  // Aborts, naming the entry, when anything exists in the temporary folder
  // but the drive folders themselves, C:\Temp, the attribute store and
  // what lies below allowed (a drive path of a directory). Then removes
  // what the run made there (allowed itself too, unless it is a drive).
  void CheckAndClear(const std::string& allowed);

 private:
  Sandbox() = default;
  test_support::TestDrives drives_;
};

// Aborts with message on standard error: a finding for libFuzzer.
[[noreturn]] void Fail(const std::string& message);

}  // namespace fuzz

#endif  // VASTOR_FUZZ_SANDBOX_H_
