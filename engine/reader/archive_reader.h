// Reads an archive record by record, volume by volume: the one place on the
// reading side that knows the byte layout and checks every length before
// using it. Restore and the archive inspector are its two users; each
// decides for itself what a record means and what to make of damage.
//
// A read that comes up short at the end of a volume, and a length that no
// record can have, raise ArchiveDamage; a read that the host fails (a read
// error, with the host's words for it) raises ArchiveReadFailure, which is
// not damage. Nothing is read into memory of a size that the archive
// dictates. The reader keeps no more than the volume it stands in.
//
// Volumes are files opened by name through the file system, the first one
// given and each further one named by the continuation record that ends the
// volume before it; or a single caller's stream, borrowed and never
// released. A stream that cannot seek (a pipe) is read straight through:
// what is passed over is read and dropped, and nothing goes back.
//
// The first volume read need not be the set's first: a further volume
// begins with the data block that goes on from the volume before, which
// ProbeStart tells apart from a header by its first bytes.
#ifndef VASTOR_ENGINE_READER_ARCHIVE_READER_H_
#define VASTOR_ENGINE_READER_ARCHIVE_READER_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/format.h"
#include "engine/reader/archive_damage.h"
#include "engine/reader/chunk_record.h"
#include "platform/file_system.h"
#include "platform/stream.h"

namespace engine {

// Longer than any Windows path: a longer record is damage.
inline constexpr int32_t kMaxRecordLength = 32767;

struct ArchiveRecord {
  enum class Kind {
    kEnd,           // the end marker
    kPassedOver,    // a negative length: nothing follows it
    kEntry,         // a file entry: text is its stored name; its date comes next
    kContinuation,  // text begins with "NEXT:DISK": the volume ends here
  };
  Kind kind = Kind::kEnd;
  std::string text;
};

class ArchiveReader {
 public:
  // The archive whose first volume is the file first_volume; call
  // OpenVolume before reading.
  ArchiveReader(platform::FileSystem& fs, std::string first_volume);
  // The archive in a caller's stream, from its current position: one
  // volume, already open.
  explicit ArchiveReader(platform::Stream& stream);
  ArchiveReader(const ArchiveReader&) = delete;
  ArchiveReader& operator=(const ArchiveReader&) = delete;

  // --- Volumes.
  bool in_stream() const { return fs_ == nullptr; }
  int volume_number() const { return volume_number_; }
  // The current volume's file name; ":STREAM" for a caller's stream.
  const std::string& volume_name() const { return volume_name_; }
  // Opens the current volume's file for reading from its start; the file
  // system's exception when it cannot.
  void OpenVolume();
  // Releases the current volume's file; a caller's stream stays as it is.
  void ReleaseVolume();
  // Releases the current volume and makes the one that next names the
  // current one (its number and file name), not yet open.
  void TurnTo(const Continuation& next);
  // True when nothing follows in the current volume; reads a byte to tell
  // (ArchiveReadFailure when the host cannot).
  bool AtEndOfVolume();
  // Looks at up to the first 4 bytes of the volume just opened; they stay
  // to be read. A block magic there is a further volume, which begins
  // inside an entry of an earlier one: its kind is given, and the volume
  // takes its number from its name's three-digit extension (0, not known,
  // without one). Anything else is kUnknown: a header's title length, as no
  // title is the millions of bytes that a magic would make it.
  BlockKind ProbeStart();
  // True when next may name the volume after the current one: the number
  // after its own, or any further volume's when its own is not known.
  bool MayFollow(const Continuation& next) const;

  // --- Records.
  // The header, field by field: the title, of which up to kept bytes are
  // kept, then TotalSize, then FileCount.
  std::string ReadTitle(size_t kept);
  int32_t ReadTotalSize() { return ReadInt32("the header"); }
  int32_t ReadFileCount() { return ReadInt32("the header"); }
  // The next record length and the text that follows a positive one.
  ArchiveRecord NextRecord();
  // The date that follows an entry's name.
  int32_t ReadDate();

  // --- Data blocks.
  BlockKind ReadBlockMagic();
  // The next record of a current block, into chunk; never raises: what goes
  // wrong is kept in chunk.failure or chunk.read_failure. With read_payload clear a chunk's bytes
  // are passed over without being read.
  void ReadChunk(ChunkRecord& chunk, bool read_payload);
  // The byte count of a legacy block, read after its magic.
  int64_t ReadLegacyTotal();
  // The next chunk of a legacy block into input (kLegacyChunkSize bytes);
  // gives its length.
  int32_t ReadLegacyChunk(uint8_t* input);
  // False when the current volume is read straight through (a caller's
  // stream that only moves forward): nothing goes back to a Position, and
  // what is passed over is read.
  bool CanReturn() const { return volume_->Seekable(); }
  // Where reading stands in the volume, for a reader ahead that may have to
  // go back; ArchiveReadFailure when the host cannot tell.
  int64_t Position();
  // Goes back (or on) to a position that Position gave; only where
  // CanReturn. ArchiveReadFailure when the host cannot move there.
  void ReturnTo(int64_t position);
  // Where reading stands in the current volume's file, counted by the
  // reader from the file's start: unlike Position it asks nothing of the
  // host, so it costs no call and cannot fail; for finding a record again
  // later. -1 in a caller's stream, and after a read that failed.
  int64_t Offset() const { return offset_; }

 private:
  void Read(void* buffer, int64_t count, const char* field);
  int32_t ReadInt32(const char* field);
  // Moves past count bytes without keeping them.
  void Skip(int64_t count, const char* field);
  // A move the host refused: the volume, not the archive, has failed.
  [[noreturn]] void SeekFailed();
  // Takes up to count of the held bytes into buffer; gives how many.
  int64_t TakeHeld(void* buffer, int64_t count);

  platform::FileSystem* fs_ = nullptr;
  std::string volume_name_;
  int volume_number_ = 1;
  std::unique_ptr<platform::FileStream> volume_file_;
  platform::Stream* volume_ = nullptr;
  int64_t offset_ = -1;
  // What Skip reads into on a volume that cannot seek; made when first
  // needed.
  std::unique_ptr<uint8_t[]> discard_;
  // Bytes that ProbeStart looked at, still to be read: a stream that cannot
  // seek cannot give them again.
  uint8_t held_[4] = {};
  int held_from_ = 0;
  int held_to_ = 0;
};

}  // namespace engine

#endif  // VASTOR_ENGINE_READER_ARCHIVE_READER_H_
