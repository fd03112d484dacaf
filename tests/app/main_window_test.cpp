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
  EXPECT_EQ(form().PageControl1->geometry(), form().rect());
  EXPECT_EQ(form().PageControl1->currentWidget(), form().TabSheet1);
  EXPECT_EQ(form().PageControl1->tabText(0), "Zálohovanie");
  EXPECT_EQ(form().PageControl1->tabText(1), "Obnova");
  EXPECT_EQ(form().PageControl1->indexOf(form().TabSheet2), 1);
}

TEST_F(MainWindowTest, ControlsStandWhereTheDefinitionPutsThem) {
  const int page_width = form().TabSheet1->width();
  const struct {
    QWidget* control;
    QWidget* page;
    QRect geometry;
  } kCases[] = {
      {form().RadioGroup1, form().TabSheet1, QRect(0, 0, page_width, 81)},
      {form().btZaloha, form().TabSheet1, QRect(104, 144, 75, 25)},
      {form().DirectoryEdit1, form().TabSheet1, QRect(96, 48, 201, 21)},
      {form().rgTyp, form().TabSheet1, QRect(0, 88, 305, 49)},
      {form().RadioGroup2, form().TabSheet2, QRect(0, 0, page_width, 81)},
      {form().btRestore, form().TabSheet2, QRect(104, 112, 75, 25)},
      {form().DirectoryEdit2, form().TabSheet2, QRect(104, 48, 193, 21)},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.control->objectName().toStdString());
    form().PageControl1->setCurrentWidget(c.page);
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
      {form().RadioGroup1, " Cieľ ", {"Na disketu (A:)", "Na harddisk"}, 1},
      {form().RadioGroup2, " Zdroj ", {"Z diskety (A:)", "Z harddisku:"}, 1},
      {form().rgTyp, " Typ zálohy ", {"bez číselníkov", "s číselníkmi"}, 2},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.group->objectName().toStdString());
    EXPECT_EQ(c.group->title(), c.title);
    EXPECT_EQ(c.group->items(), c.items);
    EXPECT_EQ(c.group->columns(), c.columns);
    EXPECT_EQ(c.group->itemIndex(), 0);
    EXPECT_TRUE(c.group->button(0)->isChecked());
    EXPECT_FALSE(c.group->button(1)->isChecked());
  }
  // The two columns of rgTyp put both items on one line.
  EXPECT_EQ(form().rgTyp->button(0)->y(), form().rgTyp->button(1)->y());
  EXPECT_GT(form().rgTyp->button(1)->x(), form().rgTyp->button(0)->x());
}

