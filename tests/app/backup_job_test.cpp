// The backup job: targets, archive names, the diskette check, boxes, what
// it does to the windows and the end of the program.
#include <filesystem>
#include <fstream>
#include <functional>
#include <list>

#include "platform/testing/faulty_file_system.h"
#include "tests/app/diskettes.h"
#include "tests/app/jobs_fixture.h"

namespace app_test {
namespace {

constexpr char kNotEmpty[] = "Táto disketa nie je prázdna. Mám ju vymazať?";
constexpr char kTryAnother[] = "Skúste vložiť inú disketu.";
constexpr char kIncomplete[] = "Zálohovanie sa nepodarilo dokončiť. Záloha nie je úplná.";

std::string Count(int files) {
  return std::to_string(files) + " súborov je uložených na zálohovacích disketách.";
}

// A diskette in drive A: that a wipe cannot empty.
platform::testing::FaultRule StuckFile() {
  return platform::testing::FaultRule::Fail({platform::testing::FsOp::kDelete})
      .Named("STUCK.TXT")
      .ForGood();
}

class BackupJobTest : public JobsTest {
 protected:
  BackupJobTest() {
    drives_.WriteFile(std::string(kDataDir) + "\\A.DB", "table a");
    drives_.WriteFile(std::string(kDataDir) + "\\A.PX", "index a");
    drives_.WriteFile(std::string(kCodeListDir) + "\\K.DB", "code list");
  }

  void ToDirectory(const std::string& directory) {
    choice_.to_diskette = false;
    choice_.directory = directory;
  }
  void WithCodeLists() { choice_.with_code_lists = true; }
  void Run() { program().ClickBackup(choice_); }
  // A run that leaves one table file out names it, with why, in an error
  // box instead of the count of stored files.
  void ExpectOneLeftOut(const std::string& named) {
    boxes().Answer(platform::BoxResult::kOk);
    Run();
    const std::vector<std::string> texts = BoxTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_TRUE(texts[0].starts_with(
        "Záloha nie je úplná. Tieto súbory sa do nej nedostali (súborov: 1):\n"))
        << texts[0];
    EXPECT_NE(texts[0].find(named), std::string::npos) << texts[0];
    EXPECT_EQ(boxes().Shown()[0].icon, platform::BoxIcon::kError);
    EXPECT_TRUE(Closed());
  }

  app::BackupChoice choice_;
};

TEST_F(BackupJobTest, DisketteBackupOfTheDataEndsTheProgram) {
  boxes().Answer(platform::BoxResult::kOk);
  Run();
  EXPECT_EQ(program().BackupFile1.MaxSize(), 1440000);
  EXPECT_TRUE(drives_.Exists("A:\\Vastor.bck"));
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{Count(2)});
  const platform::ShownBox& box = boxes().Shown()[0];
  EXPECT_EQ(box.caption, boxes().ApplicationTitle());
  EXPECT_EQ(box.icon, platform::BoxIcon::kNone);
  // The start button, the main window and the flag before the progress
  // window; the component runs while the window is shown, and it is freed
  // before the program ends.
  EXPECT_EQ(windows().log,
            (std::vector<std::string>{"disable start", "hide", "backing up",
                                      "open Prebieha zálohovanie Vašich údajov...", "progress 0",
                                      "progress 100", "free", "close"}));
  EXPECT_TRUE(windows().start_disabled);
  EXPECT_EQ(windows().restoring, false);
  EXPECT_FALSE(windows().AnyShown());
  EXPECT_TRUE(Closed());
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
  ASSERT_OK(fs().CreateDir("C:\\Zaloha"));
  ToDirectory("C:\\Zaloha");
  boxes().Answer(platform::BoxResult::kOk);
  Run();
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{Count(2)});
  EXPECT_EQ(program().BackupFile1.MaxSize(), 0);
  EXPECT_TRUE(drives_.Exists("C:\\Zaloha\\Vastor.bck"));
  EXPECT_TRUE(drives_.Exists("A:\\PREVIOUS.BCK"));
  EXPECT_TRUE(Closed());
}

