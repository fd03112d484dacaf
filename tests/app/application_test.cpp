// The framework's part: exceptions that leave handlers are shown in the
// standard error box, and the Qt message boxes answer as the platform says.
#include "app/application.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/guarded_run.h"
#include "app/qt_message_boxes.h"
#include "platform/errors.h"
#include "platform/scripted_message_boxes.h"
#include "platform/services.h"

namespace app_test {
namespace {

// A full stop is added to a message that lacks one, so "I/O error 5" becomes "I/O error 5.", but
// the text ending in ")" stays as it is and an empty message stays empty.
TEST(ShowExceptionTest, MessageInUtf8WithAFullStopAsTheFrameworkAddsIt) {
  const struct {
    // Bytes in Windows-1250, for instance \xF4 for ô and \x9D for ť. One literal is split after
    // \x9E because the "e" that follows is a hex digit and would be read as part of the escape.
    const char* message;  // ANSI
    const char* shown;
  } kCases[] = {
      {"I/O error 5", "I/O error 5."},
      {"Cannot read archive", "Cannot read archive."},
      {"Nem\xF4\x9E"
       "em maza\x9D kore\xF2ov\xFD adres\xE1r.",
       "Nemôžem mazať koreňový adresár."},
      {"List index out of bounds (0)", "List index out of bounds (0)"},
      {"Jednotka A: je pln\xE1", "Jednotka A: je plná."},
      {"", ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.shown);
    // New boxes for each case, so that Shown() holds one entry and index 0 belongs to this case.
    platform::ScriptedMessageBoxes boxes("vastor-backup");
    boxes.Answer(platform::BoxResult::kOk);
    app::ShowException(boxes, platform::Exception(c.message));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, c.shown);
    EXPECT_EQ(boxes.Shown()[0].caption, "vastor-backup");
    EXPECT_EQ(boxes.Shown()[0].icon, platform::BoxIcon::kError);
    EXPECT_EQ(boxes.Shown()[0].buttons, platform::BoxButtons::kOk);
  }
}

// The run without an exception returns true and shows nothing, which is why three calls leave only
// two boxes.
TEST(RunGuardedTest, ExceptionIsShownAndReported) {
  platform::ScriptedMessageBoxes boxes;
  boxes.Answer({platform::BoxResult::kOk, platform::BoxResult::kOk});
  EXPECT_TRUE(app::RunGuarded(boxes, [] {}));
  EXPECT_FALSE(app::RunGuarded(boxes, [] { throw platform::EInOutError(5); }));
  // An int carries no message and derives from no exception class, so the box falls back to a
  // general text.
  EXPECT_FALSE(app::RunGuarded(boxes, [] { throw 42; }));
  ASSERT_EQ(boxes.Shown().size(), 2u);
  EXPECT_EQ(boxes.Shown()[0].text, "I/O error 5.");
  EXPECT_EQ(boxes.Shown()[1].text, "Unknown error.");
}

// An object whose event handler fails.
class Throwing : public QObject {
 public:
  // Only the User event throws; other events take the normal QObject path.
  bool event(QEvent* event) override {
    if (event->type() == QEvent::User) throw platform::EFOpenError("C:\\X.DB");
    return QObject::event(event);
  }
};

// Nothing in the test catches the exception, so it has to be caught while the event is delivered;
// otherwise it would leave processEvents and fail the test.
TEST(ApplicationTest, ExceptionNeverCrossesTheEventLoop) {
  const platform::Services saved = platform::DefaultServices();
  platform::ScriptedMessageBoxes boxes;
  boxes.Answer(platform::BoxResult::kOk);
  platform::Services services = saved;
  services.boxes = &boxes;
  platform::SetDefaultServices(services);

  Throwing target;
  // Qt takes ownership of a posted event, hence the new; it is delivered in processEvents on the
  // next line, while target still exists.
  QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
  QCoreApplication::processEvents();
  // Restored before the assertions, since a failing ASSERT_EQ returns at once and would leave the
  // defaults pointing at the local boxes.
  platform::SetDefaultServices(saved);
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_EQ(boxes.Shown()[0].text, "Cannot open file C:\\X.DB.");
  EXPECT_EQ(boxes.Shown()[0].icon, platform::BoxIcon::kError);
}

// Shows a box and answers it from inside the event loop: with a key, or by
// pressing the button of the given text.
struct Answered {
  platform::BoxResult result;
  QString caption;
  QString text;
  QStringList buttons;
  bool has_icon;
};

// Show blocks until the box is answered, so the answer is prepared beforehand: a zero timer fires
// inside the box's own event loop, records what is displayed and then clicks or types. A non-empty
// press goes before key.
Answered ShowAndAnswer(platform::BoxButtons buttons, platform::BoxIcon icon, int key,
                       const QString& press = QString()) {
  app::QtMessageBoxes boxes("vastor-backup");
  Answered answered{};
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    answered.caption = box->windowTitle();
    answered.text = box->text();
    answered.has_icon = box->icon() != QMessageBox::NoIcon;
    for (QAbstractButton* button : box->buttons()) answered.buttons << button->text();
    // Sorted so that the list does not depend on the order in which the platform lays out its
    // buttons.
    answered.buttons.sort();
    for (QAbstractButton* button : box->buttons()) {
      // "ok" and "yes" select their buttons and any other non-empty text means No. If the box has
      // no such button, the loop ends and the key is sent instead.
      if (!press.isEmpty() && box->standardButton(button) == (press == "ok"    ? QMessageBox::Ok
                                                              : press == "yes" ? QMessageBox::Yes
                                                                               : QMessageBox::No)) {
        button->click();
        // The click has already answered the box, so no key may follow.
        return;
      }
    }
    QTest::keyClick(box, static_cast<Qt::Key>(key));
  });
  answered.result = boxes.Show("Text ľščťž", "Titulok", icon, buttons);
  return answered;
}

