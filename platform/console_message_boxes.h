// Message boxes on a terminal: the caption and text go to the error stream,
// the buttons are offered as choices and the answer is read as a line from
// the input. End of input answers Cancel or No (an OK box is simply closed).
#ifndef VASTOR_PLATFORM_CONSOLE_MESSAGE_BOXES_H_
#define VASTOR_PLATFORM_CONSOLE_MESSAGE_BOXES_H_

#include <iosfwd>
#include <string>

#include "platform/message_boxes.h"

namespace platform {

class ConsoleMessageBoxes final : public MessageBoxes {
 public:
  // With assume_yes every box is answered OK or Yes without reading input
  // (the box is still printed, with the answer taken).
  ConsoleMessageBoxes(std::istream& in, std::ostream& out, std::string title,
                      bool assume_yes = false);
  // On the process's standard input and error streams.
  explicit ConsoleMessageBoxes(std::string title = "Vastor", bool assume_yes = false);

  BoxResult Show(const std::string& text, const std::string& caption, BoxIcon icon,
                 BoxButtons buttons) override;
  std::string ApplicationTitle() const override { return title_; }

  void SetAssumeYes(bool assume_yes) { assume_yes_ = assume_yes; }

 private:
  std::istream& in_;
  std::ostream& out_;
  const std::string title_;
  bool assume_yes_;
};

}  // namespace platform

#endif  // VASTOR_PLATFORM_CONSOLE_MESSAGE_BOXES_H_