TEST_F(BackupJobTest, EmptyOrBlankDirectoryIsRefusedBeforeAnythingIsWritten) {
  // Blanks of every kind count: a no-break space and an ideographic one too.
  for (const char* text : {"", "   ", " \t\n", "\u00A0\u3000"}) {
    SCOPED_TRACE(std::string("\"") + text + "\"");
    MakeProgram(drives_.settings());
    ToDirectory(text);
    const size_t before = boxes().Shown().size();
    boxes().Answer(platform::BoxResult::kOk);
    Run();
    ASSERT_EQ(boxes().Shown().size(), before + 1);
    EXPECT_EQ(boxes().Shown().back().text, "Zadajte adresár, do ktorého sa má záloha uložiť.");
    EXPECT_FALSE(drives_.Exists("C:\\Vastor.bck"));
    EXPECT_FALSE(drives_.Exists(fs().GetCurrentDir() + "\\Vastor.bck"));
    EXPECT_TRUE(windows().log.empty());
    EXPECT_FALSE(Closed());
  }
}

TEST_F(BackupJobTest, DirectoryTextIsTakenAsTyped) {
  ASSERT_OK(fs().CreateDir("C:\\Z\xE1lohy"));
  ToDirectory("C:\\Zálohy\\");
  boxes().Answer(platform::BoxResult::kOk);
  Run();
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{Count(2)});
  EXPECT_TRUE(drives_.Exists("C:\\Z\xE1lohy\\Vastor.bck"));
}

TEST_F(BackupJobTest, CodeListsGoIntoASecondArchiveWithItsOwnWindowAndCount) {
  ASSERT_OK(fs().CreateDir("C:\\Zaloha"));
  ToDirectory("C:\\Zaloha");
  WithCodeLists();
  boxes().Answer({platform::BoxResult::kOk, platform::BoxResult::kOk});
  Run();
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{Count(2), Count(1)}));
  ASSERT_EQ(windows().windows.size(), 2u);
  EXPECT_EQ(windows().windows[0].doing, "Prebieha zálohovanie Vašich údajov...");
  EXPECT_EQ(windows().windows[1].doing, "Prebieha zálohovanie číselníkov...");
  // Each window is freed before its count is shown; the program ends after
  // the second.
  EXPECT_EQ(windows().log,
            (std::vector<std::string>{
                "disable start", "hide", "backing up", "open Prebieha zálohovanie Vašich údajov...",
                "progress 0", "progress 100", "free", "open Prebieha zálohovanie číselníkov...",
                "progress 0", "progress 100", "free", "close"}));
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
  EXPECT_EQ(texts[1], std::string(kIncomplete) + "\nC:\\Nikde\\Vastor.bck: priečinok neexistuje");
  EXPECT_TRUE(texts[2].starts_with("Cannot write to archive\nArchive: C:\\Nikde\\VastorC.bck ("))
      << texts[2];
  EXPECT_EQ(texts[3], std::string(kIncomplete) + "\nC:\\Nikde\\VastorC.bck: priečinok neexistuje");
  EXPECT_EQ(boxes().Shown()[1].icon, platform::BoxIcon::kError);
  EXPECT_EQ(boxes().Shown()[1].caption, boxes().ApplicationTitle());
  EXPECT_TRUE(Closed());
}

// The folder of a data set that is not there (a disk not mounted, the data
// moved) is named instead of a count of nought; the code lists go on.
TEST_F(BackupJobTest, MissingFolderOfADataSetIsNamedInsteadOfACount) {
  std::filesystem::remove_all(drives_.HostPath(kDataDir));
  WithCodeLists();
  boxes().SetHandler([](const platform::ShownBox&) { return platform::BoxResult::kOk; });
  Run();
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{std::string(kIncomplete) +
                                                      "\nPriečinok databázy Data (C:\\Program "
                                                      "Files\\Vastor\\Data) neexistuje.",
                                                  Count(1)}));
  EXPECT_EQ(boxes().Shown()[0].icon, platform::BoxIcon::kError);
  EXPECT_FALSE(drives_.Exists("A:\\Vastor.bck"));
  EXPECT_FALSE(windows().AnyShown());
  EXPECT_TRUE(Closed());
}

