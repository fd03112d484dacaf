// The backup job: targets, archive names, the diskette check, boxes and the
// end of the program.
#include <QApplication>
#include <QTimer>
#include <fstream>

#include "platform/testing/scripted_fault_file_system.h"
#include "tests/app/app_fixture.h"
#include "tests/app/diskettes.h"

namespace app_test {
namespace {

constexpr char kNotEmpty[] = "Táto disketa nie je prázdna. Mám ju vymazať?";
constexpr char kTryAnother[] = "Skúste vložiť inú disketu.";
constexpr char kIncomplete[] = "Zálohovanie sa nepodarilo dokončiť. Záloha nie je úplná.";

std::string Count(int files) {
  return std::to_string(files) + " súborov je uložených na zálohovacích disketách.";
}

class BackupJobTest : public AppTest {
 protected:
  BackupJobTest() {
    drives_.WriteFile(std::string(kDataDir) + "\\A.DB", "table a");
    drives_.WriteFile(std::string(kDataDir) + "\\A.PX", "index a");
    drives_.WriteFile(std::string(kCodeListDir) + "\\K.DB", "code list");
    // What the progress window shows while the component runs.
    const engine::TProgressEvent handler = form().BackupFile1.OnProgress();
    form().BackupFile1.SetOnProgress([this, handler](platform::TObject* sender,
                                                     const std::string& name,
                                                     engine::TPercentage percent, bool& go_on) {
      handler(sender, name, percent, go_on);
      if (percent == 0 && name.empty()) {
        windows_.push_back(app::dgWorking->Label2->text().toStdString());
        main_visible_.push_back(form().isVisible());
        window_visible_.push_back(app::dgWorking->isVisible());
      }
    });
  }

  void ToDirectory(const QString& directory) {
    form().RadioGroup1->setItemIndex(1);
    form().DirectoryEdit1->setText(directory);
  }
  void WithCodeLists() { form().rgTyp->setItemIndex(1); }
  void Run() { form().btZaloha->click(); }

  std::vector<std::string> windows_;
  std::vector<bool> main_visible_;
  std::vector<bool> window_visible_;
};

TEST_F(BackupJobTest, DisketteBackupOfTheDataEndsTheProgram) {
  boxes().Answer(platform::BoxResult::kOk);
  Run();
  EXPECT_EQ(form().BackupFile1.MaxSize(), 1440000);
  EXPECT_TRUE(drives_.Exists("A:\\Vastor.bck"));
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{Count(2)});
  const platform::ShownBox& box = boxes().Shown()[0];
  EXPECT_EQ(box.caption, boxes().ApplicationTitle());
  EXPECT_EQ(box.icon, platform::BoxIcon::kNone);
  EXPECT_EQ(windows_, std::vector<std::string>{"Prebieha zálohovanie Vašich údajov..."});
  EXPECT_EQ(main_visible_, std::vector<bool>{false});
  EXPECT_EQ(window_visible_, std::vector<bool>{true});
  EXPECT_FALSE(form().btZaloha->isEnabled());
  EXPECT_FALSE(form().Restoring);
  EXPECT_EQ(app::dgWorking, nullptr);
  EXPECT_TRUE(Closed());
}

TEST_F(BackupJobTest, QtProcessesItsEventsWhileTheComponentRuns) {
  bool fired = false;
  bool fired_before_the_end = false;
  QTimer::singleShot(0, [&] { fired = true; });
  const engine::TProgressEvent handler = form().BackupFile1.OnProgress();
  form().BackupFile1.SetOnProgress([&](platform::TObject* sender, const std::string& name,
                                       engine::TPercentage percent, bool& go_on) {
    handler(sender, name, percent, go_on);
    if (percent == 100 && name.empty()) fired_before_the_end = fired;
  });
  boxes().Answer(platform::BoxResult::kOk);
  Run();
  EXPECT_TRUE(fired_before_the_end);
}

TEST_F(BackupJobTest, FullDisketteIsErasedOnYes) {
  drives_.WriteFile("A:\\OLD\\OLD.TXT", "old");
  boxes().Answer({platform::BoxResult::kYes, platform::BoxResult::kOk});
  Run();
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{kNotEmpty, Count(2)}));
  EXPECT_FALSE(drives_.Exists("A:\\OLD"));
  EXPECT_TRUE(drives_.Exists("A:\\Vastor.bck"));
}

