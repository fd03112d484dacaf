// Damage a backup whose writer does not know of it, as a failing diskette
// would, for the tests that read an archive back after it was written.
#ifndef VASTOR_TESTS_CLI_CHUNK_DAMAGE_H_
#define VASTOR_TESTS_CLI_CHUNK_DAMAGE_H_

#include <string>

#include "tests/support/test_drives.h"

namespace bck_test {

// Spoils the check value of the first chunk of the entry stored_name on the
// volume: its name, date and the block's magic come first, then the chunk's
// length and zlib stream, whose last byte is of its check value.
void SpoilFirstChunkCheckValue(test_support::TestDrives& drives, const std::string& volume,
                               const std::string& stored_name);

}  // namespace bck_test

#endif  // VASTOR_TESTS_CLI_CHUNK_DAMAGE_H_
