/*
 * Checks searches by pattern and attribute mask over one prepared folder: which entries are found,
 * in what order, and what each record says about its entry. SetUp makes the folder through the
 * file system itself, and Find reduces a result to its names in the order received, so comparing
 * two lists checks order and content together. The POSIX tests add a pipe, links and a UTF-8 name
 * by host calls, then search for them through the drive path.
 */
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <fstream>
#include <map>

#include "platform/errors.h"
#include "platform/fat_time.h"
#include "platform/file_system.h"
#include "tests/platform/host_files.h"
#include "tests/support/status_assertions.h"
#include "tests/support/test_drives.h"

namespace {

using namespace platform;
using namespace platform_test;

using Names = std::vector<std::string>;

// C:\Data holds plain files with names that sort differently by bytes, by
// case and by code page, a hidden, a system and a read-only file, a
// directory and a hidden directory.
class FindFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"a_b", "A.B", "ab", "\xC8.db", "c.DB", "h.db", "s.db", "r.db"}) {
      // Each file holds its own name as content, so its size is the length of the name: "ab" has 2
      // bytes.
      drives_.WriteFile(std::string("C:\\Data\\") + name, name);
    }
    ASSERT_OK(fs().SetAttributes("C:\\Data\\h.db", kFaHidden));
    ASSERT_OK(fs().SetAttributes("C:\\Data\\s.db", kFaSysFile | kFaArchive));
    ASSERT_OK(fs().SetAttributes("C:\\Data\\r.db", kFaReadOnly | kFaArchive));
    // The directories come after the files, and HDir has to exist before it can be marked hidden.
    ASSERT_OK(fs().CreateDir("C:\\Data\\Sub"));
    ASSERT_OK(fs().CreateDir("C:\\Data\\HDir"));
    ASSERT_OK(fs().SetAttributes("C:\\Data\\HDir", kFaHidden));
  }

  // Leaves the names in the order FindFiles gave them; sorting here would hide a wrong order.
  Names Find(const std::string& pattern, int mask) {
    Names names;
    for (const SearchRec& rec : fs().FindFiles(pattern, mask)) names.push_back(rec.Name);
    return names;
  }

  FileSystem& fs() { return drives_.fs(); }
  test_support::TestDrives drives_;
};

TEST_F(FindFilesTest, EntriesComeInTheOrderOfUpperCasedUtf16Names) {
  // Upper-casing decides the close cases: "AB" comes before "A_B" because B is 0x42 and the
  // underscore 0x5F, while lower-case b, 0x62, would come after it. "H.DB" precedes "HDIR" by its
  // dot, and Č, U+010C, follows all the Latin letters.
  EXPECT_EQ(Find("C:\\Data\\*", kFaAnyFile),
            (Names{"A.B", "ab", "a_b", "c.DB", "h.db", "HDir", "r.db", "s.db", "Sub", "\xC8.db"}));
}

TEST_F(FindFilesTest, TheAttributeMaskAdmitsEntries) {
  // What every mask finds. The read-only r.db is among them, so that attribute never keeps a file
  // out.
  const Names plain = {"A.B", "ab", "a_b", "c.DB", "r.db", "\xC8.db"};
  const struct {
    int mask;
    Names names;
  } cases[] = {
      {0, plain},
      {kFaArchive, plain},
      {kFaReadOnly, plain},
      {kFaDirectory, {"A.B", "ab", "a_b", "c.DB", "r.db", "Sub", "\xC8.db"}},
      {kFaHidden, {"A.B", "ab", "a_b", "c.DB", "h.db", "r.db", "\xC8.db"}},
      {kFaHidden | kFaDirectory,
       {"A.B", "ab", "a_b", "c.DB", "h.db", "HDir", "r.db", "Sub", "\xC8.db"}},
      {39, {"A.B", "ab", "a_b", "c.DB", "h.db", "r.db", "s.db", "\xC8.db"}},
      {kFaAnyFile, {"A.B", "ab", "a_b", "c.DB", "h.db", "HDir", "r.db", "s.db", "Sub", "\xC8.db"}},
  };
  for (const auto& c : cases) {
    // A mask adds kinds and does not filter: kFaDirectory still returns the plain files, and HDir
    // needs both the hidden and the directory bit. The pattern "*.*" also finds names without a
    // dot, such as ab and Sub.
    EXPECT_EQ(Find("C:\\Data\\*.*", c.mask), c.names) << "mask " << c.mask;
  }
}

