// Restore below a target directory never goes through a link: not through
// one planted on an entry's way (at any depth; to a folder elsewhere, to a
// parent, to a file, leading nowhere), nor through a folder swapped for one
// while the run goes on. Such an entry is refused and named, the others are
// restored, and nothing outside the target changes.
#include <gtest/gtest.h>

#ifndef _WIN32

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/testing/faulty_file_system.h"
#include "tests/engine/reader/restore_fixture.h"

namespace {

using namespace testing_support;
namespace fs = std::filesystem;
using platform::testing::FaultyFileSystem;
using platform::testing::FsCall;
using platform::testing::FsOp;

// c:\top.txt, c:\x\g.txt, c:\x\sub\f.txt; each holds its own name.
const Bytes kTree =
    Cat({Header("", 3 * 14, 3), Entry("c:\\top.txt", kDate1),
         CurrentBlockOf(TextBytes("c:\\top.txt")), Entry("c:\\x\\g.txt", kDate1),
         CurrentBlockOf(TextBytes("c:\\x\\g.txt")), Entry("c:\\x\\sub\\f.txt", kDate1),
         CurrentBlockOf(TextBytes("c:\\x\\sub\\f.txt")), EndMarker()});
const std::vector<std::string> kEntries = {"c:\\top.txt", "c:\\x\\g.txt", "c:\\x\\sub\\f.txt"};

class RestoreLinksTest : public RestoreFixture {
 protected:
  RestoreLinksTest() {
    drives_.WriteFile("C:\\Elsewhere\\keep.txt", "kept");
    Put("C:\\a.bck", kTree);
    bf_.SetRestoreFullPath(true);
  }

  std::string Host(const std::string& drive_path) const { return drives_.HostPath(drive_path); }

  // Everything in a host folder, links not followed: each entry's kind and
  // a file's bytes or a link's target.
  static std::map<std::string, std::string> Snapshot(const std::string& host) {
    std::map<std::string, std::string> seen;
    for (const auto& item : fs::recursive_directory_iterator(host)) {
      const fs::file_status st = item.symlink_status();
      const std::string name = fs::relative(item.path(), host).generic_string();
      if (fs::is_symlink(st)) {
        seen[name] = "link " + fs::read_symlink(item.path()).string();
      } else if (fs::is_directory(st)) {
        seen[name] = "folder";
      } else {
        std::ifstream in(item.path(), std::ios::binary);
        seen[name] = std::string(std::istreambuf_iterator<char>(in), {});
      }
    }
    return seen;
  }

  // The stored names that were refused for a link, with the link named.
  std::map<std::string, std::string> Refused() const {
    std::map<std::string, std::string> refused;
    for (const NoticeEvent& notice : notices_) {
      if (notice.notice == engine::rnLinkRefused) refused[notice.stored_name] = notice.detail;
    }
    return refused;
  }

