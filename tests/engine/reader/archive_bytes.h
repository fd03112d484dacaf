// Builders of archive bytes for reader tests, record by record, so that each
// test states the archive it reads.
#ifndef VASTOR_TESTS_ENGINE_READER_ARCHIVE_BYTES_H_
#define VASTOR_TESTS_ENGINE_READER_ARCHIVE_BYTES_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

using Bytes = std::vector<uint8_t>;

Bytes Int32(int32_t value);
Bytes TextBytes(const std::string& text);
std::string AsString(const Bytes& bytes);
Bytes Cat(std::initializer_list<Bytes> parts);
// The first n bytes of data (all of it when shorter).
Bytes Prefix(const Bytes& data, size_t n);
// Pseudo-random bytes that do not compress.
Bytes Noise(size_t size, uint32_t seed);
// Text-like bytes that compress well.
Bytes Prose(size_t size);

// A complete zlib stream of data at level.
Bytes ZlibStream(const Bytes& data, int level = 9);

// One chunk of a current block: its int32 length and payload.
Bytes CompressedChunk(const Bytes& data, int level = 9);
Bytes StoredChunk(const Bytes& data);
Bytes RawChunk(int32_t length, const Bytes& payload);

// A current block: the magic "EC2\0", the chunks, the terminator.
Bytes CurrentBlock(std::initializer_list<Bytes> chunks);
// A current block of data cut into 16384-byte chunks, compressed where the
// stream fits the chunk size, as the writer does.
Bytes CurrentBlockOf(const Bytes& data, int level = 9);

Bytes Header(const std::string& title, int32_t total_size, int32_t file_count);
// A file entry's name and date; its data block must follow.
Bytes Entry(const std::string& name, int32_t date);
Bytes Continuation(int volume);
Bytes EndMarker();

// Where the payload of a compressed chunk lies in an archive: its volume (0
// for the first), its offset there and its length.
struct ChunkSpan {
  size_t volume;
  size_t at;
  size_t size;
};
// The compressed chunks of an intact archive of current blocks, given as the
// bytes of its volumes, walked as a reader walks it.
std::vector<ChunkSpan> CompressedChunkSpans(const std::vector<std::string>& volumes);
// The records of such an archive: each record length with what follows it
// up to the data block (name and date), and the end marker.
std::vector<ChunkSpan> RecordSpans(const std::vector<std::string>& volumes);

}  // namespace testing_support

#endif  // VASTOR_TESTS_ENGINE_READER_ARCHIVE_BYTES_H_
