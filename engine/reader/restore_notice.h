// Why Restore passes over or refuses an entry, for callers that tell their
// user (the command line does; the desktop program does not listen).
#ifndef VASTOR_ENGINE_READER_RESTORE_NOTICE_H_
#define VASTOR_ENGINE_READER_RESTORE_NOTICE_H_

#include <cstdint>
#include <functional>
#include <string>

#include "platform/component.h"

namespace engine {

enum TRestoreNotice : uint8_t {
  rnSkippedByMode,     // RestoreMode decided against the entry
  rnSkippedByHandler,  // OnRestoreFile cleared DoRestore
  rnNameRefused,       // the stored name would lead outside the target directory
  rnDriveRefused,      // the stored name leads to a drive that is not allowed
  rnNoDirectory,       // the target's directory could not be created
  // A link (on Windows a reparse point) stands on the way to the target
  // below the target directory, and is not followed; Detail: the link.
  rnLinkRefused,
  // The target was already written by an earlier entry of this run, which
  // the restored file now replaces; Detail: that entry's stored name, empty
  // when it cannot be read back (a caller's stream cannot be read twice).
  rnWrittenTwice,
  // Raised once after the end marker when the archive does not hold what
  // its header announces: EntriesFound differs from FileCount, or
  // BytesFound (when known) from TotalSize. StoredName and Filename empty.
  rnCountsDiffer,
  // The file-ID list could not be decoded (a damaged chunk), so its bytes
  // cannot be counted: BytesFound is not known. Raised once in a run; the
  // run goes on, since the list is never restored. StoredName "FILE:LIST",
  // Filename empty, Detail: why the chunk could not be decoded.
  rnFileListUncounted,
  // With PassOverDamage: the entry's data is damaged (a chunk that cannot
  // be decoded), so the entry is passed over and the file already at the
  // target, if any, is left as it was. Detail: why the chunk could not be
  // decoded.
  rnDamagedPassedOver,
  // With StartAtLaterVolume, the archive given is a further volume, which
  // begins inside an entry of an earlier one: that entry's data there is
  // passed over, and without the header nothing is held against its counts.
  // Raised once, before any entry. StoredName and Filename empty, Detail:
  // the volume's file name.
  rnStartsInsideEntry,
};

// StoredName: the entry's name in the archive; Filename: the target name;
// Detail: what the notice says more (empty for most).
using TRestoreNoticeEvent = std::function<void(
    platform::TObject* Sender, const std::string& StoredName, const std::string& Filename,
    TRestoreNotice Notice, const std::string& Detail)>;

// Every drive letter except Z:, which on the host names the root of the
// file system and so is not a place that stored names may reach by default.
inline constexpr const char* kDefaultRestoreDrives = "ABCDEFGHIJKLMNOPQRSTUVWXY";

}  // namespace engine

#endif  // VASTOR_ENGINE_READER_RESTORE_NOTICE_H_
