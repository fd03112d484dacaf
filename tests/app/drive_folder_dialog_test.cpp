// The folder picker of the directory fields: the mapped drives as roots,
// folders by their names, drive paths out, refusals with their reason, and
// new folders checked against Windows' names and the code page.
#include "app/drive_folder_dialog.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <filesystem>

#include "app/directory_edit.h"
#include "app/drive_folder_model.h"
#include "tests/app/app_fixture.h"
#include "tests/support/status_assertions.h"

namespace app_test {
namespace {

namespace fs = std::filesystem;

// C: holds a few folders: one the code page cannot spell (Greek), one
// hidden, a link to another and a file; D: is a third mapped drive and E: a
// mapped drive whose folder is missing. In 1250, "Zálohy" is "Z\xE1lohy"
// and "Týždeň" is "T\xFD\x9Ede\xF2".
class DriveFolderTest : public ::testing::Test {
 protected:
  DriveFolderTest() {
    const std::string root = drives_.Root();
    settings_ = drives_.settings();
    settings_.drives['D'] = root + "/drive_d";
    settings_.drives['E'] = root + "/drive_e";
    fs::create_directories(root + "/drive_d/Archív");
    fs::create_directories(root + "/drive_c/Program Files/Vastor/Data");
    fs::create_directories(root + "/drive_c/Zálohy/Týždeň");
    fs::create_directories(root + "/drive_c/Ωmega/Vnútri");
    fs::create_directories(root + "/drive_c/Skryté");
    fs::create_directory_symlink(root + "/drive_c/Zálohy", root + "/drive_c/Odkaz");
    drives_.WriteFile("C:\\readme.txt", "text");
    platform::HostOptions options;
    options.state_dir = root + "/state";
    options.temp_dir = root + "/drive_c/Temp";
    fs_ = platform::NewHostFileSystem(settings_, options);
    EXPECT_OK(fs_->SetAttributes("C:\\Skryt\xE9", platform::kFaHidden));
  }

  std::unique_ptr<app::TDriveFolderDialog> Dialog(const QString& start) {
    auto dialog = std::make_unique<app::TDriveFolderDialog>(*fs_, settings_, boxes(), start);
    dialog->show();
    return dialog;
  }
  QString Label(const QModelIndex& index) { return index.data().toString(); }
  QStringList Labels(app::TDriveFolderModel& model, const QModelIndex& parent) {
    if (model.canFetchMore(parent)) model.fetchMore(parent);
    QStringList labels;
    for (int row = 0; row < model.rowCount(parent); ++row)
      labels << Label(model.index(row, 0, parent));
    return labels;
  }
  platform::ScriptedMessageBoxes& boxes() { return drives_.boxes(); }
  std::vector<std::string> BoxTexts() {
    std::vector<std::string> texts;
    for (const platform::ShownBox& box : boxes().Shown()) texts.push_back(box.text);
    return texts;
  }