TEST_F(MainWindowTest, DirectoryEditsLieBesideTheSecondItemOfTheirGroups) {
  const struct {
    app::TRadioGroup* group;
    app::TDirectoryEdit* edit;
  } kCases[] = {{form().RadioGroup1, form().DirectoryEdit1},
                {form().RadioGroup2, form().DirectoryEdit2}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.edit->objectName().toStdString());
    const QRect item = c.group->button(1)->geometry();
    const int item_centre = item.center().y();
    EXPECT_GE(item_centre, c.edit->y());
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
  for (QPushButton* button : {form().btZaloha, form().btRestore}) {
    SCOPED_TRACE(button->objectName().toStdString());
    EXPECT_EQ(button->text(), "Spustiť");
    EXPECT_TRUE(button->isDefault());
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(button->iconSize(), QSize(16, 16));
    ASSERT_FALSE(button->icon().isNull());
    EXPECT_EQ(button->icon().pixmap(16, 16).size(), QSize(16, 16));
  }
  for (app::TDirectoryEdit* edit : {form().DirectoryEdit1, form().DirectoryEdit2}) {
    SCOPED_TRACE(edit->objectName().toStdString());
    EXPECT_EQ(edit->text(), "C:\\Program Files\\Vastor");
    EXPECT_TRUE(edit->isEnabled());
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
  EXPECT_TRUE(component.OnProgress());
  EXPECT_TRUE(component.OnNeedDisk());
  EXPECT_TRUE(component.OnRestoreFile());
  EXPECT_FALSE(component.OnError());
}

TEST_F(MainWindowTest, TabOrderFollowsTheDefinitionOnEachPage) {
  QApplication::setActiveWindow(&form());
  const auto tab_from = [](QWidget* widget) {
    widget->setFocus();
    QTest::keyClick(widget, Qt::Key_Tab);
    return QApplication::focusWidget();
  };
  EXPECT_EQ(tab_from(form().RadioGroup1->button(0)), form().btZaloha);
  EXPECT_EQ(tab_from(form().btZaloha), form().DirectoryEdit1);
  EXPECT_EQ(tab_from(form().DirectoryEdit1), form().rgTyp->button(0));

  form().PageControl1->setCurrentWidget(form().TabSheet2);
  EXPECT_EQ(tab_from(form().RadioGroup2->button(0)), form().btRestore);
  EXPECT_EQ(tab_from(form().btRestore), form().DirectoryEdit2);
}

TEST_F(MainWindowTest, DirectoryEditsFollowTheirRadioGroups) {
  const struct {
    app::TRadioGroup* group;
    app::TDirectoryEdit* edit;
  } kCases[] = {{form().RadioGroup1, form().DirectoryEdit1},
                {form().RadioGroup2, form().DirectoryEdit2}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.group->objectName().toStdString());
    // Loading the window runs no handler: the edit starts enabled.
    EXPECT_TRUE(c.edit->isEnabled());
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
  form().RadioGroup1->button(0)->setFocus();
  QTest::keyClick(form().RadioGroup1->button(0), Qt::Key_Down);
  EXPECT_EQ(form().RadioGroup1->itemIndex(), 1);
  QTest::keyClick(form().RadioGroup1->button(1), Qt::Key_Up);
  EXPECT_EQ(form().RadioGroup1->itemIndex(), 0);
  EXPECT_FALSE(form().DirectoryEdit1->isEnabled());
}

TEST_F(MainWindowTest, TypeOfBackupChangesNoControl) {
  QTest::mouseClick(form().rgTyp->button(1), Qt::LeftButton);
  EXPECT_EQ(form().rgTyp->itemIndex(), 1);
  EXPECT_TRUE(form().DirectoryEdit1->isEnabled());
  EXPECT_TRUE(form().DirectoryEdit2->isEnabled());
  EXPECT_TRUE(form().btZaloha->isEnabled());
}

TEST_F(MainWindowTest, EnterPressesTheDefaultButtonOfThePageShown) {
  form().PageControl1->setCurrentWidget(form().TabSheet2);
  QTest::mouseClick(form().RadioGroup2->button(1), Qt::LeftButton);
  form().DirectoryEdit2->setText("C:\\Zaloha");
  boxes().Answer(platform::BoxResult::kOk);
  QTest::keyClick(form().DirectoryEdit2, Qt::Key_Return);
  EXPECT_EQ(BoxTexts(),
            std::vector<std::string>{"Na zadanej ceste sa nenachádza zálohovací súbor."});
  EXPECT_TRUE(form().isVisible());
  EXPECT_FALSE(Closed());
}

TEST_F(MainWindowTest, BrowsingShowsThePickedFolderAsItsDrivePath) {
  QString start;
  form().DirectoryEdit1->SetBrowseFunction([&](QWidget*, const QString& start_dir) {
    start = start_dir;
    return QString("C:\\Zálohy\\Týždeň");
  });
  QTest::mouseClick(form().DirectoryEdit1->BrowseButton(), Qt::LeftButton);
  EXPECT_EQ(start, "C:\\Program Files\\Vastor");
  EXPECT_EQ(form().DirectoryEdit1->text(), "C:\\Zálohy\\Týždeň");
  EXPECT_TRUE(boxes().Shown().empty());
}

// The field shows drive paths only: a host path, a path on a drive that is
// not mapped (Z: is not, in the test drives) or one without a drive is
// refused.
TEST_F(MainWindowTest, BrowsingKeepsTheTextWhenCancelledOrOutsideTheDrives) {
  form().DirectoryEdit2->SetBrowseFunction([](QWidget*, const QString&) { return QString(); });
  form().DirectoryEdit2->Browse();
  EXPECT_EQ(form().DirectoryEdit2->text(), "C:\\Program Files\\Vastor");
  EXPECT_TRUE(boxes().Shown().empty());

  for (const char* picked : {"/usr/share", "Z:\\Zaloha", "Zaloha", "C:Zaloha"}) {
    SCOPED_TRACE(picked);
    form().DirectoryEdit2->SetBrowseFunction(
        [picked](QWidget*, const QString&) { return QString(picked); });
    boxes().Answer(platform::BoxResult::kOk);
    form().DirectoryEdit2->Browse();
    EXPECT_EQ(form().DirectoryEdit2->text(), "C:\\Program Files\\Vastor");
    EXPECT_EQ(boxes().Shown().back().text,
              std::string("Adresár ") + picked + " neleží na žiadnej jednotke programu.");
  }

  form().DirectoryEdit2->SetBrowseFunction(
      [](QWidget*, const QString&) { return QString("a:\\"); });
  form().DirectoryEdit2->Browse();
  EXPECT_EQ(form().DirectoryEdit2->text(), "a:\\");
}

TEST_F(MainWindowTest, DirectoryEditTakesTypedText) {
  form().DirectoryEdit1->clear();
  QTest::keyClicks(form().DirectoryEdit1, "D:\\Zaloha");
  EXPECT_EQ(form().DirectoryEdit1->text(), "D:\\Zaloha");
}

TEST_F(MainWindowTest, ClosingTheWindowEndsTheProgram) {
  form().close();
  EXPECT_TRUE(Closed());
}

}  // namespace
}  // namespace app_test
