// Whether a zlib stream is one that the quicker decoder may answer for:
// zlib and that decoder part ways on some damaged streams (a reserved
// length or distance code, an alphabet larger than the format allows, a
// Huffman code that does not fill its code space), where the quicker one
// still gives data and zlib reports an error. A stream of a single final
// block, stored or with Huffman codes that zlib itself accepts, holds none
// of those; every other stream is left to zlib.
#ifndef VASTOR_ENGINE_READER_ZLIB_BLOCK_CHECK_H_
#define VASTOR_ENGINE_READER_ZLIB_BLOCK_CHECK_H_

#include <cstdint>

namespace engine {

// True when size bytes at data begin a zlib stream whose first block is its
// last and is either stored or carries its own Huffman codes that are
// complete, within the format's alphabets and hold the end-of-block code.
bool IsPlainSingleBlock(const uint8_t* data, int size);

}  // namespace engine

#endif  // VASTOR_ENGINE_READER_ZLIB_BLOCK_CHECK_H_
