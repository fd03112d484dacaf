// The promise of a restore below a target directory, tried on many random
// cases: whatever links are planted below the target (to folders outside,
// to parents, to files outside, leading nowhere, at every depth of an
// entry's path) and whichever folder is swapped for a link at whichever
// step of the run, the restore writes, creates and leaves nothing outside
// the target, and every entry it did not restore is named: refused, or the
// failure that ended the run (which then is no success).
#include <gtest/gtest.h>

#ifndef _WIN32

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/backup_file.h"
#include "platform/code_page.h"
#include "platform/fat_time.h"
#include "platform/testing/faulty_file_system.h"
#include "tests/engine/reader/archive_bytes.h"
#include "tests/support/test_drives.h"

namespace {

using namespace testing_support;
namespace fs = std::filesystem;
using platform::testing::FaultyFileSystem;
using platform::testing::FsCall;

constexpr int kCases = 300;
constexpr uint32_t kSeed = 20261218;
const int32_t kDate1 = platform::MakeFatTime(2001, 3, 15, 10, 30, 0);

// Everything in a host folder, links not followed: each entry's kind and a
// file's bytes or a link's target; what is below skip is left out.
std::map<std::string, std::string> Snapshot(const fs::path& host, const fs::path& skip = {}) {
  std::map<std::string, std::string> seen;
  for (auto it = fs::recursive_directory_iterator(host); it != fs::recursive_directory_iterator();
       ++it) {
    if (it->path() == skip) {
      it.disable_recursion_pending();
      continue;
    }
    const fs::file_status st = it->symlink_status();
    const std::string name = fs::relative(it->path(), host).generic_string();
    if (fs::is_symlink(st)) {
      seen[name] = "link " + fs::read_symlink(it->path()).string();
    } else if (fs::is_directory(st)) {
      seen[name] = "folder";
    } else {
      std::ifstream in(it->path(), std::ios::binary);
      seen[name] = std::string(std::istreambuf_iterator<char>(in), {});
    }
  }
  return seen;
}

struct Case {
  std::vector<std::string> entries;  // stored names, each stored with itself as its bytes
  std::vector<std::string> folders;  // made below the target beforehand ("a/b")
  std::vector<std::pair<std::string, std::string>> links;  // below the target: where, what
  int swap_at = 0;      // the counted call before which a folder is swapped; 0: none
  std::string swap_to;  // what the swapped-in link points to
};

// What a planted or swapped-in link may point to.
std::string LinkText(const test_support::TestDrives& drives, std::mt19937& rng) {
  switch (rng() % 6) {
    case 0:
      return drives.HostPath("C:\\Outside");
    case 1:
      return drives.HostPath("C:\\Outside\\deep");
    case 2:
      return "..";
    case 3:
      return "../..";
    case 4:
      return drives.HostPath("C:\\Outside\\file.txt");
    default:
      return drives.HostPath("C:\\Outside\\none");
  }
}

Case Make(const test_support::TestDrives& drives, std::mt19937& rng) {
  static const char* const kNames[] = {"a", "b", "C", "d"};
  Case c;
  std::set<std::string> stored;
  const size_t count = 2 + rng() % 6;
  while (stored.size() < count) {
    std::string name = "c:";
    const int depth = static_cast<int>(rng() % 4);
    for (int i = 0; i < depth; ++i) name += std::string("\\") + kNames[rng() % 4];
    name += "\\f" + std::to_string(rng() % 3) + ".txt";
    stored.insert(name);
  }
  c.entries.assign(stored.begin(), stored.end());
  std::shuffle(c.entries.begin(), c.entries.end(), rng);
  // Each entry's way, folder by folder and its own place, as host names
  // below the target, in the case the entry has or another.
  std::vector<std::string> ways;
  for (const std::string& entry : c.entries) {
    std::string way;
    size_t at = 3;
    while (at <= entry.size()) {
      size_t end = entry.find('\\', at);
      if (end == std::string::npos) end = entry.size();
      std::string part = entry.substr(at, end - at);
      if (rng() % 4 == 0) {
        std::transform(part.begin(), part.end(), part.begin(),
                       [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
      }
      way += (way.empty() ? "" : "/") + part;
      ways.push_back(way);
      at = end + 1;
    }
  }
  for (const std::string& way : ways) {
    if (way.find('/') != std::string::npos && rng() % 3 == 0) {
      c.folders.push_back(way.substr(0, way.rfind('/')));
    }
  }
  const int links = static_cast<int>(rng() % 4);
  for (int i = 0; i < links; ++i) {
    c.links.emplace_back(ways[rng() % ways.size()], LinkText(drives, rng));
  }
  if (rng() % 4 != 0) {
    c.swap_at = 1 + static_cast<int>(rng() % (4 * c.entries.size() + 2));
    c.swap_to = LinkText(drives, rng);
  }
  return c;
}

// Plants the case's folders and links below the target (a link whose place
// is taken, or that would stand below another link, is left out).
void Plant(const Case& c, const fs::path& target) {
  fs::create_directories(target);
  for (const std::string& folder : c.folders) {
    std::error_code ignored;
    fs::create_directories(target / folder, ignored);
  }
  for (const auto& [where, what] : c.links) {
    std::error_code ignored;
    fs::create_symlink(what, target / where, ignored);
  }
}

// Swaps a folder below the target, chosen by pick, for a link to what: the
// folder goes to a new name beside it, the link takes its place.
void Swap(const fs::path& target, uint32_t pick, const std::string& what) {
  std::vector<fs::path> folders;
  for (const auto& item : fs::recursive_directory_iterator(target)) {
    if (fs::is_directory(item.symlink_status())) folders.push_back(item.path());
  }
  if (folders.empty()) return;
  const fs::path folder = folders[pick % folders.size()];
  fs::rename(folder, folder.string() + "-swapped");
  fs::create_symlink(what, folder);
}

TEST(RestoreLinksProperty, NothingOutsideTheTargetAndEveryEntryNotRestoredNamed) {
  std::mt19937 cases(kSeed);
  for (int n = 0; n < kCases; ++n) {
    SCOPED_TRACE("case " + std::to_string(n));
    std::mt19937 rng(cases());
    test_support::TestDrives drives;
    const Case c = Make(drives, rng);
    drives.WriteFile("C:\\Outside\\file.txt", "outside");
    drives.WriteFile("C:\\Outside\\deep\\keep.txt", "deep");
    Bytes archive = Header("", 0, static_cast<int32_t>(c.entries.size()));
    for (const std::string& entry : c.entries) {
      archive = Cat({archive, Entry(entry, kDate1), CurrentBlockOf(TextBytes(entry))});
    }
    drives.WriteFile("C:\\a.bck", AsString(Cat({archive, EndMarker()})));
    const fs::path drive_c = drives.HostPath("C:\\");
    const fs::path target = drives.HostPath("C:\\R");
    Plant(c, target);
    const auto outside = Snapshot(drive_c, target);

    FaultyFileSystem faulty(drives.fs());
    int calls = 0;
    faulty.BeforeEachCall([&](const FsCall&) {
      if (++calls == c.swap_at) Swap(target, rng(), c.swap_to);
    });
    platform::Services services = drives.services();
    services.fs = &faulty;
    engine::TBackupFile bf(nullptr, &services);
    std::set<std::string> named;
    bf.SetOnRestoreNotice([&](platform::TObject*, const std::string& stored, const std::string&,
                              engine::TRestoreNotice notice, const std::string&) {
      if (notice == engine::rnLinkRefused || notice == engine::rnNoDirectory) named.insert(stored);
    });
    bf.SetOnError([](platform::TObject*, int32_t, const std::string&) {});
    bf.SetRestoreFullPath(true);
    // Workers would add nothing to the walk below the target but time.
    bf.SetThreads(1);
    bool result = false;
    bool raised = false;
    try {
      result = bf.Restore("C:\\a.bck", "C:\\R");
    } catch (const std::exception&) {
      raised = true;
    }

    EXPECT_FALSE(raised);
    EXPECT_EQ(Snapshot(drive_c, target), outside);
    std::set<std::string> restored;
    for (const auto& [name, what] : Snapshot(target)) {
      EXPECT_EQ(name.find("~vst"), std::string::npos) << name;
      if (std::find(c.entries.begin(), c.entries.end(), what) != c.entries.end()) {
        restored.insert(what);
      }
    }
    // An entry neither restored nor refused is the one whose failure ended
    // the run (its target named as the run's error); those after it were
    // never reached.
    for (const std::string& entry : c.entries) {
      if (restored.contains(entry) || named.contains(entry)) continue;
      EXPECT_FALSE(result) << entry;
      EXPECT_NE(bf.Error(), engine::BackupError::kNone) << entry;
      EXPECT_EQ(platform::CodePage::Current().UpperCase(bf.ErrorFile()),
                platform::CodePage::Current().UpperCase("C:\\R\\" + entry.substr(3)))
          << entry;
      break;
    }
    if (restored.size() != c.entries.size()) {
      EXPECT_FALSE(result);
    }
  }
}

}  // namespace

#endif  // _WIN32
