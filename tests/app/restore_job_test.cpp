// The restore job: the archive looked for, the date confirmed, the archive
// unpacked into the staging directory and moved over the live tables.
#include <algorithm>
#include <filesystem>

#include "platform/fat_time.h"
#include "platform/testing/faulty_file_system.h"
#include "tests/app/diskettes.h"
#include "tests/app/jobs_fixture.h"
#include "tests/engine/reader/archive_bytes.h"

namespace app_test {
namespace {

// Runs the restore job from the click to the program's end against simulated drives, with every
// message box answered by a script. A test writes live tables and an archive, sets the answers,
// calls Run and then compares the box texts, the log of window events, the table files and whether
// the program closed. The archive holds the "old" contents and the live tables are changed after
// it is written, so a table's text shows whether it was replaced. Answers must be set before Run
// because boxes come up inside it. State that exists just while a box is open is captured in a
// handler.
constexpr char kQuestionEnd[] =
    ". Naozaj chcete prepísať týmito staršími dátami momentálne dáta v programe Vastor "
    "(všetky úpravy od tohto dátumu budú stratené)?";
// Besides being an expected text, this serves handlers and searches as the mark that the data were
// reported as restored.
constexpr char kRestored[] = "Súbory zo zálohy boli obnovené.";
constexpr char kContinue[] = "Pokračujeme rozbaľovaním zálohy číselníkov?";
constexpr char kCodeListsRestored[] = "Číselníky boli obnovené zo zálohy.";
constexpr char kNoArchiveOnDisk[] = "Na zadanej ceste sa nenachádza zálohovací súbor.";
constexpr char kNoDiskette[] =
    "V disketovej mechanike nie je zálohovacia disketa č. 1. Vložte ju tam a opäť spustite "
    "obnovu zálohy.";

class RestoreJobTest : public JobsTest {
 protected:
  const std::string data_ = kDataDir;
  const std::string codes_ = kCodeListDir;

  // The tables carry their "old" contents before any archive is written, so these are the bytes a
  // successful restore brings back. The archive directory exists but starts empty, which the
  // missing-archive case relies on.
  RestoreJobTest() {
    EXPECT_OK(fs().CreateDir("C:\\Zaloha"));
    drives_.WriteFile(data_ + "\\A.DB", "old a");
    drives_.WriteFile(data_ + "\\A.PX", "old a index");
    drives_.WriteFile(codes_ + "\\K.DB", "old code list");
  }

  // The archive of the top-level files of dir, as the backup job writes it.
  void WriteArchive(const std::string& dir, const std::string& archive) {
    // Uses the real backup component, so the job reads archives in the format the program
    // produces. The helper returns void because ASSERT macros need that; a failed one leaves just
    // the helper, and the test body continues.
    engine::TBackupFile writer(nullptr, &drives_.services());
    writer.SetCompressionLevel(engine::clMax);
    ASSERT_TRUE(writer.Backup({dir + "\\*.*"}, archive));
  }
  // The date in the confirmation question follows the archive's file time, so fixing that time
  // makes the question's text predictable.
  void SetDate(const std::string& path, int32_t fat_time) {
    ASSERT_TRUE(fs().Open(path, platform::OpenMode::kWrite)->SetDate(fat_time));
  }
  // Archives of both aliases in C:\Zaloha; the live tables change afterwards.
  void BackUpToDirectory() {
    // Both archives must be written before the tables are edited below, or they would hold the new
    // contents. A.PX is not edited here, so a test that wants to see it restored or kept has to
    // change it first.
    WriteArchive(data_, "C:\\Zaloha\\Vastor.bck");
    WriteArchive(codes_, "C:\\Zaloha\\VastorC.bck");
    SetDate("C:\\Zaloha\\Vastor.bck", platform::MakeFatTime(2001, 3, 15, 10, 30, 0));
    drives_.WriteFile(data_ + "\\A.DB", "new a, edited since");
    drives_.WriteFile(codes_ + "\\K.DB", "new code list");
  }
  // The false selects the directory as the source. A default choice reads from the diskette drive,
  // which is why the diskette tests never call this.
  void FromDirectory() { choice_ = {false, "C:\\Zaloha"}; }
  void Run() { program().ClickRestore(choice_); }
  // The date has no leading zeros in day and month: 15 March 2001 at half past ten gives "15. 3.
  // 2001 10:30:00".
  static std::string Question(const std::string& date) {
    return "Dáta zo zálohy pochádzajú z " + date + kQuestionEnd;
  }

