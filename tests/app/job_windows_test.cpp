// The jobs as the main window runs them: the choices of the page reach the
// job, and what the job does to the windows happens to the real ones. The
// jobs themselves are tested without windows (backup_job_test.cpp,
// restore_job_test.cpp).
#include <QTimer>
#include <functional>

#include "tests/app/app_fixture.h"

namespace app_test {
namespace {

// Boxes are recognised by their exact text; if this one differed, the checks inside the restore
// test's box handler would be skipped.
constexpr char kRestored[] = "Súbory zo zálohy boli obnovené.";
constexpr char kContinue[] = "Pokračujeme rozbaľovaním zálohy číselníkov?";

class JobWindowsTest : public AppTest {
 protected:
  // One table and one code list, so that each of the two kinds of backup has something to store,
  // and a folder on the hard disk to hold the archives.
  JobWindowsTest() {
    drives_.WriteFile(std::string(kDataDir) + "\\A.DB", "table a");
    drives_.WriteFile(std::string(kCodeListDir) + "\\K.DB", "code list");
    EXPECT_OK(fs().CreateDir("C:\\Zaloha"));
  }

  // Calls check(at_start) at the first and the last progress event of each
  // operation, after the window's own handler.
  void WatchOperations(std::function<void(bool at_start)> check) {
    const engine::TProgressEvent handler = form().BackupFile1.OnProgress();
    // Copies handler and check, since the component keeps this function after WatchOperations has
    // returned.
    form().BackupFile1.SetOnProgress([handler, check](platform::TObject* sender,
                                                      const std::string& name,
                                                      engine::TPercentage percent, bool& go_on) {
      handler(sender, name, percent, go_on);
      // Only events without a file name count; of these, 0 percent marks the start and any other
      // value the end.
      if (name.empty()) check(percent == 0);
    });
  }
};

TEST_F(JobWindowsTest, BackupTakesThePageAndWorksTheWindows) {
  controls().RadioGroup1->setItemIndex(1);
  controls().DirectoryEdit1->setText("C:\\Zaloha");
  // The second item adds the code lists, so one click runs two operations, each with its own
  // window text and archive.
  controls().rgTyp->setItemIndex(1);
  std::vector<std::string> texts;
  WatchOperations([&](bool at_start) {
    // Looks at the start only, so each operation adds its text once.
    if (!at_start) return;
    // On failure this leaves the lambda, not the test, and so keeps the next line from using a
    // null pointer.
    ASSERT_NE(app::dgWorking, nullptr);
    texts.push_back(app::dgWorking->Label2->text().toStdString());
    EXPECT_TRUE(app::dgWorking->isVisible());
    EXPECT_FALSE(form().isVisible());
    EXPECT_FALSE(controls().btZaloha->isEnabled());
  });
  boxes().Answer({platform::BoxResult::kOk, platform::BoxResult::kOk});
  controls().btZaloha->click();
  EXPECT_EQ(texts, (std::vector<std::string>{"Prebieha zálohovanie Vašich údajov...",
                                             "Prebieha zálohovanie číselníkov..."}));
  EXPECT_TRUE(drives_.Exists("C:\\Zaloha\\Vastor.bck"));
  EXPECT_TRUE(drives_.Exists("C:\\Zaloha\\VastorC.bck"));
  EXPECT_EQ(form().BackupFile1.MaxSize(), 0);
  EXPECT_FALSE(form().Restoring);
  EXPECT_EQ(app::dgWorking, nullptr);
  EXPECT_TRUE(Closed());
}

TEST_F(JobWindowsTest, QtProcessesItsEventsWhileTheComponentRuns) {
  bool fired = false;
  bool fired_before_the_end = false;
  // A timer of 0 ms still waits for Qt to process events, so it can fire during the click only if
  // the job lets Qt do so.
  QTimer::singleShot(0, [&] { fired = true; });
  WatchOperations([&](bool at_start) {
    // Sampled at the closing event of the operation; a look after the click could not tell when
    // the timer fired.
    if (!at_start) fired_before_the_end = fired;
  });
  boxes().Answer(platform::BoxResult::kOk);
  controls().btZaloha->click();
  EXPECT_TRUE(fired_before_the_end);
}

TEST_F(JobWindowsTest, RestoreTakesThePageAndStopsTheAnimationBeforeItsMessage) {
  // A separate component writes the archive, so this test does not depend on the backup job. The
  // name is the one under which the restore job looks for it.
  engine::TBackupFile writer(nullptr, &drives_.services());
  ASSERT_TRUE(writer.Backup({std::string(kDataDir) + "\\*.*"}, "C:\\Zaloha\\Vastor.bck"));
  // Changes the table after the backup, so that finding "table a" again proves the restore wrote
  // it.
  drives_.WriteFile(std::string(kDataDir) + "\\A.DB", "edited since");
  controls().RadioGroup2->setItemIndex(1);
  controls().DirectoryEdit2->setText("C:\\Zaloha");
  std::string window_text;
  // Starts with the values that fail the checks below, so the test also fails if the message never
  // appears.
  bool animation_active = true;
  int animation_frame = 0;
  boxes().SetHandler([&](const platform::ShownBox& box) {
    if (box.text == kRestored) {
      EXPECT_FALSE(form().isVisible());
      EXPECT_TRUE(form().Restoring);
      // Without a window the values above stay as they are, and the test fails instead of
      // crashing.
      if (app::dgWorking != nullptr) {
        window_text = app::dgWorking->Label2->text().toStdString();
        animation_active = app::dgWorking->Animate1->active();
        animation_frame = app::dgWorking->Animate1->frame();
      }
      return platform::BoxResult::kOk;
    }
    // Declines to go on with the code lists, which ends the job after the data, and says yes to
    // everything else.
    return box.text == kContinue ? platform::BoxResult::kNo : platform::BoxResult::kYes;
  });
  controls().btRestore->click();
  EXPECT_EQ(window_text, "Prebieha obnova Vašich údajov...");
  EXPECT_FALSE(animation_active);
  EXPECT_EQ(animation_frame, 1);
  EXPECT_EQ(drives_.ReadFile(std::string(kDataDir) + "\\A.DB"), "table a");
  EXPECT_EQ(app::dgWorking, nullptr);
  EXPECT_TRUE(Closed());
}

// The window of the code lists is open when the unknown alias stops the
// job: the error is shown, the window freed and the program ended.
TEST_F(JobWindowsTest, ErrorInAJobIsShownAndEndsTheProgram) {
  platform::Settings settings = drives_.settings();
  settings.aliases.erase("Ciselniky");
  // The form is built anew with the changed settings, so the page's choices have to be made after
  // this.
  MakeForm(settings);
  controls().RadioGroup1->setItemIndex(1);
  controls().DirectoryEdit1->setText("C:\\Zaloha");
  controls().rgTyp->setItemIndex(1);
  boxes().SetHandler([](const platform::ShownBox&) { return platform::BoxResult::kOk; });
  controls().btZaloha->click();
  // The first box belongs to the backup of the data, which still succeeds; the second is the
  // error.
  ASSERT_EQ(boxes().Shown().size(), 2u);
  EXPECT_EQ(BoxTexts()[1], "Unknown database alias: Ciselniky.");
  EXPECT_EQ(boxes().Shown()[1].icon, platform::BoxIcon::kError);
  EXPECT_EQ(app::dgWorking, nullptr);
  EXPECT_FALSE(form().isVisible());
  EXPECT_TRUE(Closed());
}

}  // namespace
}  // namespace app_test
