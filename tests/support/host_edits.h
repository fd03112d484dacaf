// Edits of host files as other programs make them, for the tests of what an
// incremental backup takes (POSIX hosts).
#ifndef VASTOR_TESTS_SUPPORT_HOST_EDITS_H_
#define VASTOR_TESTS_SUPPORT_HOST_EDITS_H_

#include <string>

namespace test_support {

// Returns once the file system's clock for change times has ticked: a file
// changed afterwards gets a later change time than any changed before. The
// probe is a file of the test's own on that file system (made when missing).
void LetChangeTimeTick(const std::string& probe);

// Copies a file as `cp -a` does: its bytes, permissions, times and the
// extended attributes of the user namespace.
void CopyWithAttributes(const std::string& from, const std::string& to);

// Writes bytes over the file at path and puts its modification time (and
// access time) back as it was, as copy and sync tools do.
void RewriteKeepingTimes(const std::string& path, const std::string& bytes);

}  // namespace test_support

#endif  // VASTOR_TESTS_SUPPORT_HOST_EDITS_H_