  app::RestoreChoice choice_;
};

// The staging directory is emptied before the question is asked, so OLD.DB is gone even though the
// user says no. The live table keeps its edit, because nothing is unpacked or moved until the
// answer is yes.
TEST_F(RestoreJobTest, NoToTheDateQuestionLeavesEverythingButAnEmptyStagingDirectory) {
  BackUpToDirectory();
  drives_.WriteFile(std::string(kStagingDir) + "\\OLD.DB", "left from before");
  FromDirectory();
  boxes().Answer(platform::BoxResult::kNo);
  Run();
  ASSERT_EQ(boxes().Shown().size(), 1u);
  const platform::ShownBox& box = boxes().Shown()[0];
  EXPECT_EQ(box.text, Question("15. 3. 2001 10:30:00"));
  EXPECT_EQ(box.caption, "Ste si istý");
  EXPECT_EQ(box.buttons, platform::BoxButtons::kYesNo);
  EXPECT_EQ(box.icon, platform::BoxIcon::kNone);
  EXPECT_TRUE(fs().DirectoryExists(kStagingDir));
  EXPECT_TRUE(fs().FindFiles(std::string(kStagingDir) + "\\*.*", 39).empty());
  EXPECT_EQ(drives_.ReadFile(data_ + "\\A.DB"), "new a, edited since");
  // The main window stays shown, and the flag is not set.
  EXPECT_TRUE(windows().log.empty());
  EXPECT_FALSE(Closed());
}

// A time of exactly 00:00:00 is left out of the text, so the question reads "1. 12. 2004" with
// nothing after the year. SetDate has to follow BackUpToDirectory, which stamps the same archive
// with its own date.
TEST_F(RestoreJobTest, BackupMadeAtMidnightShowsItsDateAlone) {
  BackUpToDirectory();
  SetDate("C:\\Zaloha\\Vastor.bck", platform::MakeFatTime(2004, 12, 1, 0, 0, 0));
  FromDirectory();
  boxes().Answer(platform::BoxResult::kNo);
  Run();
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{Question("1. 12. 2004")});
}

// With no first volume at the source, one box is shown and the program stays open with its windows
// untouched. A drive holding just Vastor.002 counts as having no archive, since a restore has to
// start from Vastor.bck.
TEST_F(RestoreJobTest, MissingArchiveIsReportedForEachSource) {
  const struct {
    const char* name;
    bool from_directory;
    const char* on_diskette;
    const char* message;
  } kCases[] = {
      {"empty directory", true, nullptr, kNoArchiveOnDisk},
      {"empty drive", false, nullptr, kNoDiskette},
      {"second diskette of a set", false, "A:\\Vastor.002", kNoDiskette},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    MakeProgram(drives_.settings());
    // Drops the directory picked in the first round, so the later rounds go to the diskette drive.
    choice_ = {};
    if (c.from_directory) FromDirectory();
    if (c.on_diskette != nullptr) drives_.WriteFile(c.on_diskette, "volume 2");
    // The recorded boxes pile up across the rounds, so each round checks that exactly one was
    // added and looks at the last.
    const size_t before = boxes().Shown().size();
    boxes().Answer(platform::BoxResult::kOk);
    Run();
    ASSERT_EQ(boxes().Shown().size(), before + 1);
    EXPECT_EQ(boxes().Shown().back().text, c.message);
    EXPECT_EQ(boxes().Shown().back().caption, boxes().ApplicationTitle());
    EXPECT_TRUE(fs().DirectoryExists(kStagingDir));
    EXPECT_TRUE(windows().log.empty());
    EXPECT_FALSE(Closed());
  }
}

// The archive in the root is bait: a blank directory joined to the file name could lead to
// C:\Vastor.bck. The earlier staged file must survive, which shows that the refusal comes before
// the staging directory is emptied. Tabs and spaces count as blank.
TEST_F(RestoreJobTest, EmptyOrBlankDirectoryIsRefusedBeforeAnythingIsTouched) {
  const std::string earlier = std::string(kStagingDir) + "\\EARLIER.DB";
  drives_.WriteFile(earlier, "from an earlier restore");
  drives_.WriteFile("C:\\Vastor.bck", "an archive in the drive's root");
  for (const char* text : {"", " \t "}) {
    SCOPED_TRACE(std::string("\"") + text + "\"");
    MakeProgram(drives_.settings());
    choice_ = {false, text};
    const size_t before = boxes().Shown().size();
    boxes().Answer(platform::BoxResult::kOk);
    Run();
    ASSERT_EQ(boxes().Shown().size(), before + 1);
    EXPECT_EQ(boxes().Shown().back().text, "Zadajte adresár, v ktorom je záloha uložená.");
    EXPECT_TRUE(drives_.Exists(earlier));
    EXPECT_EQ(drives_.ReadFile(data_ + "\\A.DB"), "old a");
    EXPECT_TRUE(windows().log.empty());
    EXPECT_FALSE(Closed());
  }
}

// A.PX is deleted after the backup, so the restore must create a missing table as well as replace
// an existing one. Declining the second question leaves the code lists alone, yet the program
// still closes.
TEST_F(RestoreJobTest, DataAreRestoredAndTheProgramEndsWithoutTheCodeLists) {
  BackUpToDirectory();
  ASSERT_OK(fs().DeleteFile(data_ + "\\A.PX"));
  FromDirectory();
  std::string window_text;
  // Both flags start at the opposite of the expected value, so the checks after Run fail if the
  // handler never sees the success box.
  bool animating = true;
  bool hidden = false;
  boxes().SetHandler([&](const platform::ShownBox& box) {
    if (box.text == kRestored) {
      const RecordingWindows::ProgressWindow* window = windows().Current();
      // The window is freed before Run returns, so its text and animation can be read only while
      // the box is open. The null check follows the expectation because EXPECT does not stop the
      // handler, and ASSERT cannot be used in a lambda that returns a value.
      EXPECT_NE(window, nullptr) << "the progress window was freed before the message";
      if (window != nullptr) {
        window_text = window->doing;
        animating = window->animating;
      }
      hidden = windows().hidden;
      return platform::BoxResult::kOk;
    }
    return box.text == kContinue ? platform::BoxResult::kNo : platform::BoxResult::kYes;
  });
  Run();
  EXPECT_EQ(BoxTexts(),
            (std::vector<std::string>{Question("15. 3. 2001 10:30:00"), kRestored, kContinue}));
  EXPECT_EQ(boxes().Shown()[2].caption, "Pokračovať?");
  EXPECT_EQ(boxes().Shown()[2].buttons, platform::BoxButtons::kYesNo);
  EXPECT_EQ(window_text, "Prebieha obnova Vašich údajov...");
  EXPECT_FALSE(animating);
  EXPECT_TRUE(hidden);
  // The order is part of the contract: the main window is hidden before the progress window opens,
  // the animation stops before that window is freed, and closing comes last.
  EXPECT_EQ(windows().log,
            (std::vector<std::string>{"hide", "restoring", "open Prebieha obnova Vašich údajov...",
                                      "progress 100", "stop animation", "free", "close"}));
  EXPECT_EQ(drives_.ReadFile(data_ + "\\A.DB"), "old a");
  EXPECT_EQ(drives_.ReadFile(data_ + "\\A.PX"), "old a index");
  EXPECT_EQ(drives_.ReadFile(codes_ + "\\K.DB"), "new code list");
  EXPECT_TRUE(fs().FindFiles(std::string(kStagingDir) + "\\*.*", 39).empty());
  EXPECT_EQ(windows().restoring, true);
  EXPECT_FALSE(windows().AnyShown());
  EXPECT_TRUE(Closed());
}

TEST_F(RestoreJobTest, CodeListsFollowWhenTheUserAgrees) {
  BackUpToDirectory();
  FromDirectory();
  std::string window_text;
  // Agrees to both questions and acknowledges the rest. The progress text is taken at the code
  // lists' own message, when the second window is the current one.
  boxes().SetHandler([&](const platform::ShownBox& box) {
    if (box.text == kCodeListsRestored && windows().Current() != nullptr) {
      window_text = windows().Current()->doing;
    }
    return platform::IsYesNo(box.buttons) ? platform::BoxResult::kYes : platform::BoxResult::kOk;
  });
  Run();
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{Question("15. 3. 2001 10:30:00"), kRestored,
                                                  kContinue, kCodeListsRestored}));
  EXPECT_EQ(window_text, "Prebieha obnova číselníkov...");
  // A window of its own for the code lists, freed after its message.
  EXPECT_EQ(windows().log,
            (std::vector<std::string>{"hide", "restoring", "open Prebieha obnova Vašich údajov...",
                                      "progress 100", "stop animation", "free",
                                      "open Prebieha obnova číselníkov...", "progress 100",
                                      "stop animation", "free", "close"}));
  EXPECT_EQ(drives_.ReadFile(data_ + "\\A.DB"), "old a");
  EXPECT_EQ(drives_.ReadFile(codes_ + "\\K.DB"), "old code list");
  EXPECT_TRUE(Closed());
}