TEST_F(BackupJobTest, DirectoryBackupLeavesTheDisketteAlone) {
  drives_.WriteFile("A:\\PREVIOUS.BCK", "the user's previous backup");
  ASSERT_TRUE(fs().CreateDir("C:\\Zaloha").ok());
  ToDirectory("C:\\Zaloha");
  boxes().Answer(platform::BoxResult::kOk);
  Run();
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{Count(2)});
  EXPECT_EQ(form().BackupFile1.MaxSize(), 0);
  EXPECT_TRUE(drives_.Exists("C:\\Zaloha\\Vastor.bck"));
  EXPECT_TRUE(drives_.Exists("A:\\PREVIOUS.BCK"));
  EXPECT_TRUE(Closed());
}

TEST_F(BackupJobTest, EmptyOrBlankDirectoryIsRefusedBeforeAnythingIsWritten) {
  for (const char* text : {"", "   "}) {
    SCOPED_TRACE(std::string("\"") + text + "\"");
    MakeForm(drives_.settings());
    ToDirectory(text);
    const size_t before = boxes().Shown().size();
    boxes().Answer(platform::BoxResult::kOk);
    Run();
    ASSERT_EQ(boxes().Shown().size(), before + 1);
    EXPECT_EQ(boxes().Shown().back().text, "Zadajte adresár, do ktorého sa má záloha uložiť.");
    EXPECT_FALSE(drives_.Exists("C:\\Vastor.bck"));
    EXPECT_FALSE(drives_.Exists(fs().GetCurrentDir() + "\\Vastor.bck"));
    EXPECT_TRUE(form().btZaloha->isEnabled());
    EXPECT_TRUE(form().isVisible());
    EXPECT_FALSE(Closed());
  }
}

TEST_F(BackupJobTest, DirectoryTextIsTakenAsTyped) {
  ASSERT_TRUE(fs().CreateDir("C:\\Z\xE1lohy").ok());
  ToDirectory("C:\\Zálohy\\");
  boxes().Answer(platform::BoxResult::kOk);
  Run();
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{Count(2)});
  EXPECT_TRUE(drives_.Exists("C:\\Z\xE1lohy\\Vastor.bck"));
}

TEST_F(BackupJobTest, CodeListsGoIntoASecondArchiveWithItsOwnWindowAndCount) {
  ASSERT_TRUE(fs().CreateDir("C:\\Zaloha").ok());
  ToDirectory("C:\\Zaloha");
  WithCodeLists();
  boxes().Answer({platform::BoxResult::kOk, platform::BoxResult::kOk});
  Run();
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{Count(2), Count(1)}));
  EXPECT_EQ(windows_, (std::vector<std::string>{"Prebieha zálohovanie Vašich údajov...",
                                                "Prebieha zálohovanie číselníkov..."}));
  EXPECT_TRUE(drives_.Exists("C:\\Zaloha\\Vastor.bck"));
  EXPECT_TRUE(drives_.Exists("C:\\Zaloha\\VastorC.bck"));
  EXPECT_TRUE(Closed());
}

TEST_F(BackupJobTest, MissingDirectoryIsReportedAsAnIncompleteBackup) {
  ToDirectory("C:\\Nikde");
  WithCodeLists();
  boxes().SetHandler([](const platform::ShownBox&) { return platform::BoxResult::kOk; });
  Run();
  // The component's own report, then ours instead of a count, naming the
  // archive it could not write, for each archive.
  const std::vector<std::string> texts = BoxTexts();
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_TRUE(texts[0].starts_with("Cannot write to archive\nArchive: C:\\Nikde\\Vastor.bck ("))
      << texts[0];
  EXPECT_TRUE(texts[1].starts_with(std::string(kIncomplete) + "\nC:\\Nikde\\Vastor.bck"))
      << texts[1];
  EXPECT_TRUE(texts[2].starts_with("Cannot write to archive\nArchive: C:\\Nikde\\VastorC.bck ("))
      << texts[2];
  EXPECT_TRUE(texts[3].starts_with(std::string(kIncomplete) + "\nC:\\Nikde\\VastorC.bck"))
      << texts[3];
  EXPECT_EQ(boxes().Shown()[1].icon, platform::BoxIcon::kError);
  EXPECT_EQ(boxes().Shown()[1].caption, boxes().ApplicationTitle());
  EXPECT_TRUE(Closed());
}

