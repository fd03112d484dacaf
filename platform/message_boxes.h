// Modal message boxes. Texts and captions are UTF-8. Implementations: a
// console one (console_message_boxes.h), a scripted one for tests
// (scripted_message_boxes.h) and the desktop program's own.
#ifndef VASTOR_PLATFORM_MESSAGE_BOXES_H_
#define VASTOR_PLATFORM_MESSAGE_BOXES_H_

#include <string>

namespace platform {

enum class BoxIcon { kNone, kInformation, kError, kWarning, kQuestion };
// kYesNo makes Yes the default button; kYesNoDefaultNo, for a question
// before something that cannot be undone, No, so that Enter alone changes
// nothing.
enum class BoxButtons { kOk, kOkCancel, kYesNo, kYesNoDefaultNo };
// Closing a box without a button (Escape) answers Cancel or No.
enum class BoxResult { kOk, kCancel, kYes, kNo };

inline bool IsYesNo(BoxButtons buttons) {
  return buttons == BoxButtons::kYesNo || buttons == BoxButtons::kYesNoDefaultNo;
}
// The answer of a box closed without a button.
inline BoxResult ClosedAnswer(BoxButtons buttons) {
  if (buttons == BoxButtons::kOk) return BoxResult::kOk;
  return IsYesNo(buttons) ? BoxResult::kNo : BoxResult::kCancel;
}

class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  // Shows a modal box and waits for the answer.
  virtual BoxResult Show(const std::string& text, const std::string& caption, BoxIcon icon,
                         BoxButtons buttons) = 0;
  // The application's title, the caption of a plain OK box.
  virtual std::string ApplicationTitle() const = 0;

  // An OK box with the application's title as caption and no icon.
  void ShowMessage(const std::string& text) {
    Show(text, ApplicationTitle(), BoxIcon::kNone, BoxButtons::kOk);
  }
};

}  // namespace platform

#endif  // VASTOR_PLATFORM_MESSAGE_BOXES_H_
