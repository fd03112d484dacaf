// The boxes of Windows: each kind of box gets its icon and buttons, and each
// button its answer.
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/win32/win32_message_boxes.h"

namespace {

using platform::BoxButtons;
using platform::BoxIcon;
using platform::BoxResult;
using namespace platform::win32;

TEST(Win32MessageBoxesTest, StylesOfTheBoxes) {
  // MB_OK is zero, so a plain box has no style bits of its own. kYesNoDefaultNo differs from
  // kYesNo only in MB_DEFBUTTON2, which puts the focus on the second button, No.
  const struct {
    BoxIcon icon;
    BoxButtons buttons;
    UINT style;
  } cases[] = {
      {BoxIcon::kNone, BoxButtons::kOk, MB_OK},
      {BoxIcon::kInformation, BoxButtons::kOkCancel, MB_ICONINFORMATION | MB_OKCANCEL},
      {BoxIcon::kError, BoxButtons::kOk, MB_ICONERROR | MB_OK},
      {BoxIcon::kWarning, BoxButtons::kYesNo, MB_ICONWARNING | MB_YESNO},
      {BoxIcon::kQuestion, BoxButtons::kYesNo, MB_ICONQUESTION | MB_YESNO},
      {BoxIcon::kNone, BoxButtons::kYesNoDefaultNo, MB_YESNO | MB_DEFBUTTON2},
  };
  for (const auto& c : cases) {
    // MB_TASKMODAL is expected on top of each style, so the table leaves it out.
    EXPECT_EQ(BoxStyle(c.icon, c.buttons), c.style | MB_TASKMODAL);
  }
}

TEST(Win32MessageBoxesTest, AnswersOfTheButtons) {
  // Zero is what MessageBox returns when it fails. It has to become the declining answer of the
  // buttons, No or Cancel, so that a box nobody saw agrees to nothing; a box with OK alone has no
  // such answer and gives kOk.
  const struct {
    int pressed;
    BoxButtons buttons;
    BoxResult answer;
  } cases[] = {
      {IDOK, BoxButtons::kOk, BoxResult::kOk},
      {IDOK, BoxButtons::kOkCancel, BoxResult::kOk},
      {IDCANCEL, BoxButtons::kOkCancel, BoxResult::kCancel},
      {IDYES, BoxButtons::kYesNo, BoxResult::kYes},
      {IDNO, BoxButtons::kYesNo, BoxResult::kNo},
      // Closed without a button, or the box could not be shown.
      {0, BoxButtons::kYesNo, BoxResult::kNo},
      {0, BoxButtons::kYesNoDefaultNo, BoxResult::kNo},
      {0, BoxButtons::kOkCancel, BoxResult::kCancel},
      {0, BoxButtons::kOk, BoxResult::kOk},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BoxAnswer(c.pressed, c.buttons), c.answer) << c.pressed;
  }
}

}  // namespace
