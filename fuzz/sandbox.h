// The drives a fuzz target works on, kept for the whole fuzzing process, and
// the check that a run wrote nowhere but where it was allowed to.
#ifndef VASTOR_FUZZ_SANDBOX_H_
#define VASTOR_FUZZ_SANDBOX_H_

#include <string>

#include "tests/support/test_drives.h"

namespace fuzz {

class Sandbox {
 public:
  // The drives of the process (C: and A: in a temporary folder), made on
  // first use and removed at exit.
  static Sandbox& Get();

  test_support::TestDrives& drives() { return drives_; }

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
