#include "platform/file_system.h"
#include "platform/posix/attribute_store.h"

namespace platform::posix {

int DosAttributes(const struct stat& st, const std::optional<DosRecord>& record) {
  const int kept = record ? record->attributes & (kFaHidden | kFaSysFile | kFaArchive) : 0;
  if (S_ISDIR(st.st_mode)) return kFaDirectory | kept;
  int attributes = kept & (kFaHidden | kFaSysFile);
  if ((st.st_mode & S_IWUSR) == 0) attributes |= kFaReadOnly;
  const bool changed = record && record->stamped &&
                       (record->mtime_sec != st.st_mtim.tv_sec ||
                        record->mtime_nsec != st.st_mtim.tv_nsec || record->size != st.st_size);
  if (!record || (kept & kFaArchive) != 0 || changed) attributes |= kFaArchive;
  return attributes;
}

DosRecord MakeRecord(const struct stat& st, int attributes) {
  DosRecord record;
  record.attributes = attributes & (kFaReadOnly | kFaHidden | kFaSysFile | kFaArchive);
  if (S_ISDIR(st.st_mode)) {
    record.attributes = (record.attributes & ~kFaReadOnly) | kFaDirectory;
    return record;
  }
  if ((attributes & kFaArchive) == 0) {
    record.stamped = true;
    record.mtime_sec = st.st_mtim.tv_sec;
    record.mtime_nsec = st.st_mtim.tv_nsec;
    record.size = st.st_size;
  }
  return record;
}

}  // namespace platform::posix
