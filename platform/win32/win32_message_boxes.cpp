/*
 * Shows a message through MessageBoxW and turns the outcome into a BoxResult. Show converts the
 * UTF-8 text and caption to UTF-16 and takes the style from BoxStyle. It then passes the button
 * set on to BoxAnswer along with the result, because the meaning of a box closed without a choice
 * depends on the buttons it had.
 */
#include "platform/win32/win32_message_boxes.h"

#include <windows.h>

#include "platform/win32/wide_text.h"

namespace platform::win32 {

unsigned int BoxStyle(BoxIcon icon, BoxButtons buttons) {
  UINT style = MB_TASKMODAL;
  switch (icon) {
    case BoxIcon::kInformation:
      style |= MB_ICONINFORMATION;
      break;
    case BoxIcon::kError:
      style |= MB_ICONERROR;
      break;
    case BoxIcon::kWarning:
      style |= MB_ICONWARNING;
      break;
    case BoxIcon::kQuestion:
      style |= MB_ICONQUESTION;
      break;
    case BoxIcon::kNone:
      break;
  }
  switch (buttons) {
    case BoxButtons::kOk:
      style |= MB_OK;
      break;
    case BoxButtons::kOkCancel:
      style |= MB_OKCANCEL;
      break;
    case BoxButtons::kYesNo:
      style |= MB_YESNO;
      break;
    case BoxButtons::kYesNoDefaultNo:
      // The second button is No, so Enter pressed without reading does not confirm.
      style |= MB_YESNO | MB_DEFBUTTON2;
      break;
  }
  return style;
}

BoxResult BoxAnswer(int pressed, BoxButtons buttons) {
  switch (pressed) {
    case IDOK:
      return BoxResult::kOk;
    case IDYES:
      return BoxResult::kYes;
    case IDNO:
      return BoxResult::kNo;
    // The 0 that MessageBoxW returns on failure also ends up here.
    default:
      break;
  }
  return ClosedAnswer(buttons);
}

BoxResult Win32MessageBoxes::Show(const std::string& text, const std::string& caption, BoxIcon icon,
                                  BoxButtons buttons) {
  const int pressed = MessageBoxW(static_cast<HWND>(owner_), Utf8ToWide(text).c_str(),
                                  Utf8ToWide(caption).c_str(), BoxStyle(icon, buttons));
  return BoxAnswer(pressed, buttons);
}

}  // namespace platform::win32
