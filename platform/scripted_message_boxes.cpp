/*
 * Show settles the answer first, checks it with Fits and only then records the box, so a box that
 * throws never reaches shown_.
 */
#include "platform/scripted_message_boxes.h"

#include <stdexcept>

namespace platform {
namespace {

bool Fits(BoxResult answer, BoxButtons buttons) {
  switch (buttons) {
    case BoxButtons::kOk:
      return answer == BoxResult::kOk;
    case BoxButtons::kOkCancel:
      return answer == BoxResult::kOk || answer == BoxResult::kCancel;
    case BoxButtons::kYesNo:
    case BoxButtons::kYesNoDefaultNo:
      return answer == BoxResult::kYes || answer == BoxResult::kNo;
  }
  // A buttons value without a case accepts no answer, so Show throws.
  return false;
}

std::string Describe(const ShownBox& box) {
  return "box \"" + box.text + "\" (caption \"" + box.caption + "\")";
}

}  // namespace

BoxResult ScriptedMessageBoxes::Show(const std::string& text, const std::string& caption,
                                     BoxIcon icon, BoxButtons buttons) {
  // kOk is a placeholder, which a handler sees in box.answer until its own result replaces it.
  ShownBox box{text, caption, icon, buttons, BoxResult::kOk};
  if (!answers_.empty()) {
    box.answer = answers_.front();
    // The answer is used up even when Fits then rejects it.
    answers_.pop_front();
  } else if (handler_) {
    box.answer = handler_(box);
  } else {
    throw std::logic_error("Unanswered message " + Describe(box));
  }
  if (!Fits(box.answer, buttons)) {
    throw std::logic_error("The scripted answer does not fit the buttons of " + Describe(box));
  }
  shown_.push_back(box);
  return box.answer;
}

}  // namespace platform
