// The handlers of BackupFile1's events and what they do to the progress
// window.
#include <QProgressBar>

#include "tests/app/app_fixture.h"

namespace app_test {
namespace {

// Opens a progress window beside the main form, then calls the handlers directly, so most tests
// need no running backup.
class EventHandlersTest : public AppTest {
 protected:
  EventHandlersTest() {
    // The handlers are not passed this window; it goes into the global pointer, which window()
    // reads back.
    app::dgWorking = new app::TdgWorking(&form());
    app::dgWorking->show();
  }
  app::TdgWorking& window() { return *app::dgWorking; }
  platform::TObject* sender() { return &form().BackupFile1; }
};

// No backup is running, so the component's counts stay at 0 whatever percentage is passed. The
// name is cut at its last backslash, which is kept: "C:\DATA\FILE.DB" becomes "\FILE.DB".
TEST_F(EventHandlersTest, ProgressSetsBarCountAndFileName) {
  bool go_on = true;
  form().BackupFile1Progress(sender(), "C:\\DATA\\FILE.DB", 40, go_on);
  EXPECT_EQ(window().ProgressBar1->value(), 40);
  EXPECT_EQ(window().Label3->text(), "(0 zo 0)");
  EXPECT_EQ(window().Label1->text(), "\\FILE.DB");
  EXPECT_TRUE(go_on);
  // The label is sized to its text; the count keeps its fixed width.
  EXPECT_EQ(window().Label1->size(), window().Label1->sizeHint());
  EXPECT_EQ(window().Label3->width(), 65);
}

TEST_F(EventHandlersTest, ProgressEmptiesTheFileNameWithoutABackslash) {
  for (const std::string name : {"FILE.DB", ""}) {
    SCOPED_TRACE(name);
    bool go_on = false;
    // Leaves "\X.DB" in the label first, so the empty text afterwards proves that the second call
    // cleared it. The flag starts as false here and as true in the test above, so a handler that
    // set it either way would fail one of them.
    form().BackupFile1Progress(sender(), "C:\\DATA\\X.DB", 10, go_on);
    form().BackupFile1Progress(sender(), name, 100, go_on);
    EXPECT_EQ(window().Label1->text(), "");
    EXPECT_EQ(window().ProgressBar1->value(), 100);
    EXPECT_FALSE(go_on);
  }
}

TEST_F(EventHandlersTest, ProgressShowsANameInTheCodePageInUtf8) {
  bool go_on = true;
  // "\ČÍSLA.DB" in code page 1250.
  form().BackupFile1Progress(sender(), "C:\\D\\\xC8\xCDSLA.DB", 5, go_on);
  // The bytes 0xC8 and 0xCD must arrive as the letters Č and Í; Qt reads this literal as UTF-8.
  EXPECT_EQ(window().Label1->text(), "\\ČÍSLA.DB");
}

TEST_F(EventHandlersTest, ProgressFollowsTheCountsOfARunningBackup) {
  for (char letter = 'A'; letter <= 'L'; ++letter) {
    drives_.WriteFile(std::string(kDataDir) + "\\T" + letter + ".DB", std::string(100, letter));
  }
  std::vector<std::string> seen;
  // The form's own handler is kept and called first, so the labels are read after it has updated
  // them.
  const engine::TProgressEvent handler = form().BackupFile1.OnProgress();
  form().BackupFile1.SetOnProgress(
      [&](platform::TObject* s, const std::string& name, engine::TPercentage percent, bool& go_on) {
        handler(s, name, percent, go_on);
        seen.push_back(window().Label3->text().toStdString() + " " +
                       window().Label1->text().toStdString());
      });
  ASSERT_TRUE(form().BackupFile1.Backup({std::string(kDataDir) + "\\*.DB"}, "C:\\T.bck"));
  // Twelve files, TA to TL, give twelve events, and one event without a name comes before them and
  // one after.
  ASSERT_EQ(seen.size(), 14u);
  // Index 0 is the opening event, so index 3 belongs to the third file, when two are done.
  EXPECT_EQ(seen[3], "(2 zo 12) \\tc.db");
  EXPECT_EQ(seen.back(), "(12 zo 12) ");
  EXPECT_EQ(window().ProgressBar1->value(), 100);
}

TEST_F(EventHandlersTest, RestoreFileChangesOnlyTheFileName) {
  for (const bool decision : {true, false}) {
    SCOPED_TRACE(decision);
    // Values the handler would have to overwrite if it touched more than the file name.
    window().ProgressBar1->setValue(7);
    window().Label3->setText("(1 zo 2)");
    std::string name = "C:\\DATA\\FILE.DB";
    bool restore = decision;
    form().BackupFile1RestoreFile(sender(), name, 0x2A6F53C0, restore);
    EXPECT_EQ(window().Label1->text(), "\\FILE.DB");
    EXPECT_EQ(name, "C:\\DATA\\FILE.DB");
    EXPECT_EQ(restore, decision);
    EXPECT_EQ(window().ProgressBar1->value(), 7);
    EXPECT_EQ(window().Label3->text(), "(1 zo 2)");
  }
}

TEST_F(EventHandlersTest, NeedDiskAsksForTheDiskByNumber) {
  boxes().Answer(platform::BoxResult::kOk);
  // Starts as the opposite of the expected result, so the handler itself must set it.
  bool go_on = false;
  form().BackupFile1NeedDisk(sender(), 3, go_on);
  ASSERT_EQ(boxes().Shown().size(), 1u);
  const platform::ShownBox& box = boxes().Shown()[0];
  EXPECT_EQ(box.text, "Vložte disketu č. 3 do mechaniky a stlačte tlačidlo \"OK\".");
  EXPECT_EQ(box.caption, "Ďalšia disketa");
  EXPECT_EQ(box.icon, platform::BoxIcon::kNone);
  EXPECT_EQ(box.buttons, platform::BoxButtons::kOkCancel);
  EXPECT_TRUE(go_on);
}

TEST_F(EventHandlersTest, CancelInTheDiskBoxStopsBackupAndRestoreAlike) {
  for (const bool restoring : {false, true}) {
    SCOPED_TRACE(restoring);
    form().Restoring = restoring;
    boxes().Answer(platform::BoxResult::kCancel);
    bool go_on = true;
    form().BackupFile1NeedDisk(sender(), 2, go_on);
    EXPECT_FALSE(go_on);
  }
  // One box for each pass: after Cancel nothing more is asked.
  EXPECT_EQ(boxes().Shown().size(), 2u);
}

TEST_F(EventHandlersTest, OkDuringARestoreGoesOnWithoutLookingAtTheDiskette) {
  // During a backup a file on the diskette would bring up a second question; the single box shows
  // that it is not asked here.
  drives_.WriteFile("A:\\Vastor.002", "volume");
  form().Restoring = true;
  boxes().Answer(platform::BoxResult::kOk);
  bool go_on = false;
  form().BackupFile1NeedDisk(sender(), 2, go_on);
  EXPECT_TRUE(go_on);
  EXPECT_EQ(boxes().Shown().size(), 1u);
}

TEST_F(EventHandlersTest, OkDuringABackupChecksTheDiskette) {
  drives_.WriteFile("A:\\OLD.TXT", "old");
  // Answers are used in order: OK for the disk request, then Yes to erasing the diskette.
  // Restoring keeps its initial false, which selects the backup branch.
  boxes().Answer({platform::BoxResult::kOk, platform::BoxResult::kYes});
  bool go_on = false;
  form().BackupFile1NeedDisk(sender(), 2, go_on);
  EXPECT_TRUE(go_on);
  EXPECT_EQ(BoxTexts()[1], "Táto disketa nie je prázdna. Mám ju vymazať?");
  EXPECT_FALSE(drives_.Exists("A:\\OLD.TXT"));
}

}  // namespace
}  // namespace app_test