// With a single OK button Escape has nothing to cancel and gives kOk; with two buttons it gives
// the declining one.
TEST(QtMessageBoxesTest, EscapeAnswersCancelOrNo) {
  const struct {
    platform::BoxButtons buttons;
    platform::BoxResult escape;
    int count;
  } kCases[] = {
      {platform::BoxButtons::kOk, platform::BoxResult::kOk, 1},
      {platform::BoxButtons::kOkCancel, platform::BoxResult::kCancel, 2},
      {platform::BoxButtons::kYesNo, platform::BoxResult::kNo, 2},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(static_cast<int>(c.buttons));
    const Answered answered = ShowAndAnswer(c.buttons, platform::BoxIcon::kNone, Qt::Key_Escape);
    EXPECT_EQ(answered.result, c.escape);
    EXPECT_EQ(answered.caption, "Titulok");
    EXPECT_EQ(answered.text, "Text ľščťž");
    EXPECT_EQ(answered.buttons.size(), c.count);
    EXPECT_FALSE(answered.has_icon);
  }
}

TEST(QtMessageBoxesTest, EnterTakesTheFirstButtonAndButtonsAnswerForThemselves) {
  EXPECT_EQ(
      ShowAndAnswer(platform::BoxButtons::kYesNo, platform::BoxIcon::kNone, Qt::Key_Return).result,
      platform::BoxResult::kYes);
  EXPECT_EQ(ShowAndAnswer(platform::BoxButtons::kOkCancel, platform::BoxIcon::kNone, Qt::Key_Return)
                .result,
            platform::BoxResult::kOk);
  // Key 0 is never sent here, because the No button is found and clicked first.
  EXPECT_EQ(ShowAndAnswer(platform::BoxButtons::kYesNo, platform::BoxIcon::kNone, 0, "no").result,
            platform::BoxResult::kNo);
  // A question before something that cannot be undone: Enter answers No,
  // whatever its icon.
  for (const platform::BoxIcon icon : {platform::BoxIcon::kNone, platform::BoxIcon::kWarning}) {
    EXPECT_EQ(ShowAndAnswer(platform::BoxButtons::kYesNoDefaultNo, icon, Qt::Key_Return).result,
              platform::BoxResult::kNo);
    // Clicking Yes still gives kYes, so the default changes only what Enter does.
    EXPECT_EQ(ShowAndAnswer(platform::BoxButtons::kYesNoDefaultNo, icon, 0, "yes").result,
              platform::BoxResult::kYes);
    EXPECT_EQ(ShowAndAnswer(platform::BoxButtons::kYesNoDefaultNo, icon, Qt::Key_Escape).result,
              platform::BoxResult::kNo);
  }
  const Answered error =
      ShowAndAnswer(platform::BoxButtons::kOk, platform::BoxIcon::kError, 0, "ok");
  EXPECT_EQ(error.result, platform::BoxResult::kOk);
  EXPECT_TRUE(error.has_icon);
}

}  // namespace
}  // namespace app_test