// Two table files whose names differ only in case cannot both be stored:
// the one left out is named, and no count of stored files is shown.
TEST_F(BackupJobTest, TableFileLeftOutIsNamedInsteadOfTheCount) {
  // Written on the host: through the drives the name would open A.DB.
  std::ofstream(drives_.HostPath(std::string(kDataDir) + "\\a.db")) << "table a, another spelling";
  boxes().Answer(platform::BoxResult::kOk);
  Run();
  const std::vector<std::string> texts = BoxTexts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_TRUE(
      texts[0].starts_with("Záloha nie je úplná. Tieto súbory sa do nej nedostali (súborov: 1):\n"))
      << texts[0];
  EXPECT_NE(texts[0].find("Data\\a.db (líši sa od"), std::string::npos) << texts[0];
  EXPECT_EQ(boxes().Shown()[0].icon, platform::BoxIcon::kError);
  EXPECT_TRUE(Closed());
}

TEST_F(BackupJobTest, NoTablesGiveAnEmptyArchiveAndACountOfNought) {
  platform::Settings settings = drives_.settings();
  settings.aliases["Data"] = "C:\\Prazdne";
  MakeForm(settings);
  boxes().Answer(platform::BoxResult::kOk);
  Run();
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{Count(0)});
  EXPECT_TRUE(drives_.Exists("A:\\Vastor.bck"));
}

TEST_F(BackupJobTest, CancelAtTheNextDisketteLeavesAnIncompleteBackup) {
  drives_.WriteFile(std::string(kDataDir) + "\\BIG.DB", Incompressible(1600000, 1));
  boxes().Answer({platform::BoxResult::kCancel, platform::BoxResult::kOk});
  Run();
  EXPECT_EQ(BoxTexts(),
            (std::vector<std::string>{"Vložte disketu č. 2 do mechaniky a stlačte tlačidlo \"OK\".",
                                      kIncomplete}));
  EXPECT_TRUE(Closed());
}

TEST_F(BackupJobTest, VolumeOfThisRunIsNeverOfferedForErasing) {
  drives_.WriteFile(std::string(kDataDir) + "\\BIG.DB", Incompressible(1600000, 2));
  Diskettes diskettes(drives_);
  int tries = 0;
  boxes().SetHandler([&](const platform::ShownBox& box) {
    if (box.text == kNotEmpty) return platform::BoxResult::kYes;
    // OK without changing the diskette, once; then the user changes it.
    if (box.text == kTryAnother && ++tries == 1) diskettes.Eject("1");
    return platform::BoxResult::kOk;
  });
  Run();
  EXPECT_EQ(BoxTexts(),
            (std::vector<std::string>{"Vložte disketu č. 2 do mechaniky a stlačte tlačidlo \"OK\".",
                                      kTryAnother, Count(3)}));
  EXPECT_EQ(diskettes.Files("1"), std::vector<std::string>{"Vastor.bck"});
  EXPECT_TRUE(drives_.Exists("A:\\Vastor.002"));
}

TEST_F(BackupJobTest, CodeListsDoNotEraseTheLastDataDiskette) {
  Diskettes diskettes(drives_);
  WithCodeLists();
  boxes().SetHandler([&](const platform::ShownBox& box) {
    if (box.text == kNotEmpty) return platform::BoxResult::kYes;
    if (box.text == kTryAnother) diskettes.Eject("data");
    return platform::BoxResult::kOk;
  });
  Run();
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{Count(2), kTryAnother, Count(1)}));
  EXPECT_EQ(diskettes.Files("data"), std::vector<std::string>{"Vastor.bck"});
  EXPECT_TRUE(drives_.Exists("A:\\VastorC.bck"));
}

