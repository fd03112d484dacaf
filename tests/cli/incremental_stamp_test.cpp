// What bck backup --incremental takes after another program's edit of a
// file that a full backup with --clear-archive stored: only what changed,
// also where the edit put the modification time back or carried the cleared
// attribute along, and then nothing more.
#include <gtest/gtest.h>
#include <sys/xattr.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "bck_runner.h"
#include "tests/support/host_edits.h"
#include "tests/support/test_drives.h"

namespace {

using bck_test::BckResult;
using Names = std::set<std::string>;

struct StampCase {
  const char* name;
  // Edits the data folder (and the program's state folder) behind bck's back.
  std::function<void(const std::string& data, const std::string& state)> edit;
  Names taken;
};

void PrintTo(const StampCase& c, std::ostream* out) { *out << c.name; }

class BckIncrementalStampTest : public testing::TestWithParam<StampCase> {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(Data());
    std::ofstream(Data() + "/a.db") << "the first table";
    std::ofstream(Data() + "/b.db") << "the second table";
  }

  std::string Data() const { return drives_.Root() + "/drive_c/Data"; }

  // The names of the files a backup with args stored.
  Names Backup(const std::vector<std::string>& args) {
    std::vector<std::string> all = {"backup",  "--json",
                                    "--drive", "C=" + drives_.HostPath("C:\\"),
                                    "--drive", "A=" + drives_.HostPath("A:\\")};
    all.insert(all.end(), args.begin(), args.end());
    all.push_back("C:\\Data\\*.*");
    const BckResult result = bck_.Run(all);
    EXPECT_EQ(result.status, 0) << result.err;
    const nlohmann::json document = nlohmann::json::parse(result.out);
    Names names;
    for (const auto& file : document["files"]) {
      names.insert(std::filesystem::path(file["path"].get<std::string>()).filename().string());
    }
    return names;
  }

  test_support::TestDrives drives_;
  bck_test::BckRunner bck_{drives_.Root()};
};

TEST_P(BckIncrementalStampTest, TakesWhatChangedAndThenNothing) {
  ASSERT_EQ(Backup({"--clear-archive", "A:\\full.bck"}), (Names{"a.db", "b.db"}));
  // The edit gets a later change time than the backup's own write.
  test_support::LetChangeTimeTick(drives_.Root() + "/probe");
  GetParam().edit(Data(), drives_.Root() + "/state/vastor-backup");
  EXPECT_EQ(Backup({"--incremental", "A:\\monday.bck"}), GetParam().taken);
  test_support::LetChangeTimeTick(drives_.Root() + "/probe");
  EXPECT_EQ(Backup({"--incremental", "A:\\tuesday.bck"}), Names{});
}

INSTANTIATE_TEST_SUITE_P(
    Edits, BckIncrementalStampTest,
    testing::Values(
        StampCase{"Unchanged", [](const std::string&, const std::string&) {}, {}},
        StampCase{"SameSizeRewriteWithItsTimePutBack",
                  [](const std::string& data, const std::string&) {
                    test_support::RewriteKeepingTimes(data + "/a.db", "the FIRST table");
                  },
                  {"a.db"}},
        StampCase{"CopyWithItsExtendedAttributes",
                  [](const std::string& data, const std::string&) {
                    test_support::CopyWithAttributes(data + "/a.db", data + "/c.db");
                  },
                  {"c.db"}},
        StampCase{"Renamed",
                  [](const std::string& data, const std::string&) {
                    std::filesystem::rename(data + "/a.db", data + "/d.db");
                  },
                  {"d.db"}},
        StampCase{"ArchiveBitSetByAWindowsClient",
                  [](const std::string& data, const std::string&) {
                    ASSERT_EQ(setxattr((data + "/b.db").c_str(), "user.DOSATTRIB", "0x20", 4, 0),
                              0);
                  },
                  {"b.db"}},
        // The full backup cleared a.db, then b.db: b.db's stamp is the last line.
        StampCase{"TornLastLineOfTheStampLog",
                  [](const std::string&, const std::string& state) {
                    const std::string log = state + "/stamps.log";
                    std::filesystem::resize_file(log, std::filesystem::file_size(log) - 3);
                  },
                  {"b.db"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
