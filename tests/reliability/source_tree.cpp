#include "tests/reliability/source_tree.h"

#include <gtest/gtest.h>

#include <random>

#include "engine/backup_file.h"
#include "platform/fat_time.h"
#include "platform/paths.h"

namespace reliability {

std::string Incompressible(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

std::string Compressible(size_t size, uint32_t seed) {
  static const char* const kWords[] = {"tabulka ", "zaloha ", "obnova ", "Vastor ",
                                       "ciselnik ", "data ", "\r\n"};
  std::mt19937 random(seed);
  std::string text;
  while (text.size() < size) text += kWords[random() % 7];
  text.resize(size);
  return text;
}

std::vector<SourceFile> SweepTree() {
  const int32_t date = platform::MakeFatTime(2003, 1, 2, 3, 4, 6);
  return {
      {"C:\\Data\\a.db", Compressible(40000), date},
      {"C:\\Data\\b.db", Incompressible(40000, 7), platform::MakeFatTime(2001, 3, 15, 10, 30, 0)},
      {"C:\\Data\\e.db", "", date},
      {"C:\\Data\\sub\\c.db", Compressible(100, 3), date},
  };
}

void WriteTree(test_support::TestDrives& drives, const std::vector<SourceFile>& files) {
  for (const SourceFile& file : files) drives.WriteFile(file.path, file.bytes, file.date);
}

std::string RestoredPath(const std::string& dir, const std::string& source_path) {
  return platform::IncludeTrailingBackslash(dir) + platform::AsciiLowerCase(source_path.substr(3));
}

void ExpectCopy(test_support::TestDrives& drives, const SourceFile& source,
                const std::string& copy, bool check_date) {
  ASSERT_TRUE(drives.fs().FileExists(copy)) << copy;
  const std::string bytes = drives.ReadFile(copy);
  EXPECT_EQ(bytes.size(), source.bytes.size()) << copy;
  EXPECT_TRUE(bytes == source.bytes) << copy << " differs";
  if (check_date) {
    EXPECT_EQ(drives.fs().FileAge(copy), source.date) << copy;
  }
}

void ExpectArchiveRestores(test_support::TestDrives& drives, const std::string& archive,
                           const std::vector<SourceFile>& files, const std::string& dir) {
  engine::TBackupFile reader(nullptr, &drives.services());
  reader.SetRestoreFullPath(true);
  reader.SetOnNeedDisk([](platform::TObject*, uint16_t, bool&) {});
  reader.SetOnError([archive](platform::TObject*, int32_t code, const std::string& message) {
    ADD_FAILURE() << archive << ": error " << code << " " << message;
  });
  EXPECT_TRUE(reader.Restore(archive, dir)) << archive;
  for (const SourceFile& file : files) ExpectCopy(drives, file, RestoredPath(dir, file.path));
}

}  // namespace reliability
