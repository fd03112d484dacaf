// The engine's error codes with their English messages, and its words for
// each zlib result.
#include "engine/error_code.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace {

using engine::BackupError;

// The numbers are written out beside the names, so reordering the enumeration fails here. Both
// forms of ErrorMessage, by number and by enumerator, must give the same text.
TEST(ErrorCodeTest, EveryCodeHasItsMessage) {
  const struct {
    BackupError error;
    int32_t code;
    const char* message;
  } cases[] = {
      {BackupError::kNone, 0, ""},
      {BackupError::kCannotReadFile, 1, "Cannot read file"},
      {BackupError::kOverwritingFailed, 2, "Overwriting file failed"},
      {BackupError::kCannotReadArchive, 3, "Cannot read archive"},
      {BackupError::kCannotWriteArchive, 4, "Cannot write to archive"},
      {BackupError::kInvalidArchiveType, 5, "Invalid archive type"},
      {BackupError::kCompressionError, 6, "Compression error"},
      {BackupError::kCannotCreateTempFile, 7, "Cannot create temporary file to save the file IDs"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(engine::ToCode(c.error), c.code);
    EXPECT_EQ(engine::ErrorMessage(c.code), c.message);
    EXPECT_EQ(engine::ErrorMessage(c.error), c.message);
  }
}

// The edges on both sides are tried: -1 lies just below kNone, 8 just above the last code, 7. An
// unknown number gives an empty text, the same as kNone does.
TEST(ErrorCodeTest, CodesOutsideTheEnumerationHaveNoMessage) {
  for (const int32_t code : {-1, 8, 9, 1000}) EXPECT_EQ(engine::ErrorMessage(code), "") << code;
}

// The rows fix which source wins. Success and end of stream give nothing, even with a message at
// hand. Z_DATA_ERROR stands twice: with zlib's message that text is passed on, without one only
// the number is left, as "error -3". Z_MEM_ERROR, Z_BUF_ERROR and Z_VERSION_ERROR have words of
// their own to use when zlib gives no message.
TEST(ErrorCodeTest, ZlibResultsInTheEnginesWords) {
  const struct {
    int result;
    const char* zlib_message;
    const char* words;
  } cases[] = {
      {Z_OK, nullptr, ""},
      {Z_STREAM_END, "ignored", ""},
      // A preset dictionary is never had, whatever zlib says.
      {Z_NEED_DICT, "need dictionary", "needs a preset dictionary"},
      {Z_DATA_ERROR, "incorrect data check", "incorrect data check"},
      {Z_MEM_ERROR, nullptr, "out of memory"},
      {Z_BUF_ERROR, nullptr, "no progress possible"},
      {Z_VERSION_ERROR, nullptr, "zlib version mismatch"},
      {Z_DATA_ERROR, nullptr, "error -3"},
      {Z_STREAM_ERROR, nullptr, "error -2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.result);
    EXPECT_EQ(engine::ZlibFailure(c.result, c.zlib_message), c.words);
  }
}

}  // namespace
