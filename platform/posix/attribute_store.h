// Where the layer keeps the DOS attributes that a host file system lacks:
// hidden, system and archive. Whether a file has changed since its archive
// attribute was cleared is told by its stamp (change_stamps.h).
//
// The usual store is the extended attribute "user.DOSATTRIB" that Samba and
// Wine use ("0x%x" of the attribute bits). Where a file system has no
// extended attributes the records go to a log file in a state folder
// outside every drive.
#ifndef VASTOR_PLATFORM_POSIX_ATTRIBUTE_STORE_H_
#define VASTOR_PLATFORM_POSIX_ATTRIBUTE_STORE_H_

#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform::posix {

struct DosRecord {
  int attributes = 0;  // kFa* bits as last set
};

class AttributeStore {
 public:
  virtual ~AttributeStore() = default;
  // The record of the entry at host_path with status st; nullopt when it has
  // none.
  virtual std::optional<DosRecord> Load(const std::string& host_path, const struct stat& st) = 0;
  // Stores the record; 0 or the errno value of the failure.
  virtual int Save(const std::string& host_path, const struct stat& st,
                   const DosRecord& record) = 0;
  // The layer renamed or removed an entry; a store that is not bound to the
  // file itself follows.
  virtual void Moved(const std::string& from, const std::string& to) = 0;
  virtual void Removed(const std::string& host_path) = 0;
};

// The log file "dosattrib.log" in state_dir (created when first needed).
std::unique_ptr<AttributeStore> NewStateFileStore(std::string state_dir);
// Extended attributes, and fallback for files whose file system has none.
std::unique_ptr<AttributeStore> NewXattrStore(std::unique_ptr<AttributeStore> fallback);

// The attribute bits of an entry from its host status and record: read-only
// is the owner's write permission; a file without a record is new and so
// has the archive attribute; a file whose record has it cleared has it all
// the same unless stamped (its stamp matches: it is as it was when the
// attribute was cleared).
int DosAttributes(const struct stat& st, const std::optional<DosRecord>& record, bool stamped);
// True when the archive attribute of the entry with status st and record
// depends on its stamp: a file whose record has the attribute cleared.
bool NeedsStamp(const struct stat& st, const std::optional<DosRecord>& record);
// The record that stores attributes for the entry with status st.
DosRecord MakeRecord(const struct stat& st, int attributes);

}  // namespace platform::posix

#endif  // VASTOR_PLATFORM_POSIX_ATTRIBUTE_STORE_H_
