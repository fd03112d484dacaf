// Names stored in an archive that the host cannot take, as list, list
// --json and restore show them: whole, without a made-up host path.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/fat_time.h"
#include "reader_commands_fixture.h"

namespace bck_test {
namespace {

using namespace testing_support;
using testing::HasSubstr;
using testing::Not;

const int32_t kDate = platform::MakeFatTime(2001, 3, 15, 10, 30, 0);

class BckStoredNamesTest : public ReaderCommandsTest {
 protected:
  // An archive of one two-byte entry a name.
  void PutArchive(const std::string& archive, const std::vector<std::string>& names) {
    Bytes bytes =
        Header("", 2 * static_cast<int32_t>(names.size()), static_cast<int32_t>(names.size()));
    for (const std::string& name : names) {
      bytes = Cat({bytes, Entry(name, kDate), CurrentBlockOf(TextBytes("hi"))});
    }
    Put(archive, Cat({bytes, EndMarker()}));
  }
};

// Restore cannot make these: list --json gives them no host path.
TEST_F(BckStoredNamesTest, NamesRestoreCannotMakeHaveNoHostPath) {
  const struct {
    const char* what;
    std::string name;
  } cases[] = {
      {"a quote", "c:\\d\\q\"uote.db"},
      {"a control byte", std::string("c:\\d\\ctl\x01x.db")},
      {"a NUL byte", std::string("c:\\d\\nul\0cut.db", 15)},
      {"bytes the code page leaves undefined", "c:\\d\\undef\x81\x83.db"},
      {"a name longer than the host takes", "c:\\d\\" + std::string(300, 'n') + ".db"},
      {"a folder with a wildcard", "c:\\d*\\x.db"},
      {"no drive", "\\\\server\\share\\unc.db"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PutArchive("A:\\odd.bck", {c.name, "c:\\d\\ok.db"});
    const BckResult result = Bck("list", {"--json", "A:\\odd.bck"});
    EXPECT_EQ(result.status, 0) << result.err;
    const nlohmann::json document = nlohmann::json::parse(result.out);
    ASSERT_EQ(document["entries"].size(), 2u);
    EXPECT_EQ(document["entries"][0]["host_path"], nullptr) << document["entries"][0]["name"];
    EXPECT_EQ(document["entries"][1]["host_path"], drives_.HostPath("C:\\d\\ok.db"));
  }
}

// A line shows the whole name, each control byte in caret notation: a NUL
// does not cut it, and no byte of it reaches the terminal as a control.
TEST_F(BckStoredNamesTest, ControlBytesAreShownInCaretNotation) {
  PutArchive("A:\\ctl.bck", {std::string("c:\\d\\nul\0cut.db", 15), "c:\\d\\esc\x1b[2J.db"});
  const BckResult list = Bck("list", {"A:\\ctl.bck"});
  EXPECT_EQ(list.status, 0) << list.err;
  EXPECT_THAT(list.out, HasSubstr("  c:\\d\\nul^@cut.db\n"));
  EXPECT_THAT(list.out, HasSubstr("  c:\\d\\esc^[[2J.db\n"));
  EXPECT_THAT(list.out, Not(HasSubstr("\x1b")));

  const BckResult test = Bck("test", {"-v", "A:\\ctl.bck"});
  EXPECT_THAT(test.out, HasSubstr("tested c:\\d\\nul^@cut.db\n"));

  const BckResult restore = Bck("restore", {"A:\\ctl.bck", "C:\\Out"});
  EXPECT_EQ(restore.status, 1);
  EXPECT_THAT(restore.err, HasSubstr("nul^@cut.db"));
  EXPECT_THAT(restore.err, Not(HasSubstr(std::string(1, '\0'))));
}

// A name without a drive is refused as it is, not shown as a place on the
// current drive.
TEST_F(BckStoredNamesTest, RefusedNameWithoutADriveIsShownAsStored) {
  PutArchive("A:\\unc.bck", {"\\\\server\\share\\unc.db"});
  const BckResult result = Bck("restore", {"A:\\unc.bck"});
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.err, HasSubstr("bck: refused \\\\server\\share\\unc.db: "));
  EXPECT_THAT(result.err, HasSubstr("bck: \\\\server\\share\\unc.db: the name leads to a drive"));
  EXPECT_THAT(result.err, Not(HasSubstr(drives_.HostPath("C:\\"))));
}

}  // namespace
}  // namespace bck_test
