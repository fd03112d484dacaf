/*
 * Generates file contents and trees, writes them to the test drives and compares restored copies
 * with them. The vector given to WriteTree serves afterwards as the expected result, and
 * RestoredPath connects the two by turning a source path into its place below the restore folder.
 * The trees are built from fixed seeds and dates, so a test can build one again and get the same
 * bytes.
 */
#include "tests/reliability/source_tree.h"

#include <gtest/gtest.h>

#include <random>

#include "engine/backup_file.h"
#include "platform/code_page.h"
#include "platform/fat_time.h"
#include "platform/paths.h"
#include "tests/support/incompressible.h"

namespace reliability {

using test_support::Incompressible;

std::string Compressible(size_t size, uint32_t seed) {
  static const char* const kWords[] = {"tabulka ",  "zaloha ", "obnova ", "Vastor ",
                                       "ciselnik ", "data ",   "\r\n"};
  // The standard fixes the output of mt19937, and the plain remainder avoids a distribution, whose
  // results may differ between libraries. A seed therefore names the same text everywhere.
  std::mt19937 random(seed);
  std::string text;
  while (text.size() < size) text += kWords[random() % 7];
  // The last word may run past the size: for 10 bytes, "tabulka " and "zaloha " make 15, of which
  // 5 are cut.
  text.resize(size);
  return text;
}

std::vector<SourceFile> SweepTree() {
  // The seconds are even, so the date survives the 2-second steps of a FAT time unchanged. The
  // spanning file below has a date of its own, so that dates swapped between files would show.
  const int32_t date = platform::MakeFatTime(2003, 1, 2, 3, 4, 6);
  return {
      {"C:\\Data\\a.db", Compressible(40000), date},
      {"C:\\Data\\b.db", Incompressible(40000, 7), platform::MakeFatTime(2001, 3, 15, 10, 30, 0)},
      {"C:\\Data\\e.db", "", date},
      {"C:\\Data\\sub\\c.db", Compressible(100, 3), date},
  };
}

std::vector<SourceFile> RoundTripTree(bool big) {
  // Paths are held in the current code page, not in UTF-8. The result is dereferenced unchecked,
  // so that page must have every letter used below.
  const auto ansi = [](const char* utf8) { return *platform::CodePage::Current().FromUtf8(utf8); };
  int second = 0;
  // A new date for each file, every other one with odd seconds.
  const auto date = [&second] {
    // The first call gives 2 February 2000, 01:07:01. Days stop at 28, which makes them valid in
    // every month. The braced list below is evaluated from left to right, so each file gets the
    // same date in every run.
    ++second;
    return platform::MakeFatTime(1999 + second % 20, 1 + second % 12, 1 + second % 28, second % 24,
                                 (second * 7) % 60, second % 60);
  };
  std::vector<SourceFile> files = {
      {"C:\\Tree\\empty.db", "", date()},
      {"C:\\Tree\\one.db", "x", date()},
      {"C:\\Tree\\Name With Spaces.db", Compressible(3000, 1), date()},
      {"C:\\Tree\\dir with spaces\\x y z.txt", Compressible(70, 2), date()},
      {ansi("C:\\Tree\\Číselník Žltý.db"), Compressible(50000, 3), date()},
      {ansi("C:\\Tree\\ťažký ÚČET.TXT"), Incompressible(2000, 4), date()},
      {"C:\\Tree\\MiXeD CaSe.Db", Compressible(100, 5), date()},
      {kReadOnlyFile, Compressible(20000, 6), date()},
      {kHiddenFile, Incompressible(300, 7), date()},
      {"C:\\Tree\\mid\\half.db", Incompressible(250000, 8) + Compressible(250000, 9), date()},
      {"C:\\Tree\\mid\\one mb.db", Compressible(700000, 10) + Incompressible(300000, 11), date()},
  };
  // One byte below, at and above one chunk and two chunks, where an error in splitting or in the
  // last chunk would show.
  for (const int size : {16383, 16384, 16385, 32767, 32768, 32769}) {
    const std::string name = std::to_string(size);
    files.push_back({"C:\\Tree\\Boundary\\n" + name + ".db", Incompressible(size, size), date()});
    // The size is also the seed. With a common seed the shorter texts would be beginnings of the
    // longer ones, and a mix-up would be harder to tell from a cut.
    files.push_back({"C:\\Tree\\Boundary\\c" + name + ".db", Compressible(size, size), date()});
  }
  std::string deep = "C:\\Tree";
  // Only the innermost folder holds files, so a restore has to make the whole chain of folders for
  // a single entry.
  for (int level = 1; level <= 12; ++level) deep += "\\Level " + std::to_string(level);
  files.push_back({deep + "\\deep.db", Compressible(5000, 12), date()});
  files.push_back({deep + "\\empty deep.txt", "", date()});
  if (big) {
    std::string forty;
    // Forty pieces of 1000000 bytes, even ones compressible and odd ones not, so the data changes
    // character within one file. The resize matters only if the piece size stops dividing the
    // total.
    for (int i = 0; forty.size() < 40000000; ++i) {
      forty += i % 2 == 0 ? Compressible(1000000, i) : Incompressible(1000000, i);
    }
    forty.resize(40000000);
    files.push_back({"C:\\Tree\\big\\forty.db", std::move(forty), date()});
    files.push_back({"C:\\Tree\\big\\twelve.db", Incompressible(12000000, 13), date()});
  }
  return files;
}

std::vector<std::string> ListFiles(platform::FileSystem& fs, const std::string& dir) {
  std::vector<std::string> found;
  // dir comes without a trailing backslash, as one is added here. The recursion ends only because
  // the search lists no "." or ".." entries. The result keeps the order of the search, so callers
  // that compare lists sort them first.
  for (const platform::SearchRec& entry : fs.FindFiles(dir + "\\*.*", platform::kFaAnyFile)) {
    const std::string path = dir + "\\" + entry.Name;
    // Tests the single bit, because a directory can carry other attributes too, such as hidden.
    if ((entry.Attr & platform::kFaDirectory) != 0) {
      const std::vector<std::string> below = ListFiles(fs, path);
      found.insert(found.end(), below.begin(), below.end());
    } else {
      found.push_back(path);
    }
  }
  return found;
}

void WriteTree(test_support::TestDrives& drives, const std::vector<SourceFile>& files) {
  for (const SourceFile& file : files) drives.WriteFile(file.path, file.bytes, file.date);
}

// Drops the three characters of the drive and root: "C:\Data\b.db" below "C:\Out" becomes
// "C:\Out\data\b.db". The source path must be absolute with a drive letter; one shorter than three
// characters makes substr throw.
std::string RestoredPath(const std::string& dir, const std::string& source_path) {
  return platform::IncludeTrailingBackslash(dir) + platform::AsciiLowerCase(source_path.substr(3));
}

void ExpectCopy(test_support::TestDrives& drives, const SourceFile& source, const std::string& copy,
                bool check_date) {
  // Leaves only this function when the copy is missing, so a caller's loop still checks the
  // remaining files.
  ASSERT_TRUE(drives.fs().FileExists(copy)) << copy;
  const std::string bytes = drives.ReadFile(copy);
  EXPECT_EQ(bytes.size(), source.bytes.size()) << copy;
  // Compared inside EXPECT_TRUE so that a mismatch does not print both contents, which can be 40
  // MB each.
  EXPECT_TRUE(bytes == source.bytes) << copy << " differs";
  if (check_date) {
    EXPECT_EQ(drives.fs().FileAge(copy), source.date) << copy;
  }
}

void ExpectArchiveRestores(test_support::TestDrives& drives, const std::string& archive,
                           const std::vector<SourceFile>& files, const std::string& dir) {
  engine::TBackupFile reader(nullptr, &drives.services());
  // RestoredPath keeps the folders, so without full paths the copies would not be where ExpectCopy
  // looks.
  reader.SetRestoreFullPath(true);
  // The empty handler leaves the flag as it was passed in, which lets the restore go on to the
  // next volume.
  reader.SetOnNeedDisk([](platform::TObject*, uint16_t, bool&) {});
  reader.SetOnError([archive](platform::TObject*, int32_t code, const std::string& message) {
    ADD_FAILURE() << archive << ": error " << code << " " << message;
  });
  EXPECT_TRUE(reader.Restore(archive, dir)) << archive;
  // Looks only for the files given; additional files in dir go unnoticed.
  for (const SourceFile& file : files) ExpectCopy(drives, file, RestoredPath(dir, file.path));
}

}  // namespace reliability
