/*
 * Works out DOS attributes from a file's status, its stored record and whether its stamp matched,
 * and builds the record to store.
 */
#include "platform/file_system.h"
#include "platform/posix/attribute_store.h"

namespace platform::posix {

int DosAttributes(const struct stat& st, const std::optional<DosRecord>& record, bool stamped) {
  const int kept = record ? record->attributes & (kFaHidden | kFaSysFile | kFaArchive) : 0;
  if (S_ISDIR(st.st_mode)) return kFaDirectory | kept;
  int attributes = kept & (kFaHidden | kFaSysFile);
  if ((st.st_mode & S_IWUSR) == 0) attributes |= kFaReadOnly;
  // A cleared archive bit needs both a record without it and a matching stamp; a file with no
  // record has the bit set.
  if (!NeedsStamp(st, record) || !stamped) attributes |= kFaArchive;
  return attributes;
}

bool NeedsStamp(const struct stat& st, const std::optional<DosRecord>& record) {
  return record && !S_ISDIR(st.st_mode) && (record->attributes & kFaArchive) == 0;
}

DosRecord MakeRecord(const struct stat& st, int attributes) {
  DosRecord record;
  record.attributes = attributes & (kFaReadOnly | kFaHidden | kFaSysFile | kFaArchive);
  if (S_ISDIR(st.st_mode)) record.attributes = (record.attributes & ~kFaReadOnly) | kFaDirectory;
  return record;
}

}  // namespace platform::posix