// The last good archive in a directory outlives a night whose data folder
// was not there.
TEST_F(BackupJobTest, MissingFolderOfADataSetKeepsThePreviousArchive) {
  ToDirectory("C:\\Zaloha");
  drives_.WriteFile("C:\\Zaloha\\Vastor.bck", "yesterday's archive");
  std::filesystem::remove_all(drives_.HostPath(kDataDir));
  boxes().SetHandler([](const platform::ShownBox&) { return platform::BoxResult::kOk; });
  Run();
  ASSERT_FALSE(BoxTexts().empty());
  EXPECT_NE(BoxTexts()[0].find("neexistuje."), std::string::npos) << BoxTexts()[0];
  EXPECT_EQ(drives_.ReadFile("C:\\Zaloha\\Vastor.bck"), "yesterday's archive");
}

// Two table files whose names differ only in case cannot both be stored.
TEST_F(BackupJobTest, TableFileLeftOutIsNamedInsteadOfTheCount) {
  // Written on the host: through the drives the name would open A.DB.
  std::ofstream(drives_.HostPath(std::string(kDataDir) + "\\a.db")) << "table a, another spelling";
  ExpectOneLeftOut("Data\\a.db (líši sa od");
}

// A table file that is only a link to a file gone has nothing to store.
TEST_F(BackupJobTest, LinkThatLeadsNowhereIsNamedAsLeftOut) {
  const std::string data = drives_.HostPath(kDataDir);
  std::filesystem::create_symlink(data + "/zmazaná.db", data + "/odkaz.db");
  ExpectOneLeftOut("Data\\odkaz.db (odkaz, ktorý nikam nevedie)");
}

