// The main window as its definition gives it, and the handlers of its
// controls.
#include <QApplication>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include "tests/app/app_fixture.h"

namespace app_test {
namespace {

using MainWindowTest = AppTest;

TEST_F(MainWindowTest, WindowHasItsDesignTimeSettings) {
  EXPECT_EQ(form().windowTitle(), "Zálohovanie programu Vastor");
  EXPECT_EQ(form().size(), QSize(313, 205));
  // Equal minimum and maximum sizes mean the user cannot resize the window.
  EXPECT_EQ(form().minimumSize(), form().maximumSize());
  const Qt::WindowFlags flags = form().windowFlags();
  EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_EQ(form().font().family(), "MS Sans Serif");
  EXPECT_EQ(form().font().pointSize(), 8);
  EXPECT_FALSE(form().Restoring);
}

TEST_F(MainWindowTest, PageControlFillsTheWindowAndStartsOnTheBackupPage) {
  // geometry() counts from the form's inner corner, so being equal to rect() means the page
  // control covers the whole client area.
  EXPECT_EQ(controls().PageControl1->geometry(), form().rect());
  EXPECT_EQ(controls().PageControl1->currentWidget(), controls().TabSheet1);
  EXPECT_EQ(controls().PageControl1->tabText(0), "Zálohovanie");
  EXPECT_EQ(controls().PageControl1->tabText(1), "Obnova");
  EXPECT_EQ(controls().PageControl1->indexOf(controls().TabSheet2), 1);
}

TEST_F(MainWindowTest, ControlsStandWhereTheDefinitionPutsThem) {
  // The two upper groups span their page, whose width depends on the frame the style draws, so it
  // is measured and not written as a number.
  const int page_width = controls().TabSheet1->width();
  const struct {
    QWidget* control;
    QWidget* page;
    QRect geometry;
  } kCases[] = {
      {controls().RadioGroup1, controls().TabSheet1, QRect(0, 0, page_width, 81)},
      {controls().btZaloha, controls().TabSheet1, QRect(104, 144, 75, 25)},
      {controls().DirectoryEdit1, controls().TabSheet1, QRect(96, 48, 201, 21)},
      {controls().rgTyp, controls().TabSheet1, QRect(0, 88, 305, 49)},
      {controls().RadioGroup2, controls().TabSheet2, QRect(0, 0, page_width, 81)},
      {controls().btRestore, controls().TabSheet2, QRect(104, 112, 75, 25)},
      {controls().DirectoryEdit2, controls().TabSheet2, QRect(104, 48, 193, 21)},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.control->objectName().toStdString());
    // Qt sizes a page of a tab widget when it becomes the current one, and the width of
    // RadioGroup2 depends on that.
    controls().PageControl1->setCurrentWidget(c.page);
    // Coordinates count from the parent, so they only mean something if the parent is the right
    // page.
    EXPECT_EQ(c.control->parentWidget(), c.page);
    EXPECT_EQ(c.control->geometry(), c.geometry);
  }
}

TEST_F(MainWindowTest, RadioGroupsHaveTheirCaptionsItemsAndSelection) {
  const struct {
    app::TRadioGroup* group;
    QString title;
    QStringList items;
    int columns;
  } kCases[] = {
      {controls().RadioGroup1, " Cieľ ", {"Na disketu (A:)", "Na harddisk"}, 1},
      {controls().RadioGroup2, " Zdroj ", {"Z diskety (A:)", "Z harddisku:"}, 1},
      {controls().rgTyp, " Typ zálohy ", {"bez číselníkov", "s číselníkmi"}, 2},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.group->objectName().toStdString());
    EXPECT_EQ(c.group->title(), c.title);
    EXPECT_EQ(c.group->items(), c.items);
    EXPECT_EQ(c.group->columns(), c.columns);
    // The index and the state of the buttons are checked separately, since they could disagree.
    EXPECT_EQ(c.group->itemIndex(), 0);
    EXPECT_TRUE(c.group->button(0)->isChecked());
    EXPECT_FALSE(c.group->button(1)->isChecked());
  }
  // The two columns of rgTyp put both items on one line.
  EXPECT_EQ(controls().rgTyp->button(0)->y(), controls().rgTyp->button(1)->y());
  // With the equal heights above, this puts the second item in the second column.
  EXPECT_GT(controls().rgTyp->button(1)->x(), controls().rgTyp->button(0)->x());
}

