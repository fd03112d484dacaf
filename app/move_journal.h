// The journal of a move of restored tables: a small file in the alias
// directory that names, for each table being replaced, the complete restored
// copy beside it and the name its old copy is moved to. It is on the disk
// before the first table changes and removed when the move is done, so that
// a move cut short by a crash can be finished at the next start.
#ifndef VASTOR_APP_MOVE_JOURNAL_H_
#define VASTOR_APP_MOVE_JOURNAL_H_

#include <optional>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace app {

// The journal's name in the alias directory.
inline constexpr char kMoveJournalName[] = "~VBMOVE.JNL";

// One table of a move; names without a directory, all in the alias directory.
struct JournalEntry {
  std::string table;
  std::string fresh;  // the restored copy
  std::string old;    // where the table's old copy goes; empty for a new table
};

// Writes the journal of entries into alias_dir and flushes it. Raises the
// file system's errors.
void WriteMoveJournal(platform::FileSystem& fs, const std::string& alias_dir,
                      const std::vector<JournalEntry>& entries);

// The entries of the journal in alias_dir when it is complete (its last line
// was written), nullopt when it was cut short. Raises the file system's
// errors.
std::optional<std::vector<JournalEntry>> ReadMoveJournal(platform::FileSystem& fs,
                                                         const std::string& alias_dir);

}  // namespace app

#endif  // VASTOR_APP_MOVE_JOURNAL_H_