// The two restores are not one transaction. When the second cannot find its archive, the tables
// already moved by the first stay as restored and the program closes with the failure text. At
// least four boxes are expected: the date question, the success message, the second question and
// the failure.
TEST_F(RestoreJobTest, MissingCodeListArchiveFailsAfterTheDataStayRestored) {
  BackUpToDirectory();
  ASSERT_OK(fs().DeleteFile("C:\\Zaloha\\VastorC.bck"));
  FromDirectory();
  boxes().SetHandler([](const platform::ShownBox& box) {
    return platform::IsYesNo(box.buttons) ? platform::BoxResult::kYes : platform::BoxResult::kOk;
  });
  Run();
  ASSERT_GE(boxes().Shown().size(), 4u);
  EXPECT_EQ(BoxTexts().back(), kRestoreFailed);
  EXPECT_EQ(drives_.ReadFile(data_ + "\\A.DB"), "old a");
  EXPECT_EQ(drives_.ReadFile(codes_ + "\\K.DB"), "new code list");
  EXPECT_TRUE(Closed());
}

TEST_F(RestoreJobTest, CancelAtTheSecondDisketteMovesNothing) {
  // Incompressible data keep the archive from shrinking: 1,600,000 bytes do not fit into one
  // volume of 1,440,000, so the set takes two diskettes.
  drives_.WriteFile(data_ + "\\BIG.DB", Incompressible(1600000, 7));
  engine::TBackupFile writer(nullptr, &drives_.services());
  writer.SetMaxSize(1440000);
  Diskettes diskettes(drives_);
  // The number passed in is that of the diskette wanted next. When disk 2 is asked for, the full
  // one in the drive is put away as "1". The last volume raises no such request, so it is ejected
  // by hand after the backup.
  writer.SetOnNeedDisk(
      [&](platform::TObject*, uint16_t disk, bool&) { diskettes.Eject(std::to_string(disk - 1)); });
  ASSERT_TRUE(writer.Backup({data_ + "\\*.*"}, "A:\\Vastor.bck"));
  diskettes.Eject("2");
  diskettes.Insert("1");
  drives_.WriteFile(data_ + "\\A.DB", "new a, edited since");

  // In order: yes to the date, cancel at the request for diskette 2, and OK to the failure. By
  // then the first diskette has been in use, yet A.DB must keep its edit, because files move out
  // of staging only after the whole archive has been unpacked.
  boxes().Answer(
      {platform::BoxResult::kYes, platform::BoxResult::kCancel, platform::BoxResult::kOk});
  Run();
  ASSERT_EQ(boxes().Shown().size(), 3u);
  EXPECT_EQ(BoxTexts()[1], "Vložte disketu č. 2 do mechaniky a stlačte tlačidlo \"OK\".");
  EXPECT_EQ(BoxTexts()[2], kRestoreFailed);
  EXPECT_EQ(drives_.ReadFile(data_ + "\\A.DB"), "new a, edited since");
  EXPECT_TRUE(Closed());
}

