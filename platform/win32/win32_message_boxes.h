// Message boxes of Windows itself (MessageBoxW): the icon, caption and
// buttons asked for, the answer as the button pressed.
#ifndef VASTOR_PLATFORM_WIN32_WIN32_MESSAGE_BOXES_H_
#define VASTOR_PLATFORM_WIN32_WIN32_MESSAGE_BOXES_H_

#include <string>

#include "platform/message_boxes.h"

namespace platform::win32 {

// The MB_* style of a box: its icon and buttons, task-modal.
unsigned int BoxStyle(BoxIcon icon, BoxButtons buttons);
// The answer for what MessageBoxW returned (IDOK, IDYES, IDNO); a box
// closed without one of them (IDCANCEL, Escape, a failure) answers Cancel or
// No, an OK box OK.
BoxResult BoxAnswer(int pressed, BoxButtons buttons);

class Win32MessageBoxes final : public MessageBoxes {
 public:
  // owner: the window the boxes belong to (an HWND); null for none.
  explicit Win32MessageBoxes(std::string title = "Vastor", void* owner = nullptr)
      : title_(std::move(title)), owner_(owner) {}

  BoxResult Show(const std::string& text, const std::string& caption, BoxIcon icon,
                 BoxButtons buttons) override;
  std::string ApplicationTitle() const override { return title_; }

 private:
  const std::string title_;
  void* owner_;
};

}  // namespace platform::win32

#endif  // VASTOR_PLATFORM_WIN32_WIN32_MESSAGE_BOXES_H_
