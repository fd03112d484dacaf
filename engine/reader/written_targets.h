// The targets that one Restore run has put in place, to tell a target that
// a later entry writes again. A target is kept as a 64-bit hash of its key
// (the expanded, upper-cased target name) and where the entry that wrote it
// stands in the archive: 16 bytes in a flat table, whatever the names.
//
// When a hash comes again, the earlier entry's stored name is read back
// from its volume (a reading of its own, through the file system) and the
// key it leads to is compared with the new one, so that two targets whose
// hashes meet by chance are still two. The hash alone decides where the
// name cannot be read back: in a caller's stream, which cannot be read
// twice, when the volume is no longer there (another diskette is in the
// drive), when what stands there now is not the entry that wrote the target
// (its key has another hash), and for a target that an OnRestoreFile
// handler named (the stored name does not lead to it). Two keys meet in a
// hash by chance only (platform/name_hash.h).
#ifndef VASTOR_ENGINE_READER_WRITTEN_TARGETS_H_
#define VASTOR_ENGINE_READER_WRITTEN_TARGETS_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/name_hash.h"

namespace engine {

class WrittenTargets {
 public:
  // The key of the target that a stored name leads to.
  using KeyOf = std::function<std::string(const std::string& stored_name)>;

  // Where the entry that wrote a target stands.
  struct Place {
    int volume = 1;
    // The offset of the entry's record in its volume; -1 where the name
    // cannot be read back.
    int64_t offset = -1;
    // The target is the one that key_of gives for the entry's stored name.
    bool keyed = true;
  };

  // fs: where volumes are read again; null for a caller's stream.
  WrittenTargets(platform::FileSystem* fs, KeyOf key_of,
                 platform::NameHashFunction hash = platform::NameHash);

  // The file of a volume of the run, for reading an entry's name back.
  void AddVolume(int number, const std::string& file_name);

  // Records that the entry at place wrote the target of key. Nothing when no
  // earlier entry of the run wrote that target; else the earlier entry's
  // stored name (empty when it cannot be read back), and the target counts
  // from now on as the entry's at place.
  std::optional<std::string> Record(const std::string& key, const Place& place);

  // Targets recorded.
  size_t size() const { return count_; }

 private:
  struct Slot {
    uint64_t hash = 0;
    uint64_t place = 0;  // Pack(); 0 for an empty slot
  };
  // What a slot of the same hash says of a key.
  struct Earlier {
    bool same = false;
    std::string stored_name;
  };

  static uint64_t Pack(const Place& place);
  static Place Unpack(uint64_t packed);
  void Grow();
  Earlier Compare(const Slot& slot, const std::string& key) const;
  // The stored name of the entry whose record stands at place; nothing when
  // it cannot be read there.
  std::optional<std::string> ReadBack(const Place& place) const;

  platform::FileSystem* fs_;
  KeyOf key_of_;
  platform::NameHashFunction hash_;
  uint64_t seed_;
  std::vector<std::string> volumes_;  // by number, from 1
  std::vector<Slot> slots_;           // a power of two of them, or none
  size_t count_ = 0;
};

}  // namespace engine

#endif  // VASTOR_ENGINE_READER_WRITTEN_TARGETS_H_