  test_support::TestDrives drives_;
  platform::Settings settings_;
  std::unique_ptr<platform::FileSystem> fs_;
};

TEST_F(DriveFolderTest, ModelListsTheMappedDrivesAndTheFoldersBelowByName) {
  app::TDriveFolderModel model(*fs_, settings_);
  EXPECT_EQ(Labels(model, {}), (QStringList{"C:", "A:", "D:", "E:"}));

  const QModelIndex c = model.Find("C:\\");
  ASSERT_TRUE(c.isValid());
  EXPECT_EQ(model.DrivePath(c), "C:\\");
  // Folders only, hidden ones left out, in the file system's order; the
  // folder the code page cannot spell under its host name.
  EXPECT_EQ(Labels(model, c), (QStringList{"Odkaz", "Program Files", "Temp", "Zálohy", "Ωmega"}));
  EXPECT_EQ(Labels(model, model.Find("D:\\")), QStringList{"Archív"});

  const QModelIndex week = model.Find(
      "c:\\z\xE1lohy\\T\xDD\x8E"
      "de\xD2");  // other case
  EXPECT_EQ(Label(week), "Týždeň");
  EXPECT_EQ(model.DrivePath(week),
            "C:\\Z\xE1lohy\\T\xFD\x9E"
            "de\xF2");
  EXPECT_EQ(model.Refusal(week), "");

  // A link to a folder is a folder that can be opened and picked.
  const QModelIndex link = model.Find("C:\\Odkaz");
  EXPECT_TRUE(model.hasChildren(link));
  EXPECT_EQ(Labels(model, link), QStringList{"Týždeň"});
  EXPECT_EQ(model.Refusal(link), "");

  // Shown greyed, closed, and refused: the unspellable folder and the drive
  // whose folder is missing.
  const QModelIndex greek = model.index(4, 0, c);
  const QModelIndex missing = model.Find("E:\\");
  for (const QModelIndex& refused : {greek, missing}) {
    SCOPED_TRACE(Label(refused).toStdString());
    EXPECT_FALSE(model.hasChildren(refused));
    EXPECT_FALSE(model.canFetchMore(refused));
    EXPECT_TRUE(model.data(refused, Qt::ForegroundRole).isValid());
    EXPECT_NE(model.Refusal(refused), "");
  }
  EXPECT_FALSE(model.data(week, Qt::ForegroundRole).isValid());
  EXPECT_FALSE(model.Find("Q:\\").isValid());
  EXPECT_FALSE(model.Find("/usr").isValid());
}

// Z: is the host's root by default: offered only when the settings map it.
TEST_F(DriveFolderTest, HostRootIsOfferedOnlyWhenTheSettingsMapIt) {
  platform::Settings settings = settings_;
  settings.drives['Z'] = "/";
  app::TDriveFolderModel by_default(*fs_, settings);
  EXPECT_EQ(Labels(by_default, {}), (QStringList{"C:", "A:", "D:", "E:"}));
  settings.chosen_drives.insert('Z');
  app::TDriveFolderModel mapped(*fs_, settings);
  EXPECT_EQ(Labels(mapped, {}), (QStringList{"C:", "A:", "D:", "E:", "Z:"}));
}

TEST_F(DriveFolderTest, DialogOpensOnTheFolderThatTheFieldNames) {
  const struct {
    const char* start;
    const char* selected;  // drive path, ANSI
  } kCases[] = {
      {"C:\\Program Files\\Vastor", "C:\\Program Files\\Vastor"},
      {"c:\\program files\\vastor\\Chýba", "C:\\Program Files\\Vastor"},
      {"D:\\Archív", "D:\\Arch\xEDv"},
      {"A:", "A:\\"},
      {"Q:\\Zaloha", "C:\\"},
      {"/usr/share", "C:\\"},
      {"", "C:\\"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.start);
    auto dialog = Dialog(QString::fromUtf8(c.start));
    const QModelIndex current = dialog->Tree()->currentIndex();
    EXPECT_EQ(dialog->Model()->DrivePath(current), c.selected);
    for (QModelIndex up = current.parent(); up.isValid(); up = up.parent())
      EXPECT_TRUE(dialog->Tree()->isExpanded(up));
  }
}

TEST_F(DriveFolderTest, DialogHasSlovakTexts) {
  auto dialog = Dialog("C:\\");
  EXPECT_EQ(dialog->windowTitle(), "Vyberte adresár");
  EXPECT_EQ(dialog->OkButton()->text(), "OK");
  EXPECT_EQ(dialog->CancelButton()->text(), "Zrušiť");
  EXPECT_EQ(dialog->NewFolderButton()->text(), "Nový priečinok");
}

TEST_F(DriveFolderTest, OkReturnsTheDrivePathOfTheSelectedFolder) {
  const struct {
    const char* select;  // ANSI
    const char* chosen;  // UTF-8
  } kCases[] = {
      {"C:\\Z\xE1lohy\\T\xFD\x9E"
       "de\xF2",
       "C:\\Zálohy\\Týždeň"},
      {"C:\\Odkaz\\T\xFD\x9E"
       "de\xF2",
       "C:\\Odkaz\\Týždeň"},
      {"A:\\", "A:\\"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.chosen);
    auto dialog = Dialog("C:\\");
    dialog->Select(dialog->Model()->Find(c.select));
    dialog->OkButton()->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->ChosenPath(), QString::fromUtf8(c.chosen));
  }
  EXPECT_TRUE(boxes().Shown().empty());