TEST_F(MainWindowTest, DirectoryEditsLieBesideTheSecondItemOfTheirGroups) {
  const struct {
    app::TRadioGroup* group;
    app::TDirectoryEdit* edit;
  } kCases[] = {{controls().RadioGroup1, controls().DirectoryEdit1},
                {controls().RadioGroup2, controls().DirectoryEdit2}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.edit->objectName().toStdString());
    // The button's position counts from its group and the edit's from the page. The two can be
    // compared because both groups stand at 0,0 of their pages.
    const QRect item = c.group->button(1)->geometry();
    const int item_centre = item.center().y();
    EXPECT_GE(item_centre, c.edit->y());
    // bottom() is the last row inside the edit: at y 48 with a height of 21 that is 68, so the
    // item's centre must lie from 48 to 68.
    EXPECT_LE(item_centre, c.edit->geometry().bottom());
    // In front of the group, to the right of the item's text.
    EXPECT_GT(c.edit->parentWidget()->children().indexOf(c.edit),
              c.edit->parentWidget()->children().indexOf(c.group));
    const int text_end =
        item.x() + c.group->button(1)->fontMetrics().horizontalAdvance(c.group->items()[1]);
    EXPECT_GT(c.edit->x(), text_end);
  }
}

TEST_F(MainWindowTest, ButtonsAndEditsHaveTheirTextsAndStates) {
  for (QPushButton* button : {controls().btZaloha, controls().btRestore}) {
    SCOPED_TRACE(button->objectName().toStdString());
    EXPECT_EQ(button->text(), "Spustiť");
    // Both buttons are default at once, one on each page; the Enter test below shows that the page
    // in front decides which is pressed.
    EXPECT_TRUE(button->isDefault());
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(button->iconSize(), QSize(16, 16));
    // Stops here on a missing icon, as the size check below would only report an empty pixmap.
    ASSERT_FALSE(button->icon().isNull());
    EXPECT_EQ(button->icon().pixmap(16, 16).size(), QSize(16, 16));
  }
  for (app::TDirectoryEdit* edit : {controls().DirectoryEdit1, controls().DirectoryEdit2}) {
    SCOPED_TRACE(edit->objectName().toStdString());
    EXPECT_EQ(edit->text(), "C:\\Program Files\\Vastor");
    EXPECT_TRUE(edit->isEnabled());
    // Uses isHidden() because DirectoryEdit2 lies on the page at the back, where isVisible() would
    // be false even for a button nobody has hidden.
    EXPECT_FALSE(edit->BrowseButton()->isHidden());
  }
}

TEST_F(MainWindowTest, BackupFile1HasItsDesignTimeSettings) {
  const engine::TBackupFile& component = form().BackupFile1;
  EXPECT_EQ(component.Name(), "BackupFile1");
  EXPECT_EQ(component.Version(), "3.00");
  EXPECT_EQ(component.BackupTitle(), "Vastor");
  EXPECT_EQ(component.BackupMode(), engine::bmAll);
  EXPECT_EQ(component.CompressionLevel(), engine::clMax);
  EXPECT_EQ(component.RestoreMode(), engine::rmAll);
  EXPECT_EQ(component.MaxSize(), 0);
  EXPECT_FALSE(component.SetArchiveFlag());
  EXPECT_FALSE(component.RestoreFullPath());
  EXPECT_FALSE(component.SaveFileID());
  // An event converts to true when a handler is set; of the four checked here, only OnError has
  // none.
  EXPECT_TRUE(component.OnProgress());
  EXPECT_TRUE(component.OnNeedDisk());
  EXPECT_TRUE(component.OnRestoreFile());
  EXPECT_FALSE(component.OnError());
}

