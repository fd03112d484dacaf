// Message boxes for tests: every box shown is recorded, and answers come from
// a queue, else from an optional handler. A box that neither can answer, or
// an answer that is not one of the box's buttons, throws std::logic_error
// naming the box, so that a test never hangs or passes by accident.
#ifndef VASTOR_PLATFORM_SCRIPTED_MESSAGE_BOXES_H_
#define VASTOR_PLATFORM_SCRIPTED_MESSAGE_BOXES_H_

#include <deque>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/message_boxes.h"

namespace platform {

struct ShownBox {
  std::string text;
  std::string caption;
  BoxIcon icon = BoxIcon::kNone;
  BoxButtons buttons = BoxButtons::kOk;
  BoxResult answer = BoxResult::kOk;
};

class ScriptedMessageBoxes final : public MessageBoxes {
 public:
  using Handler = std::function<BoxResult(const ShownBox&)>;

  explicit ScriptedMessageBoxes(std::string title = "Vastor") : title_(std::move(title)) {}

  // Queues answers for the next boxes, in order.
  void Answer(BoxResult answer) { answers_.push_back(answer); }
  void Answer(std::initializer_list<BoxResult> answers) {
    answers_.insert(answers_.end(), answers.begin(), answers.end());
  }
  // Answers the boxes that find the queue empty.
  void SetHandler(Handler handler) { handler_ = std::move(handler); }

  // Every box shown so far, with the answer it got.
  const std::vector<ShownBox>& Shown() const { return shown_; }
  // Queued answers not used yet.
  size_t PendingAnswers() const { return answers_.size(); }

  BoxResult Show(const std::string& text, const std::string& caption, BoxIcon icon,
                 BoxButtons buttons) override;
  std::string ApplicationTitle() const override { return title_; }

 private:
  const std::string title_;
  std::deque<BoxResult> answers_;
  Handler handler_;
  std::vector<ShownBox> shown_;
};

}  // namespace platform

#endif  // VASTOR_PLATFORM_SCRIPTED_MESSAGE_BOXES_H_