TEST_F(BackupJobTest, ChangedVolumeCountsAsAnotherDiskette) {
  // Same name, other contents: not this run's volume any more.
  drives_.WriteFile(std::string(kDataDir) + "\\BIG.DB", Incompressible(1600000, 3));
  boxes().SetHandler([&](const platform::ShownBox& box) {
    if (box.text.starts_with("Vložte")) drives_.WriteFile("A:\\Vastor.bck", "other diskette");
    return box.text == kNotEmpty ? platform::BoxResult::kYes : platform::BoxResult::kOk;
  });
  Run();
  EXPECT_EQ(BoxTexts(),
            (std::vector<std::string>{"Vložte disketu č. 2 do mechaniky a stlačte tlačidlo \"OK\".",
                                      kNotEmpty, Count(3)}));
}

TEST_F(BackupJobTest, UnknownAliasIsShownAndEndsTheProgram) {
  platform::Settings settings = drives_.settings();
  settings.aliases.erase("Ciselniky");
  MakeForm(settings);
  ASSERT_TRUE(fs().CreateDir("C:\\Zaloha").ok());
  ToDirectory("C:\\Zaloha");
  WithCodeLists();
  boxes().SetHandler([](const platform::ShownBox&) { return platform::BoxResult::kOk; });
  Run();
  ASSERT_EQ(boxes().Shown().size(), 2u);
  EXPECT_EQ(BoxTexts()[0], Count(2));
  EXPECT_EQ(BoxTexts()[1], "Unknown database alias: Ciselniky.");
  EXPECT_EQ(boxes().Shown()[1].icon, platform::BoxIcon::kError);
  EXPECT_EQ(app::dgWorking, nullptr);
  EXPECT_TRUE(Closed());
}

TEST_F(BackupJobTest, FailedWipeIsShownAndEndsTheProgram) {
  platform::Services services = services_;
  platform::testing::ScriptedFaultFileSystem faulty(fs());
  faulty.FailDelete("STUCK.TXT");
  services.fs = &faulty;
  MakeForm(services);
  drives_.WriteFile("A:\\DIR\\STUCK.TXT", "s");
  boxes().Answer({platform::BoxResult::kYes, platform::BoxResult::kOk});
  Run();
  ASSERT_EQ(boxes().Shown().size(), 2u);
  EXPECT_TRUE(BoxTexts()[1].starts_with("I/O error ")) << BoxTexts()[1];
  EXPECT_TRUE(BoxTexts()[1].ends_with(".")) << BoxTexts()[1];
  EXPECT_FALSE(drives_.Exists("A:\\Vastor.bck"));
  EXPECT_TRUE(Closed());
}

TEST_F(BackupJobTest, FailedWipeOfTheNextDisketteStopsTheBackup) {
  platform::Services services = services_;
  platform::testing::ScriptedFaultFileSystem faulty(fs());
  faulty.FailDelete("STUCK.TXT");
  services.fs = &faulty;
  MakeForm(services);
  drives_.WriteFile(std::string(kDataDir) + "\\BIG.DB", Incompressible(1600000, 4));
  Diskettes diskettes(drives_);
  boxes().SetHandler([&](const platform::ShownBox& box) {
    if (box.text.starts_with("Vložte")) {
      diskettes.Eject("1");
      drives_.WriteFile("A:\\DIR\\STUCK.TXT", "s");
    }
    return box.text == kNotEmpty ? platform::BoxResult::kYes : platform::BoxResult::kOk;
  });
  Run();
  // The component turns the wipe's error into one of its own.
  const std::vector<std::string> texts = BoxTexts();
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[0], "Vložte disketu č. 2 do mechaniky a stlačte tlačidlo \"OK\".");
  EXPECT_EQ(texts[1], kNotEmpty);
  EXPECT_TRUE(texts[2].starts_with("Cannot write to archive\nArchive: A:\\Vastor.")) << texts[2];
  EXPECT_TRUE(texts[3].starts_with(std::string(kIncomplete) + "\nA:\\Vastor.")) << texts[3];
  EXPECT_EQ(diskettes.Files("1"), std::vector<std::string>{"Vastor.bck"});
  EXPECT_TRUE(Closed());
}

}  // namespace
}  // namespace app_test