// The date question needs just the file's time, so it can be asked about a file that is no archive
// at all. The contents are read after the yes, and the reader's own error is then the last box.
TEST_F(RestoreJobTest, UnreadableArchiveIsShownAndEndsTheProgram) {
  drives_.WriteFile("C:\\Zaloha\\Vastor.bck", "not an archive");
  FromDirectory();
  boxes().Answer({platform::BoxResult::kYes, platform::BoxResult::kOk});
  Run();
  EXPECT_EQ(BoxTexts().back(), "Cannot read archive.");
  EXPECT_EQ(boxes().Shown().back().icon, platform::BoxIcon::kError);
  EXPECT_FALSE(windows().AnyShown());
  EXPECT_TRUE(Closed());
}

// A chunk whose zlib stream is cut short before its check value is a
// decompression error, as in bck: the error is shown and no table changes.
TEST_F(RestoreJobTest, ChunkCutShortIsAFailureAndNoTableChanges) {
  using namespace testing_support;
  // A zlib stream ends in a four-byte check value. Dropping those four bytes leaves the packed
  // data whole but the stream unfinished. The chunk is given the shortened length, so the archive
  // around it stays consistent and the error comes from decompression. The 32 in the header is the
  // length of the text.
  const Bytes whole = ZlibStream(TextBytes("new a, whose stream is cut short"));
  const Bytes cut = Prefix(whole, whole.size() - 4);
  drives_.WriteFile(
      "C:\\Zaloha\\Vastor.bck",
      AsString(Cat({Header("Vastor", 32, 1), Entry("c:\\data\\a.db", 0),
                    CurrentBlock({RawChunk(static_cast<int32_t>(cut.size()), cut)}), EndMarker()})),
      platform::MakeFatTime(2001, 3, 15, 10, 30, 0));
  FromDirectory();
  boxes().SetHandler([](const platform::ShownBox& box) {
    return platform::IsYesNo(box.buttons) ? platform::BoxResult::kYes : platform::BoxResult::kOk;
  });
  Run();
  const std::vector<std::string> texts = BoxTexts();
  // The component reports the error first and the job's failure follows, so the cause is looked
  // for in the second box and the outcome in the last.
  ASSERT_GE(texts.size(), 3u);
  EXPECT_TRUE(texts[1].starts_with("Compression error\n")) << texts[1];
  EXPECT_NE(texts[1].find("(the compressed data ends early)"), std::string::npos) << texts[1];
  EXPECT_EQ(texts.back(), kRestoreFailed);
  EXPECT_EQ(drives_.ReadFile(data_ + "\\A.DB"), "old a");
  EXPECT_TRUE(Closed());
}