TEST_F(FindFilesTest, NamePatterns) {
  const struct {
    const char* pattern;
    Names names;
  } cases[] = {
      {"C:\\Data\\*.db", {"c.DB", "h.db", "r.db", "s.db", "\xC8.db"}},
      {"c:\\DATA\\*.DB", {"c.DB", "h.db", "r.db", "s.db", "\xC8.db"}},
      {"C:\\Data\\a*", {"A.B", "ab", "a_b"}},
      {"C:\\Data\\?.b", {"A.B"}},
      {"C:\\Data\\\xE8*", {"\xC8.db"}},  // č* finds Č.db
      {"C:\\Data\\s*.*", {"s.db", "Sub"}},
      {"C:\\Data\\AB", {"ab"}},
      {"C:\\Data", {"Data"}},
      {"C:\\Data\\", {}},
      {"C:\\Data\\*.txt", {}},
      {"C:\\Missing\\*.*", {}},
      {"C:\\Data\\c.DB\\*", {}},
  };
  for (const auto& c : cases) {
    // A pattern without wildcards names one entry, so "C:\Data" finds the folder itself, while
    // "C:\Data\" has an empty last part and finds nothing. A missing folder, or a file used as
    // one, gives an empty result and no error.
    EXPECT_EQ(Find(c.pattern, kFaAnyFile), c.names) << c.pattern;
  }
  ASSERT_OK(fs().SetCurrentDir("C:\\Data"));
  // Mask 0 leaves out the hidden h.db and the system file s.db.
  EXPECT_EQ(Find("*.db", 0), (Names{"c.DB", "r.db", "\xC8.db"}));
  EXPECT_EQ(Find("..\\Data\\*.db", 0), (Names{"c.DB", "r.db", "\xC8.db"}));
}

TEST_F(FindFilesTest, EntriesCarryAttributesTimeAndSize) {
  // The second is even, so the time comes back unchanged.
  const int32_t date = MakeFatTime(2020, 5, 6, 7, 8, 10);
  drives_.WriteFile("C:\\Data\\sized.db", "12345", date);
  bool saw_file = false, saw_dir = false, saw_read_only = false;
  for (const SearchRec& rec : fs().FindFiles("C:\\Data\\*.*", kFaAnyFile)) {
    if (rec.Name == "sized.db") {
      saw_file = true;
      EXPECT_EQ(rec.Size, 5);
      EXPECT_EQ(rec.Time, date);
      // The whole value is compared, so a new file carries the archive attribute and no other.
      EXPECT_EQ(rec.Attr, kFaArchive);
    } else if (rec.Name == "Sub") {
      saw_dir = true;
      EXPECT_EQ(rec.Attr, kFaDirectory);
      EXPECT_EQ(rec.Size, 0);
    } else if (rec.Name == "r.db") {
      saw_read_only = true;
      EXPECT_EQ(rec.Attr, kFaReadOnly | kFaArchive);
    } else if (rec.Name == "HDir") {
      EXPECT_EQ(rec.Attr, kFaDirectory | kFaHidden);
    } else if (rec.Name == "s.db") {
      EXPECT_EQ(rec.Attr, kFaSysFile | kFaArchive);
    }
  }
  // The checks in the loop run just for entries that turn up; the flags make the test fail if
  // these three do not.
  EXPECT_TRUE(saw_file && saw_dir && saw_read_only);
}

#ifndef _WIN32
// What only a POSIX host makes: pipes, symbolic links and names in UTF-8
// that the code page cannot spell.