  // Each entry's bytes, wherever below the target they are.
  std::vector<std::string> RestoredEntries() {
    std::vector<std::string> found;
    for (const auto& [name, what] : Snapshot(Host("C:\\R"))) {
      if (std::find(kEntries.begin(), kEntries.end(), what) != kEntries.end())
        found.push_back(what);
    }
    std::sort(found.begin(), found.end());
    return found;
  }
};

struct PlantedLink {
  const char* where;   // below C:\R
  const char* points;  // the link's own text
  std::vector<std::string> refused;
};

class RestorePlantedLinkTest : public RestoreLinksTest,
                               public testing::WithParamInterface<PlantedLink> {};

TEST_P(RestorePlantedLinkTest, RefusesTheEntriesOnItsWayAndWritesNothingOutside) {
  const PlantedLink& link = GetParam();
  // The link takes the place of x, or stands below it.
  fs::create_directories(fs::path(Host(std::string("C:\\R\\") + link.where)).parent_path());
  const std::string points = std::string(link.points).starts_with("../")
                                 ? link.points
                                 : Host(std::string("C:\\") + link.points);
  fs::create_symlink(points, Host(std::string("C:\\R\\") + link.where));
  const auto outside = Snapshot(drives_.HostPath("C:\\Elsewhere"));

  EXPECT_FALSE(bf_.Restore("C:\\a.bck", "C:\\R"));

  EXPECT_EQ(bf_.Error(), engine::BackupError::kCannotReadFile);
  std::map<std::string, std::string> expected;
  std::vector<std::string> restored;
  const std::string where = std::string("C:\\R\\") + link.where;
  for (const std::string& entry : kEntries) {
    if (std::find(link.refused.begin(), link.refused.end(), entry) != link.refused.end()) {
      expected[entry] = where;
    } else {
      restored.push_back(entry);
    }
  }
  EXPECT_EQ(Refused(), expected);
  EXPECT_EQ(RestoredEntries(), restored);
  EXPECT_EQ(Snapshot(drives_.HostPath("C:\\Elsewhere")), outside);
  EXPECT_EQ(bf_.FilesDone(), static_cast<int32_t>(restored.size()));
}

INSTANTIATE_TEST_SUITE_P(Links, RestorePlantedLinkTest,
                         testing::Values(
                             // A folder of the stored path is a link to a folder elsewhere.
                             PlantedLink{"x\\sub", "Elsewhere", {"c:\\x\\sub\\f.txt"}},
                             // ... to its parent, from where the name would climb out.
                             PlantedLink{"x\\sub", "../..", {"c:\\x\\sub\\f.txt"}},
                             // ... to a file elsewhere.
                             PlantedLink{"x\\sub", "Elsewhere\\keep.txt", {"c:\\x\\sub\\f.txt"}},
                             // ... to nothing.
                             PlantedLink{"x\\sub", "Elsewhere\\none", {"c:\\x\\sub\\f.txt"}},
                             // Higher up, spelled in another case than the stored name.
                             PlantedLink{"X", "Elsewhere", {"c:\\x\\g.txt", "c:\\x\\sub\\f.txt"}}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(RestoreLinksTest, LinkInAnEntrysOwnPlaceIsReplaced) {
  fs::create_directories(Host("C:\\R\\x"));
  fs::create_symlink(Host("C:\\Elsewhere\\keep.txt"), Host("C:\\R\\x\\g.txt"));
  EXPECT_TRUE(bf_.Restore("C:\\a.bck", "C:\\R"));
  EXPECT_EQ(RestoredEntries(), kEntries);
  EXPECT_EQ(Read("C:\\Elsewhere\\keep.txt"), "kept");
}

TEST_F(RestoreLinksTest, WhatALinkLeadsToDecidesNoMode) {
  fs::create_directories(Host("C:\\R"));
  fs::create_directory_symlink(Host("C:\\Elsewhere"), Host("C:\\R\\x"));
  drives_.WriteFile("C:\\Elsewhere\\g.txt", "newer", kDate2);
  const auto outside = Snapshot(Host("C:\\Elsewhere"));
  for (const engine::TRestoreMode mode :
       {engine::rmNoOverwrite, engine::rmNewer, engine::rmExisting, engine::rmExistingNewer}) {
    SCOPED_TRACE(static_cast<int>(mode));
    notices_.clear();
    bf_.SetRestoreMode(mode);
    EXPECT_FALSE(bf_.Restore("C:\\a.bck", "C:\\R"));
    EXPECT_EQ(Refused(), (std::map<std::string, std::string>{{"c:\\x\\g.txt", "C:\\R\\x"},
                                                             {"c:\\x\\sub\\f.txt", "C:\\R\\x"}}));
    EXPECT_EQ(Snapshot(Host("C:\\Elsewhere")), outside);
  }
}

// A folder of the target swapped for a link to a folder elsewhere by a
// step of the run, as another user's process could do at any moment.
class RestoreSwapTest : public RestoreLinksTest {
 protected:
  // Runs the restore with swap called before the first call that when
  // selects; returns its result.
  bool RunSwapping(const std::function<bool(const FsCall&)>& when) {
    FaultyFileSystem faulty(drives_.fs());
    bool swapped = false;
    faulty.BeforeEachCall([&](const FsCall& call) {
      if (swapped || !when(call)) return;
      swapped = true;
      fs::rename(Host("C:\\R\\x"), Host("C:\\R\\x-real"));
      fs::create_directory_symlink(Host("C:\\Elsewhere"), Host("C:\\R\\x"));
    });
    platform::Services services = drives_.services();
    services.fs = &faulty;
    engine::TBackupFile bf(nullptr, &services);
    Record(bf);
    bf.SetRestoreFullPath(true);
    const bool result = bf.Restore("C:\\a.bck", "C:\\R");
    EXPECT_TRUE(swapped);
    return result;
  }
};

TEST_F(RestoreSwapTest, FolderSwappedBeforeItIsEnteredIsRefused) {
  drives_.WriteFile("C:\\R\\x\\old.txt", "old");
  const auto outside = Snapshot(Host("C:\\Elsewhere"));
  EXPECT_FALSE(RunSwapping([](const FsCall& call) {
    return call.op == FsOp::kCreateDir && call.path.starts_with("C:\\R\\x");
  }));
  EXPECT_EQ(Snapshot(Host("C:\\Elsewhere")), outside);
  EXPECT_EQ(Refused(), (std::map<std::string, std::string>{{"c:\\x\\g.txt", "C:\\R\\x"},
                                                           {"c:\\x\\sub\\f.txt", "C:\\R\\x"}}));
  EXPECT_EQ(RestoredEntries(), std::vector<std::string>{"c:\\top.txt"});
  EXPECT_EQ(Snapshot(Host("C:\\R\\x-real")),
            (std::map<std::string, std::string>{{"old.txt", "old"}}));
}

TEST_F(RestoreSwapTest, FolderSwappedAfterItWasEnteredTakesNothingOutside) {
  const auto outside = Snapshot(Host("C:\\Elsewhere"));
  // Between the folder's walk and the making of the entry's file in it.
  const bool result = RunSwapping([](const FsCall& call) {
    return call.op == FsOp::kCreate && call.path.starts_with("C:\\R\\x");
  });
  EXPECT_EQ(Snapshot(Host("C:\\Elsewhere")), outside);
  // The folder held open keeps the entries, wherever it went below the
  // target; an entry refused instead is named.
  std::vector<std::string> accounted = RestoredEntries();
  for (const auto& [entry, link] : Refused()) accounted.push_back(entry);
  std::sort(accounted.begin(), accounted.end());
  EXPECT_EQ(accounted, kEntries);
  EXPECT_EQ(result, Refused().empty());
}

}  // namespace

#endif  // _WIN32
