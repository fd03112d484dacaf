// Contents and trees of source files for the reliability tests.
#ifndef VASTOR_TESTS_RELIABILITY_SOURCE_TREE_H_
#define VASTOR_TESTS_RELIABILITY_SOURCE_TREE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/test_drives.h"

namespace reliability {

// Text-like bytes that compress well.
std::string Compressible(size_t size, uint32_t seed = 0);

struct SourceFile {
  std::string path;  // drive path (ANSI)
  std::string bytes;
  int32_t date;  // FAT date-time
};

// The small tree that the fault sweeps back up with the specification
// "C:\Data\*.* /s": a compressible file of three chunks, an incompressible
// one of three stored chunks (which spans volumes of 20000 bytes), an empty
// file, and a small one in a subdirectory.
std::vector<SourceFile> SweepTree();
inline constexpr char kSweepSpec[] = "C:\\Data\\*.* /s";
inline constexpr int32_t kSweepVolumeSize = 20000;

// The tree of the round trips, all below C:\Tree: empty files, files of
// one byte and around the chunk size (16384 ± 1, 32768 ± 1, compressible
// and not), names with spaces, Slovak letters and mixed case, a read-only
// and a hidden file (kReadOnlyFile, kHiddenFile), folders twelve deep, and
// files of half a megabyte and one megabyte; with big, also files of 12 and
// 40 MB. Dates differ from file to file (a FAT date-time has no odd
// seconds; a test may move a file's host time one second on).
std::vector<SourceFile> RoundTripTree(bool big);
inline constexpr char kRoundTripSpec[] = "C:\\Tree\\*.* /s";
inline constexpr char kReadOnlyFile[] = "C:\\Tree\\read only.db";
inline constexpr char kHiddenFile[] = "C:\\Tree\\hidden.db";

// Every file below dir (drive path), hidden ones included, as full paths
// spelled as the directory search gives them.
std::vector<std::string> ListFiles(platform::FileSystem& fs, const std::string& dir);

// Writes the files with their dates.
void WriteTree(test_support::TestDrives& drives, const std::vector<SourceFile>& files);

// Where Restore with RestoreFullPath puts a source file below dir: the
// stored name (lower-case ASCII) without its drive.
std::string RestoredPath(const std::string& dir, const std::string& source_path);

// Checks that the file at copy holds the source's bytes and, with
// check_date, its date.
void ExpectCopy(test_support::TestDrives& drives, const SourceFile& source, const std::string& copy,
                bool check_date = true);

// Restores archive (unharmed, answering OK to every volume question) into
// dir with full paths and checks that every file of the tree is there with
// its bytes and date.
void ExpectArchiveRestores(test_support::TestDrives& drives, const std::string& archive,
                           const std::vector<SourceFile>& files, const std::string& dir);

}  // namespace reliability

#endif  // VASTOR_TESTS_RELIABILITY_SOURCE_TREE_H_
