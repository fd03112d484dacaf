#include "engine/reader/written_targets.h"

#include <exception>
#include <utility>

#include "engine/reader/archive_reader.h"

namespace engine {
namespace {

// A place packs into one word: a bit that marks the slot taken, the volume
// (at most 999), whether the target is keyed, and the offset.
constexpr uint64_t kTaken = uint64_t{1} << 63;
constexpr int kVolumeShift = 53;
constexpr uint64_t kVolumeMask = 0x3FF;
constexpr uint64_t kKeyed = uint64_t{1} << 52;
constexpr uint64_t kOffsetMask = kKeyed - 1;
// The offset where there is none to read back from.
constexpr uint64_t kNoOffset = kOffsetMask;

constexpr size_t kFirstSlots = 64;

}  // namespace

WrittenTargets::WrittenTargets(platform::FileSystem* fs, KeyOf key_of,
                               platform::NameHashFunction hash)
    : fs_(fs), key_of_(std::move(key_of)), hash_(hash), seed_(platform::FreshHashSeed()) {}

void WrittenTargets::AddVolume(int number, const std::string& file_name) {
  if (number < 1) return;
  if (volumes_.size() < static_cast<size_t>(number)) volumes_.resize(number);
  volumes_[number - 1] = file_name;
}

uint64_t WrittenTargets::Pack(const Place& place) {
  const bool known = place.offset >= 0 && static_cast<uint64_t>(place.offset) < kNoOffset &&
                     place.volume >= 1 && static_cast<uint64_t>(place.volume) <= kVolumeMask;
  if (!known) return kTaken | kNoOffset;
  return kTaken | static_cast<uint64_t>(place.volume) << kVolumeShift | (place.keyed ? kKeyed : 0) |
         static_cast<uint64_t>(place.offset);
}

WrittenTargets::Place WrittenTargets::Unpack(uint64_t packed) {
  Place place;
  place.volume = static_cast<int>(packed >> kVolumeShift & kVolumeMask);
  place.keyed = (packed & kKeyed) != 0;
  const uint64_t offset = packed & kOffsetMask;
  place.offset = offset == kNoOffset ? -1 : static_cast<int64_t>(offset);
  return place;
}

std::optional<std::string> WrittenTargets::Record(const std::string& key, const Place& place) {
  // At most three quarters taken, so that a search ends soon at a free slot.
  if ((count_ + 1) * 4 > slots_.size() * 3) Grow();
  const uint64_t hash = hash_(key, seed_);
  const size_t mask = slots_.size() - 1;
  for (size_t at = hash & mask;; at = (at + 1) & mask) {
    Slot& slot = slots_[at];
    if (slot.place == 0) {
      slot = Slot{hash, Pack(place)};
      ++count_;
      return std::nullopt;
    }
    if (slot.hash != hash) continue;
    Earlier earlier = Compare(slot, key);
    if (!earlier.same) continue;
    slot.place = Pack(place);
    return std::move(earlier.stored_name);
  }
}

void WrittenTargets::Grow() {
  std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>());
  slots_.resize(old.empty() ? kFirstSlots : old.size() * 2);
  const size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.place == 0) continue;
    size_t at = slot.hash & mask;
    while (slots_[at].place != 0) at = (at + 1) & mask;
    slots_[at] = slot;
  }
}

WrittenTargets::Earlier WrittenTargets::Compare(const Slot& slot, const std::string& key) const {
  const Place place = Unpack(slot.place);
  std::optional<std::string> stored_name;
  if (fs_ != nullptr && place.offset >= 0) stored_name = ReadBack(place);
  if (!stored_name) return Earlier{true, std::string()};
  if (!place.keyed) return Earlier{true, std::move(*stored_name)};
  const std::string earlier_key = key_of_(*stored_name);
  if (earlier_key == key) return Earlier{true, std::move(*stored_name)};
  // Another target whose hash meets this one's by chance.
  if (hash_(earlier_key, seed_) == slot.hash) return Earlier{};
  // What stands there now did not write the target: the volume has changed.
  return Earlier{true, std::string()};
}

std::optional<std::string> WrittenTargets::ReadBack(const Place& place) const {
  if (static_cast<size_t>(place.volume) > volumes_.size()) return std::nullopt;
  const std::string& volume = volumes_[place.volume - 1];
  if (volume.empty()) return std::nullopt;
  try {
    ArchiveReader reader(*fs_, volume);
    reader.OpenVolume();
    reader.ReturnTo(place.offset);
    ArchiveRecord record = reader.NextRecord();
    if (record.kind != ArchiveRecord::Kind::kEntry) return std::nullopt;
    return std::move(record.text);
  } catch (const std::exception&) {
    // A volume that cannot be read again costs the notice the earlier name,
    // not the notice itself: the hash decides.
    return std::nullopt;
  }
}

}  // namespace engine
