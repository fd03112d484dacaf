// Damage that the archive reader finds: a field that the volume ends
// inside, or a length that no record of the format can have; and, apart
// from it, a volume that the host cannot read.
//
// It is refused like a read past the end of the volume: an EReadError
// ("Stream read error", with the host's words when a read came up short),
// which is how Restore has always reported it. Besides, it tells in the
// reader's terms what was wrong, for a walk that reports damage instead of
// failing on it.
#ifndef VASTOR_ENGINE_READER_ARCHIVE_DAMAGE_H_
#define VASTOR_ENGINE_READER_ARCHIVE_DAMAGE_H_

#include <cstdint>
#include <string>
#include <utility>

#include "platform/errors.h"

namespace engine {

enum class Damage {
  kEndsEarly,          // the volume ends inside field()
  kNegativeTitle,      // the header's title length is below 0
  kRecordTooLong,      // a record length of value() bytes, above kMaxRecordLength
  kChunkTooLong,       // a current chunk of value() bytes, above kChunkSize
  kLegacyChunkLength,  // a legacy chunk length value() outside 1..kLegacyChunkSize
};

class ArchiveDamage : public platform::EReadError {
 public:
  // A length that no record can have.
  ArchiveDamage(Damage kind, int64_t value) : kind_(kind), value_(value) {}
  // The volume ends inside field ("a chunk length"); reason: the host's
  // words for the short read, if any.
  static ArchiveDamage EndsEarly(const char* field, std::string reason) {
    ArchiveDamage damage(std::move(reason));
    damage.field_ = field;
    return damage;
  }

  Damage kind() const { return kind_; }
  int64_t value() const { return value_; }
  const char* field() const { return field_; }

 private:
  explicit ArchiveDamage(std::string reason)
      : platform::EReadError(std::move(reason)), kind_(Damage::kEndsEarly) {}

  Damage kind_;
  int64_t value_ = 0;
  const char* field_ = "";
};

// Not damage: the host could not read a volume (a failing disk, EIO), where
// a read that came up short with the host's words for why. Nothing is
// known of the rest of the archive. "Cannot read archive", with the host's
// words as its reason, and the volume it concerns.
class ArchiveReadFailure : public platform::Exception {
 public:
  ArchiveReadFailure(std::string volume, std::string reason)
      : platform::Exception("Cannot read archive", std::move(reason)), volume_(std::move(volume)) {}

  // The volume's file name (a drive path); ":STREAM" for a caller's stream.
  const std::string& volume() const { return volume_; }

 private:
  std::string volume_;
};

}  // namespace engine

#endif  // VASTOR_ENGINE_READER_ARCHIVE_DAMAGE_H_
