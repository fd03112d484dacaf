/*
 * Decodes a whole chunk in one call to libdeflate, when the build has it, and otherwise refuses
 * every chunk. The constructor makes a decoder only when Enabled allows it, and Inflate takes a
 * missing decoder as a refusal. A refusal is no error: it sends the caller to zlib.
 */
#include "engine/reader/whole_chunk_inflater.h"

#include <cstdlib>
#include <cstring>

#include "engine/format.h"
#include "engine/reader/zlib_block_check.h"

#ifdef VASTOR_HAVE_LIBDEFLATE
#include <libdeflate.h>
#endif

namespace engine {

#ifdef VASTOR_HAVE_LIBDEFLATE

struct WholeChunkInflater::Decoder {
  // Null when the allocation fails; Inflate tests for that and refuses.
  libdeflate_decompressor* handle = libdeflate_alloc_decompressor();
};

WholeChunkInflater::WholeChunkInflater() {
  if (Enabled()) decoder_ = std::make_unique<Decoder>();
}

WholeChunkInflater::~WholeChunkInflater() {
  if (decoder_ != nullptr) libdeflate_free_decompressor(decoder_->handle);
}

bool WholeChunkInflater::Enabled() {
  // A static local is set up once, so a later change of the variable has no effect. Unset, empty
  // or "0" keeps the decoder on; any other value turns it off.
  static const bool enabled = [] {
    const char* off = std::getenv("VASTOR_INFLATE_ZLIB_ONLY");
    return off == nullptr || off[0] == '\0' || std::strcmp(off, "0") == 0;
  }();
  return enabled;
}

bool WholeChunkInflater::Inflate(const uint8_t* input, int size, uint8_t* output, int capacity,
                                 int& produced) {
  if (decoder_ == nullptr || decoder_->handle == nullptr || size <= 0 || capacity <= 0 ||
      !IsPlainSingleBlock(input, size)) {
    return false;
  }
  size_t used = 0;
  size_t given = 0;
  const libdeflate_result result =
      libdeflate_zlib_decompress_ex(decoder_->handle, input, static_cast<size_t>(size), output,
                                    static_cast<size_t>(capacity), &used, &given);
  // Input left over is refused here, so that zlib gets to report it. The limit on given matters
  // when capacity is larger than a chunk. On refusal, produced keeps the caller's value.
  if (result != LIBDEFLATE_SUCCESS || used != static_cast<size_t>(size) ||
      given > static_cast<size_t>(kChunkSize)) {
    return false;
  }
  produced = static_cast<int>(given);
  return true;
}

#else  // Without the quick decoder every chunk goes through zlib.

struct WholeChunkInflater::Decoder {};

WholeChunkInflater::WholeChunkInflater() = default;
WholeChunkInflater::~WholeChunkInflater() = default;

bool WholeChunkInflater::Enabled() { return false; }

bool WholeChunkInflater::Inflate(const uint8_t*, int, uint8_t*, int, int&) { return false; }

#endif

}  // namespace engine
