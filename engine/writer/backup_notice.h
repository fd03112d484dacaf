// Why Backup leaves a file out, or what else its caller should know about
// the selection or a stored file: told through OnBackupNotice. Files left
// out are told while the files are selected, before the archive is written;
// a file that changed while it was read, once its data is written; a file
// whose archive attribute could not be cleared, when attributes are
// cleared.
#ifndef VASTOR_ENGINE_WRITER_BACKUP_NOTICE_H_
#define VASTOR_ENGINE_WRITER_BACKUP_NOTICE_H_

#include <cstdint>
#include <functional>
#include <string>

#include "platform/component.h"

namespace engine {

enum TBackupNotice : uint8_t {
  // Filename: a specification, as given, that matches no file (not a file
  // left out; in an incremental run an unchanged file it matches counts,
  // though it is not taken); Detail empty.
  bnNothingSelected,
  // A file or directory whose name the code page cannot spell (or that holds
  // a character no drive path can carry, such as "|"): Filename is its
  // directory's drive path followed by the name with '?' for each missing
  // character, Detail the name as the host spells it (UTF-8). Left out (a
  // directory, met while recursing, with all it holds).
  bnUnspellableName,
  // A file whose stored name would be that of a different file selected
  // before (the names differ only in case): Filename its drive path, Detail
  // the drive path of the file kept. Left out.
  bnNameClash,
  // A link to a directory met while recursing: not entered, so that a link
  // to a parent cannot select the same files again and again. Filename: the
  // link's drive path; Detail empty. Left out.
  bnLinkedDirectory,
  // A link whose target does not exist: nothing to store. Filename: the
  // link's drive path; Detail empty. Left out.
  bnLinkLeadsNowhere,
  // An entry that is neither a file nor a directory (a device, a pipe, a
  // socket), which cannot be stored as a file. Filename: its drive path;
  // Detail empty. Left out.
  bnNotAFile,
  // A file that changed between its open and its last read (it grew, or
  // was written to): stored as it was read, which may mix old and new
  // bytes, under the date taken at the open. Told after its data was
  // written, before OnFileStored; its archive attribute is left set, so
  // the next incremental run takes it again. Filename: its drive path;
  // Detail empty. Not left out.
  bnChangedWhileRead,
  // A stored file whose archive attribute could not be cleared: the next
  // incremental run takes it again. Filename: its drive path; Detail: the
  // host's reason. Not left out.
  bnNotMarked,
};

using TBackupNoticeEvent =
    std::function<void(platform::TObject* Sender, const std::string& Filename, TBackupNotice Notice,
                       const std::string& Detail)>;

}  // namespace engine

#endif  // VASTOR_ENGINE_WRITER_BACKUP_NOTICE_H_