TEST_F(RestoreJobTest, StagingDirectoryThatCannotBeCreatedIsAFailure) {
  BackUpToDirectory();
  // A plain file with the directory's name keeps the directory from being created. It is written
  // after the backup, since the archive takes in every top-level file of the data directory and
  // would otherwise contain it.
  drives_.WriteFile(data_ + "\\Restore", "a file where the directory belongs");
  FromDirectory();
  boxes().SetHandler([](const platform::ShownBox& box) {
    return platform::IsYesNo(box.buttons) ? platform::BoxResult::kYes : platform::BoxResult::kOk;
  });
  Run();
  // The component reports each file it could not write, then the job fails.
  const std::vector<std::string> texts = BoxTexts();
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0], Question("15. 3. 2001 10:30:00"));
  // Under the message, the staging directory that could not be made.
  EXPECT_TRUE(texts[1].starts_with("Cannot read file\nFile: " + data_ + "\\Restore")) << texts[1];
  EXPECT_EQ(texts[2], kRestoreFailed);
  EXPECT_EQ(drives_.ReadFile(data_ + "\\A.DB"), "new a, edited since");
  EXPECT_TRUE(Closed());
}

// An archive without files has nothing whose writing could fail, so the missing staging directory
// has to be noticed on its own. That is why there are two boxes here, the question and the
// failure, with no report about a file between them.
TEST_F(RestoreJobTest, ArchiveWithoutFilesIntoAStagingDirectoryThatIsNotThereIsAFailure) {
  ASSERT_OK(fs().CreateDir("C:\\Prazdne"));
  WriteArchive("C:\\Prazdne", "C:\\Zaloha\\Vastor.bck");
  drives_.WriteFile(data_ + "\\Restore", "a file where the directory belongs");
  FromDirectory();
  boxes().Answer({platform::BoxResult::kYes, platform::BoxResult::kOk});
  Run();
  ASSERT_EQ(boxes().Shown().size(), 2u);
  EXPECT_EQ(BoxTexts()[1], kRestoreFailed);
  EXPECT_TRUE(Closed());
}