TEST_F(MainWindowTest, TabOrderFollowsTheDefinitionOnEachPage) {
  // Widgets receive the focus only in the active window; without this focusWidget() would not
  // follow the Tab key.
  QApplication::setActiveWindow(&form());
  // Sets the focus itself at each step, so one wrong step does not shift the ones after it.
  const auto tab_from = [](QWidget* widget) {
    widget->setFocus();
    QTest::keyClick(widget, Qt::Key_Tab);
    return QApplication::focusWidget();
  };
  // A radio group is a single tab stop: Tab goes from its checked item straight to the button, not
  // to the second item.
  EXPECT_EQ(tab_from(controls().RadioGroup1->button(0)), controls().btZaloha);
  EXPECT_EQ(tab_from(controls().btZaloha), controls().DirectoryEdit1);
  // Tab enters a group at its checked item, which is the first one here.
  EXPECT_EQ(tab_from(controls().DirectoryEdit1), controls().rgTyp->button(0));

  // Controls on a page at the back cannot take the focus.
  controls().PageControl1->setCurrentWidget(controls().TabSheet2);
  EXPECT_EQ(tab_from(controls().RadioGroup2->button(0)), controls().btRestore);
  EXPECT_EQ(tab_from(controls().btRestore), controls().DirectoryEdit2);
}

TEST_F(MainWindowTest, DirectoryEditsFollowTheirRadioGroups) {
  const struct {
    app::TRadioGroup* group;
    app::TDirectoryEdit* edit;
  } kCases[] = {{controls().RadioGroup1, controls().DirectoryEdit1},
                {controls().RadioGroup2, controls().DirectoryEdit2}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.group->objectName().toStdString());
    // Loading the window runs no handler: the edit starts enabled.
    EXPECT_TRUE(c.edit->isEnabled());
    // The edit is enabled already, so this click only shows that choosing the second item does not
    // disable it. Proof that the handler enables it comes from the last click, after the first
    // item has disabled it.
    QTest::mouseClick(c.group->button(1), Qt::LeftButton);
    EXPECT_EQ(c.group->itemIndex(), 1);
    EXPECT_TRUE(c.edit->isEnabled());
    QTest::mouseClick(c.group->button(0), Qt::LeftButton);
    EXPECT_EQ(c.group->itemIndex(), 0);
    EXPECT_FALSE(c.edit->isEnabled());
    QTest::mouseClick(c.group->button(1), Qt::LeftButton);
    EXPECT_TRUE(c.edit->isEnabled());
  }
}

TEST_F(MainWindowTest, ArrowKeysSelectAnItemAndRunTheHandler) {
  QApplication::setActiveWindow(&form());
  controls().RadioGroup1->button(0)->setFocus();
  // Arrow keys move the selection within a group, so the handler has to run without a mouse click
  // too. Down selects item 1 and Up goes back to 0, which must leave the edit disabled.
  QTest::keyClick(controls().RadioGroup1->button(0), Qt::Key_Down);
  EXPECT_EQ(controls().RadioGroup1->itemIndex(), 1);
  QTest::keyClick(controls().RadioGroup1->button(1), Qt::Key_Up);
  EXPECT_EQ(controls().RadioGroup1->itemIndex(), 0);
  EXPECT_FALSE(controls().DirectoryEdit1->isEnabled());
}

// Unlike the other two groups, this one enables and disables nothing; its value is read when a
// backup starts.
TEST_F(MainWindowTest, TypeOfBackupChangesNoControl) {
  QTest::mouseClick(controls().rgTyp->button(1), Qt::LeftButton);
  EXPECT_EQ(controls().rgTyp->itemIndex(), 1);
  EXPECT_TRUE(controls().DirectoryEdit1->isEnabled());
  EXPECT_TRUE(controls().DirectoryEdit2->isEnabled());
  EXPECT_TRUE(controls().btZaloha->isEnabled());
}