// A pipe is reported only to a search that asks for what is no file.
TEST_F(FindFilesTest, ADotFileIsNotHiddenAndSpecialFilesAreLeftOut) {
  drives_.WriteFile("C:\\Data\\.profile", "p");
  // Made by a host call, as a pipe cannot be created through the drive path.
  ASSERT_EQ(mkfifo(drives_.HostPath("C:\\Data\\pipe").c_str(), 0600), 0);
  const Names found = Find("C:\\Data\\*.*", 0);
  // The dot, 0x2E, sorts before the letters, so .profile leads the list although the mask does not
  // ask for hidden files.
  EXPECT_EQ(found.front(), ".profile");
  EXPECT_EQ(std::count(found.begin(), found.end(), "pipe"), 0);
  bool pipe_reported = false;
  for (const SearchRec& rec : fs().FindFiles("C:\\Data\\p*", kFaAnyFile | kFaNotAFile)) {
    // The pattern p* cannot match .profile, which starts with the dot.
    EXPECT_EQ(rec.Name, "pipe");
    EXPECT_EQ(rec.Attr & (kFaNotAFile | kFaSymLink | kFaDirectory), kFaNotAFile);
    pipe_reported = true;
  }
  EXPECT_TRUE(pipe_reported);
  EXPECT_FALSE(fs().FileExists("C:\\Data\\pipe"));
  // Opening a pipe to read normally waits for a writer, so the refusal has to come before such a
  // wait.
  EXPECT_THROW(fs().Open("C:\\Data\\pipe", OpenMode::kRead), EFOpenError);
}

// A link is described by what it points to and marked as a link; one that
// leads nowhere is reported only to a search that asks for what is no file.
// A name the code page cannot spell shows
// '?' and keeps the host's spelling beside it.
TEST_F(FindFilesTest, LinksAndHostNames) {
  const std::string data = drives_.HostPath("C:\\Data");
  ASSERT_EQ(symlink((data + "/Sub").c_str(), (data + "/LinkDir").c_str()), 0);
  ASSERT_EQ(symlink((data + "/ab").c_str(), (data + "/LinkFile").c_str()), 0);
  // The target is never made, so this link leads nowhere.
  ASSERT_EQ(symlink((data + "/gone").c_str(), (data + "/Dangling").c_str()), 0);
  { std::ofstream(data + "/\xE6\x97\xA5.db") << "x"; }
  std::map<std::string, SearchRec> found;
  // Keyed by the reported name, so the checks below do not depend on order.
  for (SearchRec& rec : fs().FindFiles("C:\\Data\\*.*", kFaAnyFile)) found[rec.Name] = rec;
  ASSERT_TRUE(found.count("LinkDir") && found.count("LinkFile") && found.count("?.db"));
  EXPECT_EQ(found["LinkDir"].Attr & (kFaSymLink | kFaDirectory), kFaSymLink | kFaDirectory);
  // The directory bit comes from the target, so it is set for LinkDir and clear here.
  EXPECT_EQ(found["LinkFile"].Attr & (kFaSymLink | kFaDirectory), kFaSymLink);
  // The size of the target ab, not of the path stored in the link.
  EXPECT_EQ(found["LinkFile"].Size, 2);
  EXPECT_EQ(found["Sub"].Attr & kFaSymLink, 0);
  EXPECT_EQ(found.count("Dangling"), 0u);
  // The wider search writes over the earlier records, so the checks after it look at its results.
  for (SearchRec& rec : fs().FindFiles("C:\\Data\\*.*", kFaAnyFile | kFaNotAFile)) {
    found[rec.Name] = rec;
  }
  ASSERT_EQ(found.count("Dangling"), 1u);
  // With no target to describe it, the link is no file and no directory.
  EXPECT_EQ(found["Dangling"].Attr & (kFaNotAFile | kFaSymLink | kFaDirectory),
            kFaNotAFile | kFaSymLink);
  EXPECT_EQ(found["LinkFile"].Attr & kFaNotAFile, 0);
  // One character of three bytes shows as a single '?', and HostName still holds the bytes needed
  // to find the file on the host.
  EXPECT_EQ(found["?.db"].HostName, "\xE6\x97\xA5.db");
  EXPECT_EQ(found["ab"].HostName, "ab");
}
#endif  // _WIN32

}  // namespace
