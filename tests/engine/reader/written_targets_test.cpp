// The targets that a Restore run has written, kept as hashes with where the
// entry that wrote each stands: a target written again is found, the
// earlier entry's name is read back from its volume, and two targets whose
// hashes meet stay two where the names can be read back.
#include "engine/reader/written_targets.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "tests/engine/reader/archive_bytes.h"
#include "tests/support/test_drives.h"

namespace {

using namespace testing_support;
using engine::WrittenTargets;

constexpr int32_t kDate = 0x2A6F53C0;

// As Restore flattens entries into one folder: the file name, in upper case.
std::string KeyOf(const std::string& stored) {
  return platform::AsciiUpperCase(platform::ExtractFileName(stored));
}

// Every key meets every other in one hash.
uint64_t OneHash(std::string_view, uint64_t) { return 42; }

struct Recorded {
  std::string stored;
  WrittenTargets::Place place;
};

class WrittenTargetsTest : public testing::Test {
 protected:
  // Writes the entries named stored (empty files) as volume number of a set
  // whose first volume is C:\V\a.bck; gives where each stands.
  std::vector<Recorded> PutVolume(int number, const std::vector<std::string>& stored) {
    Bytes bytes = number == 1 ? Header("", 0, static_cast<int32_t>(stored.size())) : Bytes();
    std::vector<Recorded> recorded;
    for (const std::string& name : stored) {
      recorded.push_back({name, {number, static_cast<int64_t>(bytes.size()), true}});
      bytes = Cat({bytes, Entry(name, kDate), CurrentBlock({})});
    }
    bytes = Cat({bytes, EndMarker()});
    drives_.WriteFile(Volume(number), AsString(bytes));
    return recorded;
  }
  static std::string Volume(int number) {
    return number == 1 ? "C:\\V\\a.bck" : "C:\\V\\a.00" + std::to_string(number);
  }

  test_support::TestDrives drives_;
};

// Random names from few folders and file names, so that keys come again,
// in random case: the table answers as a map of the names would, in two
// volumes read back and in a stream, also when every hash is the same.
TEST_F(WrittenTargetsTest, AnswersAsAMapOfTheNamesWould) {
  struct Case {
    const char* name;
    bool from_files;
    platform::NameHashFunction hash;
    int entries;
  };
  for (const Case& c : {Case{"files", true, platform::NameHash, 20000},
                        Case{"stream", false, platform::NameHash, 20000},
                        Case{"files, one hash for all", true, OneHash, 200}}) {
    SCOPED_TRACE(c.name);
    std::mt19937 random(11);
    std::vector<std::string> names;
    for (int i = 0; i < c.entries; ++i) {
      std::string file = "f" + std::to_string(random() % (c.entries / 2)) + ".db";
      for (char& ch : file) {
        if (random() % 2 == 0) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      }
      names.push_back("c:\\d" + std::to_string(random() % 5) + "\\" + file);
    }
    const size_t half = names.size() / 2;
    std::vector<Recorded> entries =
        PutVolume(1, std::vector<std::string>(names.begin(), names.begin() + half));
    const std::vector<Recorded> second =
        PutVolume(2, std::vector<std::string>(names.begin() + half, names.end()));
    entries.insert(entries.end(), second.begin(), second.end());

    WrittenTargets written(c.from_files ? &drives_.fs() : nullptr, KeyOf, c.hash);
    written.AddVolume(1, Volume(1));
    written.AddVolume(2, Volume(2));
    std::map<std::string, std::string> expected;
    int hits = 0;
    for (Recorded entry : entries) {
      if (!c.from_files) entry.place.offset = -1;
      const std::string key = KeyOf(entry.stored);
      const std::optional<std::string> earlier = written.Record(key, entry.place);
      const auto it = expected.find(key);
      if (it == expected.end()) {
        EXPECT_FALSE(earlier.has_value()) << entry.stored;
        expected.emplace(key, entry.stored);
        continue;
      }
      ++hits;
      ASSERT_TRUE(earlier.has_value()) << entry.stored;
      // A stream cannot be read back: the earlier entry is not named.
      EXPECT_EQ(*earlier, c.from_files ? it->second : std::string()) << entry.stored;
      it->second = entry.stored;
    }
    EXPECT_EQ(written.size(), expected.size());
    EXPECT_GT(hits, c.entries / 4);
  }
}

// Where the earlier name cannot be read back, or does not lead to the
// target, the hash decides and the name is told where it is known.
TEST_F(WrittenTargetsTest, HashDecidesWhereTheNameCannotConfirmIt) {
  struct Case {
    const char* name;
    bool keyed;            // the earlier target is the one its name leads to
    bool offset_known;     // the earlier entry's place is known
    bool volume_removed;   // its volume is gone before the target comes again
    bool volume_replaced;  // another volume stands in its place
    const char* told;      // the earlier name told
  };
  for (const Case& c : {
           Case{"read back", true, true, false, false, "c:\\a\\x.db"},
           Case{"named by a handler", false, true, false, false, "c:\\a\\x.db"},
           Case{"place unknown", true, false, false, false, ""},
           Case{"volume removed", true, true, true, false, ""},
           Case{"volume replaced", true, true, false, true, ""},
       }) {
    SCOPED_TRACE(c.name);
    const std::vector<Recorded> first = PutVolume(1, {"c:\\a\\x.db", "c:\\a\\y.db", "c:\\b\\X.db"});
    WrittenTargets written(&drives_.fs(), KeyOf);
    written.AddVolume(1, Volume(1));
    WrittenTargets::Place place = first[0].place;
    place.keyed = c.keyed;
    if (!c.offset_known) place.offset = -1;
    // A handler may have named the target anything: here X.DB still.
    ASSERT_FALSE(written.Record("X.DB", place).has_value());
    ASSERT_FALSE(written.Record("Y.DB", first[1].place).has_value());
    if (c.volume_removed) std::filesystem::remove(drives_.HostPath(Volume(1)));
    // The same lengths: the later entries stand where they stood.
    if (c.volume_replaced) PutVolume(1, {"c:\\b\\q.db", "c:\\a\\y.db", "c:\\b\\X.db"});
    const std::optional<std::string> earlier = written.Record("X.DB", first[2].place);
    ASSERT_TRUE(earlier.has_value());
    EXPECT_EQ(*earlier, c.told);
    // The target counts from now on as the later entry's.
    const std::optional<std::string> again = written.Record("X.DB", first[0].place);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(*again, c.volume_removed ? "" : "c:\\b\\X.db");
    EXPECT_EQ(written.size(), 2u);
  }
}

}  // namespace
