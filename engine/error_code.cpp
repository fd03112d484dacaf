#include "engine/error_code.h"

#include <zlib.h>

namespace engine {

std::string ErrorMessage(int32_t code) {
  switch (static_cast<BackupError>(code)) {
    case BackupError::kCannotReadFile:
      return "Cannot read file";
    case BackupError::kOverwritingFailed:
      return "Overwriting file failed";
    case BackupError::kCannotReadArchive:
      return "Cannot read archive";
    case BackupError::kCannotWriteArchive:
      return "Cannot write to archive";
    case BackupError::kInvalidArchiveType:
      return "Invalid archive type";
    case BackupError::kCompressionError:
      return "Compression error";
    case BackupError::kCannotCreateTempFile:
      return "Cannot create temporary file to save the file IDs";
    default:
      return "";
  }
}

std::string ZlibFailure(int zlib_result, const char* zlib_message) {
  if (zlib_result == Z_OK || zlib_result == Z_STREAM_END) return "";
  // A stream that wants a preset dictionary cannot be decoded here: taking
  // it as a chunk without output would lose data without a word.
  if (zlib_result == Z_NEED_DICT) return "needs a preset dictionary";
  if (zlib_message != nullptr) return zlib_message;
  switch (zlib_result) {
    case Z_MEM_ERROR:
      return "out of memory";
    case Z_BUF_ERROR:
      return "no progress possible";
    case Z_VERSION_ERROR:
      return "zlib version mismatch";
    default:
      return "error " + std::to_string(zlib_result);
  }
}

}  // namespace engine