TEST_F(RestoreJobTest, LeftoverInTheStagingDirectoryStopsTheRestore) {
  BackUpToDirectory();
  const std::string leftover = std::string(kStagingDir) + "\\STALE.DB";
  drives_.WriteFile(leftover, "from an earlier restore");
  ASSERT_OK(fs().SetAttributes(leftover, platform::kFaReadOnly));
  FromDirectory();
  boxes().Answer(platform::BoxResult::kOk);
  Run();
  ASSERT_EQ(boxes().Shown().size(), 1u);
  EXPECT_EQ(BoxTexts()[0],
            "Z adresára C:\\Program Files\\Vastor\\Data\\Restore sa nepodarilo zmazať súbor "
            "STALE.DB z predchádzajúcej obnovy. Kým ho neodstránite, obnova sa nespustí.");
  EXPECT_FALSE(drives_.Exists(data_ + "\\STALE.DB"));
  EXPECT_EQ(drives_.ReadFile(data_ + "\\A.DB"), "new a, edited since");
  EXPECT_FALSE(windows().hidden);
  EXPECT_FALSE(Closed());
}

// Each alias has its own staging directory, and that of the code lists is checked after the user
// agrees to continue. The data are already in place by then, so this leftover skips the code lists
// and closes the program, unlike one in the data's staging directory. The four boxes are the date,
// the success, the second question and the leftover.
TEST_F(RestoreJobTest, LeftoverOfTheCodeListsSkipsThemAndEndsTheProgram) {
  BackUpToDirectory();
  const std::string leftover = codes_ + "\\Restore\\STALE.DB";
  drives_.WriteFile(leftover, "from an earlier restore");
  ASSERT_OK(fs().SetAttributes(leftover, platform::kFaReadOnly));
  FromDirectory();
  boxes().SetHandler([](const platform::ShownBox& box) {
    return platform::IsYesNo(box.buttons) ? platform::BoxResult::kYes : platform::BoxResult::kOk;
  });
  Run();
  EXPECT_EQ(BoxTexts().size(), 4u);
  EXPECT_TRUE(BoxTexts().back().starts_with("Z adresára C:\\Program Files\\Vastor\\Ciselniky"));
  EXPECT_EQ(drives_.ReadFile(data_ + "\\A.DB"), "old a");
  EXPECT_EQ(drives_.ReadFile(codes_ + "\\K.DB"), "new code list");
  EXPECT_FALSE(drives_.Exists(codes_ + "\\STALE.DB"));
  EXPECT_TRUE(Closed());
}