TEST_F(BackupJobTest, NoTablesGiveAnEmptyArchiveAndACountOfNought) {
  platform::Settings settings = drives_.settings();
  settings.aliases["Data"] = "C:\\Prazdne";
  MakeProgram(settings);
  ASSERT_OK(fs().CreateDir("C:\\Prazdne"));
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

// OK at "Vložte disketu" without changing the diskette, then a diskette
// that holds an old volume of the same name and another file: "Áno"
// erases it all, and the backup goes on onto it.
TEST_F(BackupJobTest, UsedDisketteAfterTryAnotherIsErasedOnYes) {
  drives_.WriteFile(std::string(kDataDir) + "\\BIG.DB", Incompressible(3000000, 5));
  Diskettes diskettes(drives_);
  drives_.WriteFile("A:\\Vastor.003", "an old volume");
  drives_.WriteFile("A:\\OTHER.TXT", "another file");
  diskettes.Eject("used");
  int tries = 0;
  boxes().SetHandler([&](const platform::ShownBox& box) {
    if (box.text == kNotEmpty) return platform::BoxResult::kYes;
    if (box.text.starts_with("Vložte disketu č. 2")) diskettes.Eject("1");
    if (box.text == kTryAnother && ++tries == 1) {
      diskettes.Eject("2");
      diskettes.Insert("used");
    }
    return platform::BoxResult::kOk;
  });
  Run();
  EXPECT_EQ(BoxTexts(),
            (std::vector<std::string>{"Vložte disketu č. 2 do mechaniky a stlačte tlačidlo \"OK\".",
                                      "Vložte disketu č. 3 do mechaniky a stlačte tlačidlo \"OK\".",
                                      kTryAnother, kNotEmpty, Count(3)}));
  EXPECT_FALSE(drives_.Exists("A:\\OTHER.TXT"));
  EXPECT_TRUE(drives_.Exists("A:\\Vastor.003"));
  EXPECT_EQ(diskettes.Files("2"), std::vector<std::string>{"Vastor.002"});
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
  MakeProgram(settings);
  ASSERT_OK(fs().CreateDir("C:\\Zaloha"));
  ToDirectory("C:\\Zaloha");
  WithCodeLists();
  boxes().SetHandler([](const platform::ShownBox&) { return platform::BoxResult::kOk; });
  Run();
  ASSERT_EQ(boxes().Shown().size(), 2u);
  EXPECT_EQ(BoxTexts()[0], Count(2));
  EXPECT_EQ(BoxTexts()[1], "Unknown database alias: Ciselniky.");
  EXPECT_EQ(boxes().Shown()[1].icon, platform::BoxIcon::kError);
  // The window opened for the code lists is freed after the error.
  EXPECT_EQ(windows().windows.size(), 2u);
  EXPECT_FALSE(windows().AnyShown());
  EXPECT_TRUE(Closed());
}

// A diskette that cannot be erased ends the job with the failure box, which
// tells why in Slovak where the cause is one a clerk meets, and the program
// ends as after any backup; nothing is written.
TEST_F(BackupJobTest, FailedWipeEndsTheJobWithTheFailureBox) {
  const struct {
    int error;  // of the deletion; 0: access denied
    const char* why;
  } kCases[] = {
      {platform::kErrorWriteProtect, "disketa je chránená proti zápisu"},
      {platform::kErrorGenFailure, "disketu sa nedá čítať ani na ňu zapisovať, môže byť poškodená"},
      {0, "I/O error 5"},
  };
  const platform::Services base = services_;
  // Each run's file system outlives the run's program.
  std::list<platform::testing::FaultyFileSystem> file_systems;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    platform::Services services = base;
    platform::testing::FaultyFileSystem& faulty = file_systems.emplace_back(*base.fs);
    platform::testing::FaultRule rule = StuckFile();
    if (c.error != 0) rule.WithError(c.error);
    faulty.AddRule(rule);
    services.fs = &faulty;
    MakeProgram(services);
    const size_t first = boxes().Shown().size();
    drives_.WriteFile("A:\\DIR\\STUCK.TXT", "s");
    boxes().Answer({platform::BoxResult::kYes, platform::BoxResult::kOk});
    Run();
    const std::vector<std::string> texts = BoxTexts();
    EXPECT_EQ(
        std::vector<std::string>(texts.begin() + static_cast<std::ptrdiff_t>(first), texts.end()),
        (std::vector<std::string>{
            kNotEmpty,
            std::string(kIncomplete) + "\nDisketu sa nepodarilo vymazať: " + c.why + "."}));
    EXPECT_EQ(boxes().Shown().back().icon, platform::BoxIcon::kError);
    EXPECT_FALSE(drives_.Exists("A:\\Vastor.bck"));
    // Before the main window is hidden; no progress window was opened.
    EXPECT_EQ(windows().log, (std::vector<std::string>{"disable start", "close"}));
    EXPECT_TRUE(Closed());
    std::filesystem::remove_all(drives_.HostPath("A:\\DIR"));
  }
}

