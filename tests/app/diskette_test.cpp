// The diskette check and the erasing of a diskette.
#include "app/diskette.h"

#include <filesystem>

#include "platform/code_page.h"
#include "platform/errors.h"
#include "platform/testing/faulty_file_system.h"
#include "tests/app/diskettes.h"
#include "tests/app/jobs_fixture.h"

namespace app_test {
namespace {

// These must match the program's texts exactly: the tests compare them with the boxes shown, and
// one handler uses kNotEmpty to tell which question it is answering.
constexpr char kNotEmpty[] = "Táto disketa nie je prázdna. Mám ju vymazať?";
constexpr char kTryAnother[] = "Skúste vložiť inú disketu.";

// A file that a wipe cannot delete.
platform::testing::FaultRule StuckFile() {
  // The rule goes by file name alone, so it applies in whichever directory a test puts STUCK.TXT.
  // It affects only calls made through the FaultyFileSystem that holds it; fs() itself can still
  // delete the file.
  return platform::testing::FaultRule::Fail({platform::testing::FsOp::kDelete})
      .Named("STUCK.TXT")
      .ForGood();
}

class DisketteTest : public JobsTest {
 protected:
  // The second argument is a path not expected to exist, so the result does not depend on the real
  // home directory of whoever runs the tests.
  app::WipeGuard Guard() const { return app::WipeGuard(drives_.settings(), "/nonexistent-home"); }
  app::DiskettePreparation& preparation() { return program().diskettes; }
};

TEST_F(DisketteTest, EmptyDriveNeedsNoQuestion) {
  EXPECT_TRUE(preparation().EnsureEmptyDiskette());
  EXPECT_TRUE(boxes().Shown().empty());
}

TEST_F(DisketteTest, HiddenFileAloneMakesTheDisketteNotEmpty) {
  drives_.WriteFile("A:\\H.SYS", "h");
  ASSERT_OK(fs().SetAttributes("A:\\H.SYS", platform::kFaHidden | platform::kFaSysFile));
  // The answer is queued beforehand because the box opens and closes inside EnsureEmptyDiskette.
  boxes().Answer(platform::BoxResult::kYes);
  EXPECT_TRUE(preparation().EnsureEmptyDiskette());
  ASSERT_EQ(boxes().Shown().size(), 1u);
  const platform::ShownBox& box = boxes().Shown()[0];
  EXPECT_EQ(box.text, kNotEmpty);
  EXPECT_EQ(box.caption, "Disketa nie je prázdna.");
  // Erasing cannot be undone: Enter alone answers No.
  EXPECT_EQ(box.buttons, platform::BoxButtons::kYesNoDefaultNo);
  EXPECT_EQ(box.icon, platform::BoxIcon::kNone);
}

TEST_F(DisketteTest, NoAsksForAnotherDisketteUntilAnEmptyOneIsIn) {
  drives_.WriteFile("A:\\F.TXT", "f");
  Diskettes diskettes(drives_);
  int another = 0;
  // The check loops until the drive is empty. Round one: No, then OK with the same diskette still
  // in, so the question returns. Round two: No, then the second OK ejects it, and the next look
  // finds an empty drive and returns true. That makes four boxes.
  boxes().SetHandler([&](const platform::ShownBox& box) {
    if (box.text == kNotEmpty) return platform::BoxResult::kNo;
    // The user changes the diskette while the second box is open.
    if (++another == 2) diskettes.Eject("full");
    return platform::BoxResult::kOk;
  });
  EXPECT_TRUE(preparation().EnsureEmptyDiskette());
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{kNotEmpty, kTryAnother, kNotEmpty, kTryAnother}));
  EXPECT_EQ(boxes().Shown()[1].caption, boxes().ApplicationTitle());
  // Answering No must leave the files alone: F.TXT left the drive by being moved to the shelf, not
  // by being erased.
  EXPECT_EQ(diskettes.Files("full"), std::vector<std::string>{"F.TXT"});
}

TEST_F(DisketteTest, YesErasesFilesThenDirectoriesDeepestFirst) {
  drives_.WriteFile("A:\\F.TXT", "f");
  drives_.WriteFile("A:\\DIR1\\SUB\\G.TXT", "g");
  drives_.WriteFile("A:\\RO.TXT", "r");
  // A read-only file must not stop the wipe, unlike the clearing of a staging directory, which
  // ends at the first one.
  ASSERT_OK(fs().SetAttributes("A:\\RO.TXT", platform::kFaReadOnly));
  boxes().Answer(platform::BoxResult::kYes);
  EXPECT_TRUE(preparation().EnsureEmptyDiskette());
  EXPECT_TRUE(fs().FindFiles("A:\\*.*", platform::kFaAnyFile).empty());
}

