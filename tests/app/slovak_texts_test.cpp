// The program is Slovak whatever the host's locale: every kind of box as
// QtMessageBoxes makes it, the standard buttons of any Qt dialog, and Qt's
// own texts (the tests run with the program's texts installed).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

#include "app/qt_message_boxes.h"

namespace app_test {
namespace {

TEST(SlovakTextsTest, EveryKindOfBoxIsWordedAsOnSlovakWindows) {
  const struct {
    const char* kind;
    platform::BoxButtons buttons;
    platform::BoxIcon icon;
    QStringList texts;  // in the box's order
  } kCases[] = {
      {"OK", platform::BoxButtons::kOk, platform::BoxIcon::kNone, {"OK"}},
      {"OK/Cancel", platform::BoxButtons::kOkCancel, platform::BoxIcon::kNone, {"OK", "Zrušiť"}},
      {"Yes/No", platform::BoxButtons::kYesNo, platform::BoxIcon::kNone, {"&Áno", "&Nie"}},
      {"warning Yes/No",
       platform::BoxButtons::kYesNo,
       platform::BoxIcon::kWarning,
       {"&Áno", "&Nie"}},
      {"error", platform::BoxButtons::kOk, platform::BoxIcon::kError, {"OK"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.kind);
    app::QtMessageBoxes boxes("vastor-backup");
    QStringList texts;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      // The buttons in the order the box lays them out, left to right.
      QList<QAbstractButton*> buttons = box->buttons();
      std::sort(buttons.begin(), buttons.end(), [](QAbstractButton* a, QAbstractButton* b) {
        return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
      });
      for (QAbstractButton* button : buttons) texts << button->text();
      box->reject();
    });
    boxes.Show("Text", "Titulok", c.icon, c.buttons);
    EXPECT_EQ(texts, c.texts);
  }
}

TEST(SlovakTextsTest, QtDialogsAndTextsAreSlovak) {
  // Standard buttons of any dialog, not only of the program's boxes.
  QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Yes |
                           QDialogButtonBox::No | QDialogButtonBox::Close);
  EXPECT_EQ(buttons.button(QDialogButtonBox::Ok)->text(), "OK");
  EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), "Zrušiť");
  EXPECT_EQ(buttons.button(QDialogButtonBox::Yes)->text(), "&Áno");
  EXPECT_EQ(buttons.button(QDialogButtonBox::No)->text(), "&Nie");
  EXPECT_EQ(buttons.button(QDialogButtonBox::Close)->text(), "Zavrieť");
  // Qt's own texts come from its Slovak translation.
  EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), "Hľadať v:");
  EXPECT_EQ(QCoreApplication::translate("QLineEdit", "&Copy"), "&Kopírovať");
  EXPECT_EQ(QLocale().language(), QLocale::Slovak);
}

}  // namespace
}  // namespace app_test