// A table that another program holds (Vastor itself, mostly) cannot be
// replaced: the box says so in Slovak and what to do.
TEST_F(RestoreJobTest, TableHeldByAnotherProgramSaysToCloseVastor) {
  BackUpToDirectory();
  // The program gets a copy of the services whose file system is the faulty wrapper. The archives
  // were written beforehand, and the test's own reads go past the wrapper, so the rule affects
  // just the job.
  platform::Services services = services_;
  platform::testing::FaultyFileSystem faulty(fs());
  faulty.AddRule(platform::testing::FaultRule::Fail({platform::testing::FsOp::kRename})
                     .Under(data_ + "\\~VB")  // the copy beside a table, put in its place
                     .WithError(platform::kErrorSharingViolation));
  services.fs = &faulty;
  MakeProgram(services);
  FromDirectory();
  boxes().Answer({platform::BoxResult::kYes, platform::BoxResult::kOk});
  Run();
  ASSERT_EQ(boxes().Shown().size(), 2u);
  const std::string& text = BoxTexts()[1];
  // The sharing violation is what selects this wording; the advice to close Vastor belongs to that
  // error.
  EXPECT_NE(text.find(" (tabuľku práve používa iný program)\n"
                      "Zatvorte program Vastor a skúste to znova.\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(drives_.ReadFile(data_ + "\\A.DB"), "new a, edited since");
  EXPECT_TRUE(Closed());
}

// The read-only table comes after one that would be replaced: neither changes.
TEST_F(RestoreJobTest, ReadOnlyLiveTableStopsTheMoveBeforeAnyTableChanges) {
  BackUpToDirectory();
  drives_.WriteFile(data_ + "\\A.PX", "new a index, edited since");
  // The attribute is set after the edit, which has to write the file. a.db comes before a.px, so
  // an unchanged A.DB shows that all targets are checked before the first one is replaced.
  ASSERT_OK(fs().SetAttributes(data_ + "\\A.PX", platform::kFaReadOnly));
  FromDirectory();
  boxes().Answer({platform::BoxResult::kYes, platform::BoxResult::kOk});
  Run();
  ASSERT_EQ(boxes().Shown().size(), 2u);
  // Names come out of the archive in lower case.
  EXPECT_EQ(BoxTexts()[1],
            "Obnovené súbory sa nepodarilo preniesť na miesto tabuliek programu Vastor.\n"
            "Tabuľka C:\\Program Files\\Vastor\\Data\\a.px: Cannot create file "
            "C:\\Program Files\\Vastor\\Data\\a.px (tabuľka je len na čítanie)\n"
            "Žiadna tabuľka nebola zmenená.");
  EXPECT_EQ(boxes().Shown()[1].icon, platform::BoxIcon::kError);
  EXPECT_EQ(drives_.ReadFile(data_ + "\\A.DB"), "new a, edited since");
  EXPECT_EQ(drives_.ReadFile(data_ + "\\A.PX"), "new a index, edited since");
  // After a failed move the unpacked files stay in the staging directory, whereas a set mixed from
  // two backups has them removed.
  EXPECT_TRUE(drives_.Exists(std::string(kStagingDir) + "\\a.db"));
  EXPECT_FALSE(windows().AnyShown());
  EXPECT_TRUE(Closed());
}

// Diskettes of two backups: the first of the newer set, then the second of
// an older one. The chain reads to its end, the user is told that the
// diskettes belong to different backups, no question is asked and nothing
// is moved; the staged files are gone. A second diskette that is no volume
// at all breaks the restore. Never a success box.
TEST_F(RestoreJobTest, DiskettesOfTwoBackupsAreNeverRestored) {
  Diskettes diskettes(drives_);
  // Writes the data directory as a set of two diskettes put away under the set's name, such as
  // "older01" and "older02". The fixed "2" for the last one holds because BIG.DB needs a second
  // volume and fits within two.
  const auto write_set = [&](const std::string& set) {
    engine::TBackupFile writer(nullptr, &drives_.services());
    writer.SetMaxSize(1440000);
    writer.SetOnNeedDisk([&](platform::TObject*, uint16_t disk, bool&) {
      diskettes.Eject(set + std::to_string(disk - 1));
    });
    ASSERT_TRUE(writer.Backup({data_ + "\\*.*"}, "A:\\Vastor.bck"));
    diskettes.Eject(set + "2");
  };
  const struct {
    const char* name;
    bool chain_reads_through;  // else the second diskette holds no volume
  } kCases[] = {
      {"counts differ", true},
      {"chain breaks", false},
  };
  int round = 0;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string older = "older" + std::to_string(round);
    const std::string newer = "newer" + std::to_string(round++);
    // Removes Z.DB and the staging directory left by the previous round, so the older set again
    // holds two files and the newer one three.
    std::filesystem::remove_all(drives_.HostPath(data_));
    drives_.WriteFile(data_ + "\\A.DB", "same a");
    drives_.WriteFile(data_ + "\\BIG.DB", Incompressible(1600000, 1));
    write_set(older);
    drives_.WriteFile(data_ + "\\A.DB", "same a");
    // BIG.DB has the same name and length in both sets but different bytes. The older second
    // diskette can therefore continue the newer first one, and the mix shows up in the totals
    // instead of as a break in the format.
    drives_.WriteFile(data_ + "\\BIG.DB", Incompressible(1600000, 2));
    drives_.WriteFile(data_ + "\\Z.DB", "only in the newer backup");
    write_set(newer);
    drives_.WriteFile(data_ + "\\A.DB", "edited since");
    diskettes.Insert(newer + "1");

    MakeProgram(drives_.settings());
    const size_t first = boxes().Shown().size();
    std::vector<platform::ShownBox> errors;
    // At the request for diskette 2 the wrong set's volume goes in, and in the second case its
    // contents are replaced as well. A warning icon would mean that the user was asked whether to
    // go on, which must not happen.
    boxes().SetHandler([&](const platform::ShownBox& box) {
      if (box.text.starts_with("Vložte disketu č. 2")) {
        diskettes.Eject(newer + "1");
        diskettes.Insert(older + "2");
        if (!c.chain_reads_through) drives_.WriteFile("A:\\Vastor.002", "no volume of a backup");
        return platform::BoxResult::kOk;
      }
      EXPECT_NE(box.icon, platform::BoxIcon::kWarning) << "asked: " << box.text;
      if (box.icon == platform::BoxIcon::kError) errors.push_back(box);
      return platform::IsYesNo(box.buttons) ? platform::BoxResult::kYes : platform::BoxResult::kOk;
    });
    Run();
    diskettes.Eject(older + "2");
    const std::vector<std::string> all = BoxTexts();
    const std::vector<std::string> texts(all.begin() + static_cast<std::ptrdiff_t>(first),
                                         all.end());
    EXPECT_EQ(std::find(texts.begin(), texts.end(), kRestored), texts.end());
    if (c.chain_reads_through) {
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_EQ(errors[0].buttons, platform::BoxButtons::kOk);
      // The announced total is 6 bytes of A.DB, 1,600,000 of BIG.DB and 24 of Z.DB, which makes
      // 1,600,030. Z.DB never turns up on the older diskette, so 2 files are found against 3
      // announced. The digits are grouped with no-break spaces.
      EXPECT_TRUE(errors[0].text.starts_with(
          "Diskety nepatria k jednej zálohe: prvá disketa ohlasuje 3 súbory (1\u00A0600\u00A0030 "
          "bajtov), na disketách sú 2 súbory ("))
          << errors[0].text;
      EXPECT_TRUE(errors[0].text.ends_with(
          " bajtov). Vložte diskety jednej zálohy v poradí a spustite obnovu znova. Žiadna "
          "tabuľka nebola zmenená."))
          << errors[0].text;
      EXPECT_TRUE(
          fs().FindFiles(data_ + "\\Restore\\*.*", platform::kFaAnyFile & ~platform::kFaDirectory)
              .empty())
          << "staged files left";
    }
    EXPECT_EQ(drives_.ReadFile(data_ + "\\A.DB"), "edited since");
    EXPECT_EQ(drives_.ReadFile(data_ + "\\BIG.DB"), Incompressible(1600000, 2));
    EXPECT_TRUE(Closed());
  }
}

}  // namespace
}  // namespace app_test
