// Damage that the archive reader finds: a field that the volume ends
// inside, or a length that no record of the format can have.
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

}  // namespace engine

#endif  // VASTOR_ENGINE_READER_ARCHIVE_DAMAGE_H_