// Links on the diskette to folders and files elsewhere: erasing removes the
// links and leaves what they point to as it was, attributes included.
TEST_F(DisketteTest, YesErasesLinksButNeverWhatTheyPointTo) {
  drives_.WriteFile("C:\\Elsewhere\\KEEP.DB", "keep");
  drives_.WriteFile("C:\\Elsewhere\\SUB\\DEEP.DB", "deep");
  drives_.WriteFile("C:\\Single\\RO.DB", "read-only");
  // The target is read-only because a wipe that clears this attribute through the link, in order
  // to delete it, would change the file on C:. The last check of the test would catch that.
  ASSERT_OK(fs().SetAttributes("C:\\Single\\RO.DB", platform::kFaReadOnly));
  drives_.WriteFile("A:\\DIR\\F.TXT", "f");
  namespace fsys = std::filesystem;
  fsys::create_directory_symlink(drives_.HostPath("C:\\Elsewhere"), drives_.HostPath("A:\\LINKED"));
  // This link lies one level down, inside a directory that must itself be removed, so the walk has
  // to recognise links at depth and not just at the top.
  fsys::create_directory_symlink(drives_.HostPath("C:\\Elsewhere\\SUB"),
                                 drives_.HostPath("A:\\DIR\\DEEPER"));
  fsys::create_symlink(drives_.HostPath("C:\\Single\\RO.DB"), drives_.HostPath("A:\\RO.LNK"));
  boxes().Answer(platform::BoxResult::kYes);
  EXPECT_TRUE(preparation().EnsureEmptyDiskette());
  EXPECT_TRUE(fsys::is_empty(drives_.HostPath("A:\\")));
  EXPECT_EQ(drives_.ReadFile("C:\\Elsewhere\\KEEP.DB"), "keep");
  EXPECT_EQ(drives_.ReadFile("C:\\Elsewhere\\SUB\\DEEP.DB"), "deep");
  EXPECT_EQ(drives_.ReadFile("C:\\Single\\RO.DB"), "read-only");
  EXPECT_EQ(fs().GetAttributes("C:\\Single\\RO.DB") & platform::kFaReadOnly, platform::kFaReadOnly);
}

TEST_F(DisketteTest, HiddenDirectoryIsEmptiedButStaysAndIsFoundAgain) {
  drives_.WriteFile("A:\\HID\\G.TXT", "g");
  ASSERT_OK(fs().SetAttributes("A:\\HID", platform::kFaHidden));
  boxes().Answer(platform::BoxResult::kYes);
  // True here means that the wipe ended without an error, not that nothing is left: the hidden
  // directory survives it. The next check therefore counts the diskette as not empty and asks
  // again, which is why a second answer is queued.
  EXPECT_TRUE(preparation().EnsureEmptyDiskette());
  EXPECT_FALSE(drives_.Exists("A:\\HID\\G.TXT"));
  EXPECT_TRUE(drives_.Exists("A:\\HID"));
  boxes().Answer(platform::BoxResult::kYes);
  preparation().EnsureEmptyDiskette();
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{kNotEmpty, kNotEmpty}));
}

TEST_F(DisketteTest, WipeRefusesTheProtectedRootsBeforeTouchingAnything) {
  drives_.WriteFile("C:\\KEEP.TXT", "keep");
  // The root is recognised in either letter case and with or without the trailing backslash.
  for (const std::string root : {"c:", "C:\\", "d:\\", "D:"}) {
    SCOPED_TRACE(root);
    try {
      app::WipeDirectory(fs(), Guard(), root);
      FAIL() << "no error";
    } catch (const platform::Exception& error) {
      // what() holds bytes in the program's code page, so they are converted before being compared
      // with the UTF-8 literal.
      EXPECT_EQ(platform::CodePage::Current().ToUtf8(error.what()),
                "Nemôžem mazať koreňový adresár.");
    }
  }
  EXPECT_TRUE(drives_.Exists("C:\\KEEP.TXT"));
}

TEST_F(DisketteTest, WipeErasesAnyOtherDirectoryAndKeepsTheCurrentOne) {
  drives_.WriteFile("A:\\X\\Y.TXT", "y");
  drives_.WriteFile("C:\\Work\\Z.TXT", "z");
  ASSERT_OK(fs().SetCurrentDir("C:\\Work"));
  // A bare lower-case drive letter is enough to wipe the whole of A:. The current directory is on
  // another drive and must be neither emptied nor changed.
  app::WipeDirectory(fs(), Guard(), "a:");
  EXPECT_FALSE(drives_.Exists("A:\\X"));
  EXPECT_EQ(fs().GetCurrentDir(), "C:\\Work");
  EXPECT_TRUE(drives_.Exists("C:\\Work\\Z.TXT"));
}

