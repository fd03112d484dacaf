// Why the host refused something, worded for a clerk in Slovak. The kinds of
// failure a clerk meets (no room, a write-protected diskette or read-only
// drive or table, a table held by another program, a missing folder, a
// diskette that cannot be read) are told in Slovak; the rare rest keeps the
// host's own words.
#ifndef VASTOR_APP_HOST_REASONS_H_
#define VASTOR_APP_HOST_REASONS_H_

#include <string>

#include "platform/status.h"

namespace app {

// What the failure concerns: the wording names it.
enum class FailedOn {
  kDiskette,  // the diskette in drive A: or a file on it
  kDisk,      // a file or folder on a hard disk
  kTable,     // a table file of Vastor
};

// The reason (UTF-8) for a failure of this kind; host_words (UTF-8) for
// FailureKind::kOther.
std::string SlovakReason(platform::FailureKind kind, FailedOn on, const std::string& host_words);

// True for a drive path on the diskette drive A:.
bool OnDiskette(const std::string& drive_path);

}  // namespace app

#endif  // VASTOR_APP_HOST_REASONS_H_