// A write-protected diskette with a file on it, inserted for a further
// volume: the backup stops as after Cancel, the failure box says why, and
// the engine reports nothing of its own.
TEST_F(BackupJobTest, WriteProtectedNextDisketteStopsTheBackupWithTheFailureBox) {
  platform::Services services = services_;
  platform::testing::FaultyFileSystem faulty(fs());
  faulty.AddRule(StuckFile().WithError(platform::kErrorWriteProtect));
  services.fs = &faulty;
  MakeProgram(services);
  drives_.WriteFile(std::string(kDataDir) + "\\BIG.DB", Incompressible(1600000, 4));
  Diskettes diskettes(drives_);
  boxes().SetHandler([&](const platform::ShownBox& box) {
    if (box.text.starts_with("Vložte")) {
      diskettes.Eject("1");
      drives_.WriteFile("A:\\STUCK.TXT", "s");
    }
    return box.text == kNotEmpty ? platform::BoxResult::kYes : platform::BoxResult::kOk;
  });
  Run();
  EXPECT_EQ(BoxTexts(),
            (std::vector<std::string>{
                "Vložte disketu č. 2 do mechaniky a stlačte tlačidlo \"OK\".", kNotEmpty,
                std::string(kIncomplete) +
                    "\nDisketu sa nepodarilo vymazať: disketa je chránená proti zápisu."}));
  EXPECT_EQ(diskettes.Files("1"), std::vector<std::string>{"Vastor.bck"});
  EXPECT_FALSE(drives_.Exists("A:\\Vastor.002"));
  EXPECT_FALSE(windows().AnyShown());
  EXPECT_TRUE(Closed());
}

// What stops writing the archive is told in Slovak, with the volume or
// file it concerns.
TEST_F(BackupJobTest, CauseOfAnIncompleteBackupIsWordedInSlovak) {
  const struct {
    const char* name;
    bool to_diskette;
    std::function<void(platform::testing::FaultyFileSystem&, test_support::TestDrives&)> arrange;
    const char* line;  // the failure box's second line
  } kCases[] = {
      {"full diskette", true,
       [](platform::testing::FaultyFileSystem& faulty, test_support::TestDrives&) {
         faulty.AddRule(platform::testing::FaultRule::DiskWriteBudget(100));
       },
       "A:\\Vastor.bck: na diskete nie je dosť miesta"},
      {"full disk", false,
       [](platform::testing::FaultyFileSystem& faulty, test_support::TestDrives&) {
         faulty.AddRule(platform::testing::FaultRule::DiskWriteBudget(100));
       },
       "C:\\Zaloha\\Vastor.bck: na disku nie je dosť miesta"},
      {"read-only archive", false,
       [](platform::testing::FaultyFileSystem& faulty, test_support::TestDrives& drives) {
         drives.WriteFile("C:\\Zaloha\\Vastor.bck", "old");
         ASSERT_OK(faulty.SetAttributes("C:\\Zaloha\\Vastor.bck", platform::kFaReadOnly));
       },
       "C:\\Zaloha\\Vastor.bck: súbor alebo disk je len na čítanie"},
      {"table held by another program", false,
       [](platform::testing::FaultyFileSystem& faulty, test_support::TestDrives&) {
         faulty.AddRule(platform::testing::FaultRule::Fail({platform::testing::FsOp::kOpen})
                            .Named("A.PX")
                            .WithError(platform::kErrorSharingViolation)
                            .From(2)  // measured, then held when its entry is written
                            .ForGood());
       },
       "C:\\Program Files\\Vastor\\Data\\A.PX: tabuľku práve používa iný program"},
  };
  const platform::Services base = services_;
  std::list<platform::testing::FaultyFileSystem> file_systems;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    platform::Services services = base;
    platform::testing::FaultyFileSystem& faulty = file_systems.emplace_back(*base.fs);
    services.fs = &faulty;
    MakeProgram(services);
    ASSERT_OK(fs().ForceDirectories("C:\\Zaloha"));
    c.arrange(faulty, drives_);
    choice_ = {};
    if (!c.to_diskette) ToDirectory("C:\\Zaloha");
    boxes().SetHandler([](const platform::ShownBox&) { return platform::BoxResult::kOk; });
    Run();
    const std::vector<std::string> texts = BoxTexts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), std::string(kIncomplete) + "\n" + c.line);
    (void)faulty.SetAttributes("C:\\Zaloha\\Vastor.bck", 0);
    std::filesystem::remove_all(drives_.HostPath("C:\\Zaloha"));
    std::filesystem::remove_all(drives_.HostPath("A:\\Vastor.bck"));
  }
}

}  // namespace
}  // namespace app_test