TEST_F(DisketteTest, FileThatCannotBeDeletedEndsTheWipeWithAnIoError) {
  platform::testing::FaultyFileSystem faulty(fs());
  faulty.AddRule(StuckFile());
  drives_.WriteFile("A:\\A.TXT", "a");
  drives_.WriteFile("A:\\DIR\\STUCK.TXT", "s");
  ASSERT_OK(fs().SetCurrentDir("C:\\"));
  try {
    // The wipe runs on the faulty file system, while the checks below look through the real one.
    app::WipeDirectory(faulty, Guard(), "A:\\");
    FAIL() << "no error";
  } catch (const platform::EInOutError& error) {
    EXPECT_EQ(error.what(), "I/O error " + std::to_string(error.ErrorCode()));
  }
  // A failed wipe is not rolled back: A.TXT was deleted before STUCK.TXT raised the error. The
  // current directory must be as before on this path too.
  EXPECT_FALSE(drives_.Exists("A:\\A.TXT"));
  EXPECT_TRUE(drives_.Exists("A:\\DIR\\STUCK.TXT"));
  EXPECT_EQ(fs().GetCurrentDir(), "C:\\");
}

// A write-protected diskette: the wipe's error is the deletion's own, of
// the read-only kind, wherever the file lies; a hidden file at the top, which
// the removal of the directories never meets, is not passed over either.
TEST_F(DisketteTest, FileThatCannotBeDeletedGivesItsOwnCause) {
  const struct {
    const char* file;
    int attributes;
  } kCases[] = {
      {"A:\\DIR\\STUCK.TXT", 0},
      {"A:\\STUCK.TXT", 0},
      {"A:\\STUCK.TXT", platform::kFaHidden | platform::kFaSysFile},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.file);
    platform::testing::FaultyFileSystem faulty(fs());
    faulty.AddRule(StuckFile().WithError(platform::kErrorWriteProtect));
    drives_.WriteFile(c.file, "s");
    ASSERT_OK(fs().SetAttributes(c.file, c.attributes));
    try {
      app::WipeDirectory(faulty, Guard(), "A:\\");
      FAIL() << "no error";
    } catch (const platform::EInOutError& error) {
      // In the first case DIR cannot be removed either, since STUCK.TXT is still in it. The code
      // must be that of the failed deletion and not of this consequence, or the user would not
      // learn that the diskette is write-protected.
      EXPECT_EQ(error.ErrorCode(), platform::kErrorWriteProtect);
      EXPECT_EQ(error.Kind(), platform::FailureKind::kReadOnly);
    }
    EXPECT_TRUE(drives_.Exists(c.file));
    // Cleans up through fs(), which the fault rule does not touch, so that the next case starts
    // without this file.
    ASSERT_OK(fs().SetAttributes(c.file, 0));
    ASSERT_OK(fs().DeleteFile(c.file));
  }
}

TEST_F(DisketteTest, ErrorOfTheWipeLeavesTheCheck) {
  platform::Services services = services_;
  platform::testing::FaultyFileSystem faulty(fs());
  faulty.AddRule(StuckFile());
  // EnsureEmptyDiskette takes no file system as an argument, so the program is rebuilt on services
  // that carry the faulty one. The error must then pass through the check and not turn into a
  // plain false.
  services.fs = &faulty;
  MakeProgram(services);
  drives_.WriteFile("A:\\DIR\\STUCK.TXT", "s");
  boxes().Answer(platform::BoxResult::kYes);
  EXPECT_THROW(preparation().EnsureEmptyDiskette(), platform::EInOutError);
}

TEST_F(DisketteTest, GuardRefusesADriveSharingItsFolderBeforeTouchingAnything) {
  platform::Settings settings = drives_.settings();
  // Only the guard gets these settings; fs() keeps A: and C: apart. The refusal must therefore
  // come from comparing the folders behind the letters, as the letter A alone is allowed.
  settings.drives['A'] = settings.drives['C'];
  drives_.WriteFile("A:\\LIVE.DB", "live");
  EXPECT_THROW(app::WipeDirectory(fs(), app::WipeGuard(settings, "/nonexistent-home"), "A:\\"),
               platform::Exception);
  EXPECT_TRUE(drives_.Exists("A:\\LIVE.DB"));
}

}  // namespace
}  // namespace app_test