TEST_F(MainWindowTest, EnterPressesTheDefaultButtonOfThePageShown) {
  controls().PageControl1->setCurrentWidget(controls().TabSheet2);
  // Chooses the hard disk, so the path in the edit is the one searched.
  QTest::mouseClick(controls().RadioGroup2->button(1), Qt::LeftButton);
  // This test does not create the folder, so the restore finds no archive there and ends with a
  // message.
  controls().DirectoryEdit2->setText("C:\\Zaloha");
  boxes().Answer(platform::BoxResult::kOk);
  // The key goes to the edit, and the dialog passes it on to a default button. The message about a
  // missing backup file comes from the restore, so btRestore was pressed and not btZaloha.
  QTest::keyClick(controls().DirectoryEdit2, Qt::Key_Return);
  EXPECT_EQ(BoxTexts(),
            std::vector<std::string>{"Na zadanej ceste sa nenachádza zálohovací súbor."});
  // A wrong path is no reason to end the program: the window stays open for another try.
  EXPECT_TRUE(form().isVisible());
  EXPECT_FALSE(Closed());
}

TEST_F(MainWindowTest, BrowsingShowsThePickedFolderAsItsDrivePath) {
  QString start;
  // Stands in for the folder dialog and records the folder in which it would have opened.
  controls().DirectoryEdit1->SetBrowseFunction([&](QWidget*, const QString& start_dir) {
    start = start_dir;
    return QString("C:\\Zálohy\\Týždeň");
  });
  QTest::mouseClick(controls().DirectoryEdit1->BrowseButton(), Qt::LeftButton);
  // Browsing starts from the path that is in the edit at the time.
  EXPECT_EQ(start, "C:\\Program Files\\Vastor");
  EXPECT_EQ(controls().DirectoryEdit1->text(), "C:\\Zálohy\\Týždeň");
  EXPECT_TRUE(boxes().Shown().empty());
}

// The field shows drive paths only: a host path, a path on a drive that is
// not mapped (Z: is not, in the test drives) or one without a drive is
// refused.
TEST_F(MainWindowTest, BrowsingKeepsTheTextWhenCancelledOrOutsideTheDrives) {
  // A null string means the dialog was cancelled: the text stays and no box appears.
  controls().DirectoryEdit2->SetBrowseFunction([](QWidget*, const QString&) { return QString(); });
  controls().DirectoryEdit2->Browse();
  EXPECT_EQ(controls().DirectoryEdit2->text(), "C:\\Program Files\\Vastor");
  EXPECT_TRUE(boxes().Shown().empty());

  // In order: a host path, a drive that is not mapped, a name without a drive, and a drive without
  // the backslash that makes the path absolute.
  for (const char* picked : {"/usr/share", "Z:\\Zaloha", "Zaloha", "C:Zaloha"}) {
    SCOPED_TRACE(picked);
    controls().DirectoryEdit2->SetBrowseFunction(
        [picked](QWidget*, const QString&) { return QString(picked); });
    // Each refusal shows one box, so each pass needs its own answer.
    boxes().Answer(platform::BoxResult::kOk);
    controls().DirectoryEdit2->Browse();
    EXPECT_EQ(controls().DirectoryEdit2->text(), "C:\\Program Files\\Vastor");
    // Boxes add up over the passes, so the last one belongs to this path.
    EXPECT_EQ(boxes().Shown().back().text,
              std::string("Adresár ") + picked + " neleží na žiadnej jednotke programu.");
  }

  // A small drive letter is accepted, and the text keeps the case in which it was picked.
  controls().DirectoryEdit2->SetBrowseFunction(
      [](QWidget*, const QString&) { return QString("a:\\"); });
  controls().DirectoryEdit2->Browse();
  EXPECT_EQ(controls().DirectoryEdit2->text(), "a:\\");
}

TEST_F(MainWindowTest, DirectoryEditTakesTypedText) {
  // The edit starts with a default path, and typed keys would be added to it.
  controls().DirectoryEdit1->clear();
  QTest::keyClicks(controls().DirectoryEdit1, "D:\\Zaloha");
  EXPECT_EQ(controls().DirectoryEdit1->text(), "D:\\Zaloha");
}

TEST_F(MainWindowTest, ClosingTheWindowEndsTheProgram) {
  // Closes the window with no job started, so the end of the program does not depend on one.
  form().close();
  EXPECT_TRUE(Closed());
}

}  // namespace
}  // namespace app_test
