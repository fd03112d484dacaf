/*
 * Shows a modal Qt box and turns the way it was closed into a platform answer. Show chooses the
 * button set together with its default and escape buttons, words the buttons, runs the box and
 * maps the clicked one back. Buttons are told apart by their standard identity, so their wording
 * has no effect on the answer.
 */
#include "app/qt_message_boxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "app/slovak_texts.h"

namespace app {
namespace {

QMessageBox::Icon ToQtIcon(platform::BoxIcon icon) {
  switch (icon) {
    case platform::BoxIcon::kInformation:
      return QMessageBox::Information;
    case platform::BoxIcon::kError:
      return QMessageBox::Critical;
    case platform::BoxIcon::kWarning:
      return QMessageBox::Warning;
    case platform::BoxIcon::kQuestion:
      return QMessageBox::Question;
    case platform::BoxIcon::kNone:
      break;
  }
  return QMessageBox::NoIcon;
}

}  // namespace

platform::BoxResult QtMessageBoxes::Show(const std::string& text, const std::string& caption,
                                         platform::BoxIcon icon, platform::BoxButtons buttons) {
  // Qt takes the caption before the text, the reverse of Show's order.
  QMessageBox box(ToQtIcon(icon), QString::fromStdString(caption), QString::fromStdString(text),
                  QMessageBox::NoButton, QApplication::activeWindow());
  // Keeps Qt from guessing at rich text, so a "<" in a message appears as it is.
  box.setTextFormat(Qt::PlainText);
  QMessageBox::StandardButton first = QMessageBox::Ok;
  QMessageBox::StandardButton escape = QMessageBox::Ok;
  switch (buttons) {
    case platform::BoxButtons::kOk:
      box.setStandardButtons(QMessageBox::Ok);
      break;
    case platform::BoxButtons::kOkCancel:
      box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
      escape = QMessageBox::Cancel;
      break;
    case platform::BoxButtons::kYesNo:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      first = QMessageBox::Yes;
      escape = QMessageBox::No;
      break;
    case platform::BoxButtons::kYesNoDefaultNo:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      // Enter answers No here, so going on takes a deliberate Yes.
      first = QMessageBox::No;
      escape = QMessageBox::No;
      break;
  }
  // Worded here too, not only by the installed translator: the boxes read
  // as the Slovak system's own whatever translations are installed.
  for (QAbstractButton* button : box.buttons()) {
    button->setText(SlovakButtonText(box.standardButton(button)));
  }
  // Both calls look the button up in the box, so the standard buttons must have been added by now.
  box.setDefaultButton(first);
  box.setEscapeButton(escape);
  box.exec();
  switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Ok:
      return platform::BoxResult::kOk;
    case QMessageBox::Yes:
      return platform::BoxResult::kYes;
    case QMessageBox::No:
      return platform::BoxResult::kNo;
    default:
      break;
  }
  // Closed some other way: Cancel or No, as Escape would answer.
  return platform::ClosedAnswer(buttons);
}

}  // namespace app