  auto cancelled = Dialog("C:\\Program Files");
  cancelled->CancelButton()->click();
  EXPECT_EQ(cancelled->result(), QDialog::Rejected);
  EXPECT_EQ(cancelled->ChosenPath(), "");
}

TEST_F(DriveFolderTest, ChoosingAFolderThatCannotBePickedSaysWhy) {
  const struct {
    const char* select;
    std::string message;
  } kCases[] = {
      {"C:\\?mega",
       "Názov priečinka „Ωmega“ nemožno zapísať v kódovej stránke 1250, preto ho nemožno "
       "vybrať. Vyberte iný priečinok."},
      {"E:\\",
       "Jednotka E: nie je dostupná: jej priečinok " + drives_.Root() + "/drive_e neexistuje."},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.select);
    auto dialog = Dialog("C:\\");
    const QModelIndex index = dialog->Model()->Find(c.select);
    ASSERT_NE(dialog->Model()->DrivePath(index), "C:\\");
    dialog->Select(index);
    boxes().Answer(platform::BoxResult::kOk);
    dialog->OkButton()->click();
    EXPECT_EQ(boxes().Shown().back().text, c.message);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->ChosenPath(), "");
  }
  EXPECT_EQ(boxes().Shown().size(), 2u);
}

TEST_F(DriveFolderTest, NewFolderWithABadNameIsRefused) {
  const std::string zalohy = "C:\\Z\xE1lohy\\";
  const struct {
    const char* name;
    std::string message;
  } kCases[] = {
      {"   ", "Zadajte názov nového priečinka."},
      {"a?b",
       "Názov priečinka „a?b“ nie je platný. Názov nesmie obsahovať znaky \\ / : * ? \" < > |."},
      {"Nový/Iný",
       "Názov priečinka „Nový/Iný“ nie je platný. Názov nesmie obsahovať znaky \\ / : * ? \" "
       "< > |."},
      {"..",
       "Názov priečinka „..“ nie je platný. Názov nesmie obsahovať znaky \\ / : * ? \" < > |."},
      {"Ωmega 2",
       "Názov priečinka „Ωmega 2“ nemožno zapísať v kódovej stránke 1250. Zvoľte iný názov."},
      // The host's reason follows the Slovak sentence.
      {"týždeň",
       "Priečinok C:\\Zálohy\\týždeň sa nepodarilo vytvoriť: C:\\Zálohy\\týždeň: "
       "already exists"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    auto dialog = Dialog("C:\\Zálohy");
    dialog->SetNamePrompt([&](QWidget*) { return QString::fromUtf8(c.name); });
    boxes().Answer(platform::BoxResult::kOk);
    dialog->NewFolderButton()->click();
    EXPECT_EQ(boxes().Shown().back().text, c.message);
    EXPECT_EQ(fs_->FindFiles(zalohy + "*.*", platform::kFaAnyFile).size(), 1u);
    EXPECT_EQ(dialog->Model()->DrivePath(dialog->Tree()->currentIndex()), "C:\\Z\xE1lohy");
  }
  EXPECT_EQ(boxes().Shown().size(), std::size(kCases));
  // Nor is anything made with a slash inside the name.
  EXPECT_FALSE(fs_->DirectoryExists(zalohy + "Nov\xFD"));
}

TEST_F(DriveFolderTest, NewFolderWithAGoodNameIsMadeAndSelected) {
  auto dialog = Dialog("C:\\Zálohy");
  QModelIndex parent = dialog->Tree()->currentIndex();
  dialog->Tree()->expand(parent);
  ASSERT_EQ(dialog->Model()->rowCount(parent), 1);

  dialog->SetNamePrompt([](QWidget*) { return QString("  Mesiac Máj "); });
  dialog->NewFolderButton()->click();
  EXPECT_TRUE(boxes().Shown().empty());
  const std::string made = "C:\\Z\xE1lohy\\Mesiac M\xE1j";
  EXPECT_TRUE(fs_->DirectoryExists(made));
  const QModelIndex current = dialog->Tree()->currentIndex();
  EXPECT_EQ(dialog->Model()->DrivePath(current), made);
  EXPECT_EQ(dialog->Model()->rowCount(current.parent()), 2);
  // The folder made has the focus: Enter takes it, not another new folder.
  EXPECT_EQ(dialog->focusWidget(), dialog->Tree());

  // Cancelling the prompt makes nothing and says nothing.
  dialog->SetNamePrompt([](QWidget*) { return std::optional<QString>(); });
  dialog->NewFolderButton()->click();
  EXPECT_TRUE(boxes().Shown().empty());
  EXPECT_TRUE(fs_->FindFiles(made + "\\*.*", platform::kFaAnyFile).empty());

  dialog->OkButton()->click();
  EXPECT_EQ(dialog->ChosenPath(), "C:\\Zálohy\\Mesiac Máj");
}

// The browse button of a field opens the picker on the field's folder and
// shows the drive path picked there.
TEST_F(DriveFolderTest, BrowseButtonOpensThePickerAndTakesItsDrivePath) {
  app::TDirectoryEdit edit;
  edit.SetDriveMap(&settings_, fs_.get(), &boxes());
  edit.setText("C:\\Program Files\\Vastor");
  edit.show();
  std::string opened_on;
  QTimer::singleShot(0, [&] {
    app::TDriveFolderDialog* dialog = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (window->isVisible() && qobject_cast<app::TDriveFolderDialog*>(window) != nullptr)
        dialog = qobject_cast<app::TDriveFolderDialog*>(window);
    }
    ASSERT_NE(dialog, nullptr);
    opened_on = dialog->Model()->DrivePath(dialog->Tree()->currentIndex());
    dialog->Select(dialog->Model()->Find("D:\\Arch\xEDv"));
    dialog->OkButton()->click();
  });
  edit.BrowseButton()->click();
  EXPECT_EQ(opened_on, "C:\\Program Files\\Vastor");
  EXPECT_EQ(edit.text(), "D:\\Archív");
  EXPECT_TRUE(boxes().Shown().empty());
}

// The browse button takes no focus: F4 or Alt+Down in the field opens the
// picker, as in the system's own fields; other keys edit the text.
TEST_F(DriveFolderTest, F4OrAltDownInTheFieldOpensThePicker) {
  const struct {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool opens;
  } kCases[] = {
      {"F4", Qt::Key_F4, Qt::NoModifier, true},
      {"Alt+Down", Qt::Key_Down, Qt::AltModifier, true},
      {"Down", Qt::Key_Down, Qt::NoModifier, false},
      {"Alt+F4", Qt::Key_F4, Qt::AltModifier, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    app::TDirectoryEdit edit;
    edit.SetDriveMap(&settings_, fs_.get(), &boxes());
    edit.setText("C:\\Program Files\\Vastor");
    int opened = 0;
    edit.SetBrowseFunction([&](QWidget*, const QString&) {
      ++opened;
      return QString("D:\\Archív");
    });
    QTest::keyClick(&edit, c.key, c.modifiers);
    EXPECT_EQ(opened, c.opens ? 1 : 0);
    EXPECT_EQ(edit.text(), c.opens ? "D:\\Archív" : "C:\\Program Files\\Vastor");
  }
}

}  // namespace
}  // namespace app_test
