// bck list --json, bck test --json and bck backup --json, parsed back.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/fat_time.h"
#include "reader_commands_fixture.h"
#include "tests/support/status_assertions.h"

namespace bck_test {
namespace {

using namespace testing_support;
using nlohmann::json;
using testing::HasSubstr;

const int32_t kDate = platform::MakeFatTime(2001, 3, 15, 10, 30, 0);

class BckJsonTest : public ReaderCommandsTest {
 protected:
  void SetUp() override {
    drives_.WriteFile("C:\\Data\\a.txt", "abc", kDate);
    // Noise in full chunks: each is stored as it is, not compressed.
    drives_.WriteFile("C:\\Data\\big.db", AsString(Noise(3 * 16384, 1)), kDate);
    // A name in the code page's own letters, from a host (UTF-8) name.
    std::ofstream(drives_.HostPath("C:\\Data") + "/žltý.txt") << "hello";
  }

  // The document on standard output; fails the test when it is not JSON.
  static json Parse(const BckResult& result) {
    json document;
    try {
      document = json::parse(result.out);
    } catch (const json::exception& e) {
      ADD_FAILURE() << e.what() << "\n" << result.out;
    }
    return document;
  }
  static const json* Named(const json& document, const std::string& name) {
    for (const json& entry : document["entries"]) {
      if (entry["name"] == name) return &entry;
    }
    return nullptr;
  }
};

TEST_F(BckJsonTest, ListOfAVolumeSet) {
  ASSERT_EQ(Bck("backup", {"--yes", "--file-ids", "--max-size", "20000", "A:\\v.bck",
                           "C:\\Data\\a.txt", "C:\\Data\\žltý.txt", "C:\\Data\\big.db"})
                .status,
            0);
  const BckResult result = Bck("list", {"--json", "A:\\v.bck"});
  EXPECT_EQ(result.status, 0) << result.err;
  // The summary line stays on standard error.
  EXPECT_THAT(result.err, HasSubstr("listed 3 files"));
  const json document = Parse(result);
  EXPECT_EQ(document["title"], "Vastor");
  EXPECT_EQ(document["file_count"], 3);
  ASSERT_EQ(document["entries"].size(), 4u);
  int64_t sizes = 0;
  for (const json& entry : document["entries"]) sizes += entry["size"].get<int64_t>();
  EXPECT_EQ(document["total_size"], sizes);
  EXPECT_EQ(document["entries"][0]["file_id_list"], true);
  EXPECT_EQ(document["entries"][0]["host_path"], nullptr);

  const json* a = Named(document, "c:\\data\\a.txt");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ((*a)["host_path"], drives_.HostPath("C:\\Data\\a.txt"));
  EXPECT_EQ((*a)["size"], 3);
  EXPECT_EQ((*a)["time"], "2001-03-15T10:30:00");
  EXPECT_EQ((*a)["fat_time"], kDate);
  EXPECT_EQ((*a)["volume"], 1);
  EXPECT_EQ((*a)["findings"], json::array());
  EXPECT_NE(Named(document, "c:\\data\\žltý.txt"), nullptr);
  const json* big = Named(document, "c:\\data\\big.db");
  ASSERT_NE(big, nullptr);
  EXPECT_EQ((*big)["compressed_size"], 3 * 16384);
  EXPECT_EQ((*big)["volume"], 1);
  EXPECT_EQ((*big)["last_volume"], 3);

  ASSERT_EQ(document["volumes"].size(), 3u);
  EXPECT_EQ(document["volumes"][2]["path"], drives_.HostPath("A:\\v.003"));
  EXPECT_EQ(document["result"]["intact"], true);
  EXPECT_FALSE(document.contains("error"));
}

// Damage inside an entry goes with it; a walk that cannot go on leaves a
// document that is still whole, with the error object.
TEST_F(BckJsonTest, TestOfADamagedSet) {
  ASSERT_EQ(Bck("backup", {"--yes", "--max-size", "20000", "A:\\v.bck", "C:\\Data\\a.txt",
                           "C:\\Data\\big.db"})
                .status,
            0);
  std::string first = drives_.ReadFile("A:\\v.bck");
  const std::string name = "c:\\data\\a.txt";
  const size_t entry = first.find(name);
  ASSERT_NE(entry, std::string::npos);
  // a.txt's one zlib stream, 11 bytes: its last is of the check value.
  first[entry + name.size() + 4 + 4 + 4 + 11 - 1] ^= 0x40;
  drives_.WriteFile("A:\\v.bck", first);
  ASSERT_OK(drives_.fs().DeleteFile("A:\\v.003"));

  const BckResult result = Bck("test", {"--json", "A:\\v.bck"});
  EXPECT_EQ(result.status, 1);
  const json document = Parse(result);
  const json* a = Named(document, name);
  ASSERT_NE(a, nullptr);
  ASSERT_EQ((*a)["findings"].size(), 1u);
  EXPECT_EQ((*a)["findings"][0]["kind"], "damage");
  EXPECT_EQ((*a)["findings"][0]["volume"], 1);
  EXPECT_EQ((*a)["findings"][0]["volume_path"], drives_.HostPath("A:\\v.bck"));
  EXPECT_EQ((*a)["findings"][0]["what"],
            "chunk 1: the zlib stream is damaged (incorrect data check)");
  const json* big = Named(document, "c:\\data\\big.db");
  ASSERT_NE(big, nullptr);
  ASSERT_EQ((*big)["findings"].size(), 1u);
  EXPECT_EQ((*big)["findings"][0]["what"], "the volume is missing");
  EXPECT_EQ(document["result"]["verdict"], "damaged: 2 faults found");
  EXPECT_EQ(document["result"]["intact"], false);
  EXPECT_EQ(document["error"]["what"], "the archive cannot be read to its end");
  EXPECT_EQ(document["error"]["damage"]["entry"], "c:\\data\\big.db");
  EXPECT_EQ(document["error"]["damage"]["volume"], 3);
  // bck list tells damage on standard error, and still does with --json.
  const BckResult list = Bck("list", {"--json", "A:\\v.bck"});
  EXPECT_EQ(Parse(list)["error"], document["error"]);
  EXPECT_THAT(list.err, HasSubstr("c:\\data\\a.txt: chunk 1: the zlib stream is damaged"));
}

TEST_F(BckJsonTest, FailuresBeforeAnyEntryAreObjectsInTheDocument) {
  Put("A:\\head.bck", Cat({Int32(5), TextBytes("ab")}));
  Put("A:\\dates.bck", Cat({Header("", 0, 2), Entry("c:\\none.db", -1), CurrentBlock({}),
                            Entry("c:\\odd.db", 0), CurrentBlock({}), EndMarker()}));
  struct Case {
    const char* command;
    const char* archive;
    int status;
    const char* error;  // null: none
  };
  for (const Case& c : {Case{"list", "A:\\none.bck", 1, "the archive cannot be opened"},
                        Case{"test", "A:\\head.bck", 1, "the archive cannot be read to its end"},
                        Case{"list", "A:\\dates.bck", 0, nullptr}}) {
    SCOPED_TRACE(c.archive);
    const BckResult result = Bck(c.command, {"--json", c.archive});
    EXPECT_EQ(result.status, c.status) << result.err;
    const json document = Parse(result);
    EXPECT_EQ(document["archive"], c.archive);
    EXPECT_TRUE(document["entries"].is_array());
    if (c.error == nullptr) {
      EXPECT_FALSE(document.contains("error"));
    } else {
      EXPECT_EQ(document["error"]["what"], c.error);
    }
  }
  // Times that are none or no time at all: null, with the value as stored.
  const json dates = Parse(Bck("list", {"--json", "A:\\dates.bck"}));
  ASSERT_EQ(dates["entries"].size(), 2u);
  EXPECT_EQ(dates["entries"][0]["time"], nullptr);
  EXPECT_EQ(dates["entries"][1]["time"], nullptr);
  EXPECT_EQ(dates["entries"][1]["fat_time"], 0);
}

// A further volume given: no header members, the start as a note, the
// result neither intact nor an error, the volumes by their numbers.
TEST_F(BckJsonTest, FurtherVolumeHasNoHeaderAndSaysWhereItStarts) {
  ASSERT_EQ(Bck("backup", {"--yes", "--max-size", "20000", "A:\\v.bck", "C:\\Data\\big.db",
                           "C:\\Data\\a.txt"})
                .status,
            0);
  for (const char* command : {"list", "test"}) {
    SCOPED_TRACE(command);
    const BckResult result = Bck(command, {"--json", "A:\\v.002"});
    EXPECT_EQ(result.status, 1);
    const json document = Parse(result);
    EXPECT_FALSE(document.contains("title"));
    EXPECT_FALSE(document.contains("file_count"));
    EXPECT_FALSE(document.contains("error"));
    ASSERT_EQ(document["entries"].size(), 1u);
    EXPECT_EQ(document["entries"][0]["name"], "c:\\data\\a.txt");
    EXPECT_EQ(document["entries"][0]["size"], 3);
    ASSERT_EQ(document["findings"].size(), 1u);
    EXPECT_EQ(document["findings"][0]["kind"], "note");
    EXPECT_EQ(document["findings"][0]["volume"], 2);
    EXPECT_EQ(document["volumes"][0]["number"], 2);
    EXPECT_EQ(document["volumes"][0]["path"], drives_.HostPath("A:\\v.002"));
    EXPECT_EQ(document["result"]["starts_inside_entry"], true);
    EXPECT_EQ(document["result"]["intact"], false);
    EXPECT_EQ(document["result"]["files"], 1);
    EXPECT_EQ(document["result"]["damage"], 0);
  }
  EXPECT_EQ(Parse(Bck("list", {"--json", "A:\\v.bck"}))["result"]["starts_inside_entry"], false);
}

TEST_F(BckJsonTest, IncludePicksTheEntriesShown) {
  ASSERT_EQ(Bck("backup", {"A:\\v.bck", "C:\\Data\\*.*"}).status, 0);
  const json document = Parse(Bck("list", {"--json", "-i", "*.db", "A:\\v.bck"}));
  ASSERT_EQ(document["entries"].size(), 1u);
  EXPECT_EQ(document["entries"][0]["name"], "c:\\data\\big.db");
}

TEST_F(BckJsonTest, JsonExcludesTheOtherShapesOfOutput) {
  EXPECT_EQ(Bck("list", {"--json", "--long", "A:\\v.bck"}).status, 2);
  EXPECT_EQ(Bck("test", {"--json", "-v", "A:\\v.bck"}).status, 2);
}

// backup --json: what a monitoring script needs, with the same exit status
// as the run without it.
TEST_F(BckJsonTest, BackupDocumentNamesFilesLeftOutVolumesAndStatus) {
  // A name that the code page cannot spell is left out: exit status 3.
  std::ofstream(drives_.HostPath("C:\\Data") + "/\u65e5.txt") << "sun";
  const BckResult result = Bck("backup", {"--json", "--yes", "--verify", "--max-size", "20000",
                                          "C:\\v.bck", "C:\\Data", "C:\\Data\\*.xyz"});
  EXPECT_EQ(result.status, 3) << result.err;
  const json document = Parse(result);
  EXPECT_EQ(document["archive"], "C:\\v.bck");
  EXPECT_EQ(document["exit_status"], 3);
  EXPECT_EQ(document["complete"], true);
  EXPECT_EQ(document["verified"], true);
  ASSERT_EQ(document["left_out"].size(), 1u);
  EXPECT_THAT(document["left_out"][0]["reason"].get<std::string>(), HasSubstr("cannot spell"));
  ASSERT_EQ(document["specs"].size(), 1u);
  EXPECT_EQ(document["specs"][0]["problem"], "selects no file");
  EXPECT_EQ(document["files"].size(), 3u);
  EXPECT_EQ(document["totals"]["files"], 3);
  EXPECT_GE(document["volumes"].size(), 3u);
  EXPECT_EQ(document["volumes"][1], drives_.HostPath("C:\\v.002"));

  // A missing folder: no archive, exit 1, said in the document too.
  const BckResult missing = Bck("backup", {"--json", "C:\\w.bck", "C:\\Gone"});
  EXPECT_EQ(missing.status, 1);
  const json failed = Parse(missing);
  EXPECT_EQ(failed["exit_status"], 1);
  EXPECT_EQ(failed["complete"], false);
  EXPECT_EQ(failed["specs"][0]["problem"], "does not exist");
  EXPECT_THAT(failed["errors"][0].get<std::string>(), HasSubstr("no archive was written"));

  // Standard output carries either the archive or the document.
  EXPECT_EQ(Bck("backup", {"--json", "-", "C:\\Data"}).status, 2);
}

}  // namespace
}  // namespace bck_test
