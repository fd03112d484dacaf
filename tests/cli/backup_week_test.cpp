// A model week of nightly backups through bck: a full backup on day 0, then
// an incremental one each night after a day of random edits as other
// programs make them (new files, rewrites of the same size whose
// modification time is put back, copies with their times and extended
// attributes, renames, deletions, quiet days). Restoring the full backup and
// the incremental ones up to any day, in order, into an empty folder gives
// every file of that day byte for byte. Files deleted before that day may
// come back as well: the archives keep no record of deletions.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "bck_runner.h"
#include "tests/support/host_edits.h"
#include "tests/support/test_drives.h"

namespace {

using bck_test::BckResult;
using Tree = std::map<std::string, std::string>;  // path below the data folder, bytes

constexpr int kDays = 7;
const char* const kFolders[] = {"", "orders/", "orders/old/", "codes/"};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The files below folder, by path relative to it.
Tree ReadTree(const std::string& folder) {
  Tree tree;
  if (!std::filesystem::exists(folder)) return tree;
  for (const auto& item : std::filesystem::recursive_directory_iterator(folder)) {
    if (!item.is_regular_file()) continue;
    tree[std::filesystem::relative(item.path(), folder).string()] = ReadFile(item.path());
  }
  return tree;
}

class BckWeekTest : public testing::TestWithParam<unsigned> {
 protected:
  BckWeekTest() : random_(GetParam()) {}

  std::string Data() const { return drives_.Root() + "/drive_c/data/"; }

  std::string Bytes() {
    std::string bytes(std::uniform_int_distribution<size_t>(0, 3000)(random_), '\0');
    for (char& c : bytes) c = static_cast<char>('a' + random_() % 26);
    return bytes;
  }

  std::string NewName() {
    const char* folder = kFolders[random_() % std::size(kFolders)];
    return std::string(folder) + "f" + std::to_string(next_name_++) + ".db";
  }

  std::string AnyFile() {
    auto it = model_.begin();
    std::advance(it, static_cast<long>(random_() % model_.size()));
    return it->first;
  }

  // One edit of the day, on the disk and in the model.
  void Edit() {
    test_support::LetChangeTimeTick(drives_.Root() + "/probe");
    const int kind = model_.empty() ? 0 : static_cast<int>(random_() % 5);
    if (kind == 0) {
      const std::string name = NewName();
      model_[name] = Bytes();
      WriteFile(Data() + name, model_[name]);
    } else if (kind == 1) {
      const std::string name = AnyFile();
      std::string& bytes = model_[name];
      if (bytes.empty()) {
        bytes = "x";
        WriteFile(Data() + name, bytes);
      } else {
        for (char& c : bytes) c = c == 'z' ? 'a' : static_cast<char>(c + 1);
        test_support::RewriteKeepingTimes(Data() + name, bytes);
      }
    } else if (kind == 2) {
      const std::string from = AnyFile();
      const std::string to = NewName();
      test_support::CopyWithAttributes(Data() + from, Data() + to);
      model_[to] = model_[from];
    } else if (kind == 3) {
      const std::string from = AnyFile();
      const std::string to = NewName();
      std::filesystem::rename(Data() + from, Data() + to);
      model_[to] = model_[from];
      model_.erase(from);
    } else {
      const std::string name = AnyFile();
      std::filesystem::remove(Data() + name);
      model_.erase(name);
    }
  }

  BckResult Bck(const std::string& command, const std::vector<std::string>& args) {
    std::vector<std::string> all = {command, "--drive", "C=" + drives_.HostPath("C:\\"), "--drive",
                                    "A=" + drives_.HostPath("A:\\")};
    all.insert(all.end(), args.begin(), args.end());
    return bck_.Run(all);
  }

  test_support::TestDrives drives_;
  bck_test::BckRunner bck_{drives_.Root()};
  std::mt19937 random_;
  Tree model_;
  int next_name_ = 0;
};

TEST_P(BckWeekTest, EachDayComesBackFromTheFullAndTheIncrementalsUpToIt) {
  for (const char* folder : kFolders) std::filesystem::create_directories(Data() + folder);
  for (int i = 0; i < 30; ++i) {
    const std::string name = NewName();
    model_[name] = Bytes();
    WriteFile(Data() + name, model_[name]);
  }
  std::vector<Tree> days;
  for (int day = 0; day <= kDays; ++day) {
    // About one day in four is quiet.
    const int edits = day == 0 || random_() % 4 == 0 ? 0 : 1 + static_cast<int>(random_() % 6);
    for (int i = 0; i < edits; ++i) Edit();
    const std::string archive = "A:\\day" + std::to_string(day) + ".bck";
    const BckResult backup =
        Bck("backup", {"--json", "--verify", day == 0 ? "--clear-archive" : "--incremental", "-r",
                       archive, "C:\\data\\*.*"});
    ASSERT_EQ(backup.status, 0) << "day " << day << ": " << backup.err;
    // Each edit leaves at most one file to take: what did not change stays out.
    const size_t taken = nlohmann::json::parse(backup.out)["files"].size();
    if (day == 0) {
      EXPECT_EQ(taken, model_.size());
    } else {
      EXPECT_LE(taken, static_cast<size_t>(edits)) << "day " << day;
    }
    days.push_back(model_);
  }

  // Restored in order into one folder, which after day D's archive holds
  // what restoring the archives up to D into an empty folder gives.
  const std::string target = drives_.Root() + "/drive_c/restored";
  std::set<std::string> ever;
  for (int day = 0; day <= kDays; ++day) {
    SCOPED_TRACE("day " + std::to_string(day));
    const BckResult restore = Bck(
        "restore", {"--quiet", "--full-path", "A:\\day" + std::to_string(day) + ".bck", target});
    ASSERT_EQ(restore.status, 0) << restore.err;
    for (const auto& [name, bytes] : days[static_cast<size_t>(day)]) ever.insert(name);
    const Tree restored = ReadTree(target + "/data");
    for (const auto& [name, bytes] : days[static_cast<size_t>(day)]) {
      const auto found = restored.find(name);
      ASSERT_NE(found, restored.end()) << name << " is missing";
      EXPECT_TRUE(found->second == bytes) << name << " has other bytes";
    }
    for (const auto& [name, bytes] : restored) {
      EXPECT_TRUE(ever.count(name) != 0) << name << " never existed";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, BckWeekTest, testing::Values(1u, 2u, 3u, 4u));

}  // namespace
