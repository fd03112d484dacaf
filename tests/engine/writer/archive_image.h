// A test's independent view of an archive: its volumes' bytes parsed into
// header, entries, data blocks with their chunk lengths and decoded bytes,
// continuation records and the end marker. Malformed structure is a test
// failure.
#ifndef VASTOR_TESTS_ENGINE_WRITER_ARCHIVE_IMAGE_H_
#define VASTOR_TESTS_ENGINE_WRITER_ARCHIVE_IMAGE_H_

#include <cstdint>
#include <string>
#include <vector>

namespace testing_archive {

struct Block {
  int volume = 0;                // 1 for the first volume
  std::vector<int32_t> lengths;  // each chunk's length field
  std::vector<size_t> sizes;     // each chunk's decoded size
  std::string data;              // the block's decoded bytes
  bool terminated = false;       // its terminator was found
};

struct Entry {
  std::string name;
  int32_t date = 0;
  std::vector<Block> blocks;  // the first, then one per further volume
  std::string Content() const;
  std::vector<int32_t> Lengths() const;
  std::vector<size_t> Sizes() const;
};

struct Image {
  std::string title;
  int32_t total_size = 0;
  int32_t file_count = 0;
  std::vector<Entry> entries;
  std::vector<std::string> continuations;  // texts such as "NEXT:DISK002"
  bool end_marker = false;
  bool truncated = false;  // the bytes ended inside a record or block
};

// Parses the volumes' bytes, the first volume first.
Image Parse(const std::vector<std::string>& volumes);
inline Image Parse(const std::string& archive) { return Parse(std::vector<std::string>{archive}); }

// Little-endian int32 at offset.
int32_t Int32At(const std::string& bytes, size_t offset);
// The 4 bytes of a little-endian int32.
std::string Int32(int32_t value);

// The 112-byte reference archive of two files: title "Vastor",
// c:\data\a.txt holding "abc" and c:\data\b.txt holding "hello", both
// dated 0x2A6F53C0, at level 9.
std::string TwoFileArchive();

}  // namespace testing_archive

#endif  // VASTOR_TESTS_ENGINE_WRITER_ARCHIVE_IMAGE_H_
