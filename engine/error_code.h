// The engine's error codes, as ErrorCode and OnError carry them, and their
// English messages.
#ifndef VASTOR_ENGINE_ERROR_CODE_H_
#define VASTOR_ENGINE_ERROR_CODE_H_

#include <cstdint>
#include <string>

namespace engine {

enum class BackupError : int32_t {
  kNone = 0,
  kCannotReadFile = 1,      // a file could not be archived or restored
  kOverwritingFailed = 2,   // kept with its message; nothing sets it
  kCannotReadArchive = 3,   // the message of the exception when an archive cannot be opened
  kCannotWriteArchive = 4,  // the archive or a further volume could not be created or written
  kInvalidArchiveType = 5,  // the message of the exception for an unknown block magic
  kCompressionError = 6,    // zlib could not set up or run a (de)compression
  kCannotCreateTempFile = 7,
};

constexpr int32_t ToCode(BackupError error) { return static_cast<int32_t>(error); }

// The English message of a code; empty for a code outside the enumeration.
std::string ErrorMessage(int32_t code);
inline std::string ErrorMessage(BackupError error) { return ErrorMessage(ToCode(error)); }

// The engine's words for a zlib result: empty for Z_OK and Z_STREAM_END,
// else why the stream failed, with zlib's own message when it gives one.
// Callers for which Z_BUF_ERROR only means "output area full" test it first.
std::string ZlibFailure(int zlib_result, const char* zlib_message);

}  // namespace engine

#endif  // VASTOR_ENGINE_ERROR_CODE_H_
