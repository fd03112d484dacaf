// The platform's modal message boxes as Qt message boxes, and the event-loop
// hook through which the engine lets Qt process pending events.
#ifndef VASTOR_APP_QT_MESSAGE_BOXES_H_
#define VASTOR_APP_QT_MESSAGE_BOXES_H_

#include <QCoreApplication>
#include <string>

#include "platform/event_loop.h"
#include "platform/message_boxes.h"

namespace app {

class QtMessageBoxes final : public platform::MessageBoxes {
 public:
  explicit QtMessageBoxes(std::string application_title)
      : application_title_(std::move(application_title)) {}

  // A modal box over the active window, its buttons worded in Slovak
  // (SlovakButtonText); the default button is the first, or No where the
  // buttons say so; Escape answers Cancel or No (OK when it is the only
  // button).
  platform::BoxResult Show(const std::string& text, const std::string& caption,
                           platform::BoxIcon icon, platform::BoxButtons buttons) override;
  std::string ApplicationTitle() const override { return application_title_; }

 private:
  std::string application_title_;
};

class QtEventLoop final : public platform::EventLoop {
 public:
  void ProcessMessages() override { QCoreApplication::processEvents(); }
};

}  // namespace app

#endif  // VASTOR_APP_QT_MESSAGE_BOXES_H_
