/*
 * Shows a message box as printed text and takes a typed line as the button pressed. Show prints
 * the box, then either answers at once (assume_yes_) or repeats the choices until Interpret
 * accepts a line or the input ends. Choices and Interpret each switch over the button sets, so a
 * new set must be added to both, or the user is offered answers that are not understood.
 */
#include "platform/console_message_boxes.h"

#include <iostream>
#include <optional>

namespace platform {
namespace {

const char* IconLabel(BoxIcon icon) {
  switch (icon) {
    case BoxIcon::kInformation:
      return "Information: ";
    case BoxIcon::kError:
      return "Error: ";
    case BoxIcon::kWarning:
      return "Warning: ";
    case BoxIcon::kQuestion:
      return "Question: ";
    case BoxIcon::kNone:
      break;
  }
  return "";
}

const char* Choices(BoxButtons buttons) {
  switch (buttons) {
    case BoxButtons::kOk:
      return "[Enter] OK";
    case BoxButtons::kOkCancel:
      return "[o] OK / [c] Cancel";
    case BoxButtons::kYesNo:
    case BoxButtons::kYesNoDefaultNo:
      return "[y] Yes (Áno) / [n] No (Nie)";
  }
  return "";
}

const char* AnswerLabel(BoxResult result) {
  switch (result) {
    case BoxResult::kOk:
      return "OK";
    case BoxResult::kCancel:
      return "Cancel";
    case BoxResult::kYes:
      return "Yes";
    case BoxResult::kNo:
      return "No";
  }
  return "";
}

// Changes only ASCII letters and leaves the bytes of accented ones alone. "ÁNO" therefore becomes
// "Áno", which is why Interpret tests both "áno" and "Áno".
std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// The answer a typed line stands for; nullopt when it fits none of the buttons.
std::optional<BoxResult> Interpret(const std::string& line, BoxButtons buttons) {
  const std::string word = Lower(line);
  switch (buttons) {
    // Whatever was typed closes an OK box, an empty line included.
    case BoxButtons::kOk:
      return BoxResult::kOk;
    case BoxButtons::kOkCancel:
      if (word == "o" || word == "ok") return BoxResult::kOk;
      if (word == "c" || word == "cancel") return BoxResult::kCancel;
      return std::nullopt;
    case BoxButtons::kYesNo:
    case BoxButtons::kYesNoDefaultNo:
      if (word == "y" || word == "yes" || word == "a" || word == "ano" || word == "áno" ||
          word == "Áno") {
        return BoxResult::kYes;
      }
      if (word == "n" || word == "no" || word == "nie") return BoxResult::kNo;
      // Makes Show ask again. An empty line ends here too, even for kYesNoDefaultNo: Enter alone
      // does not choose No.
      return std::nullopt;
  }
  return std::nullopt;
}

std::string TrimLine(const std::string& line) {
  // The carriage return is trimmed as well, so a line ending in CR LF still matches: for " yes\r"
  // begin is 1 and end is 3, which gives "yes".
  const size_t begin = line.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return "";
  const size_t end = line.find_last_not_of(" \t\r");
  return line.substr(begin, end - begin + 1);
}

}  // namespace

// The streams are kept by reference and must outlive this object.
ConsoleMessageBoxes::ConsoleMessageBoxes(std::istream& in, std::ostream& out, std::string title,
                                         bool assume_yes)
    : in_(in), out_(out), title_(std::move(title)), assume_yes_(assume_yes) {}

ConsoleMessageBoxes::ConsoleMessageBoxes(std::string title, bool assume_yes)
    : ConsoleMessageBoxes(std::cin, std::cerr, std::move(title), assume_yes) {}

BoxResult ConsoleMessageBoxes::Show(const std::string& text, const std::string& caption,
                                    BoxIcon icon, BoxButtons buttons) {
  out_ << "== " << caption << " ==\n" << IconLabel(icon) << text << '\n';
  if (assume_yes_) {
    const BoxResult answer = IsYesNo(buttons) ? BoxResult::kYes : BoxResult::kOk;
    out_ << "-> " << AnswerLabel(answer) << '\n' << std::flush;
    return answer;
  }
  const BoxResult closed = ClosedAnswer(buttons);
  for (;;) {
    out_ << Choices(buttons) << ": " << std::flush;
    std::string line;
    // A last line without a line feed is still read as an answer; getline fails only when nothing
    // is left. Without the return, the loop would print the choices endlessly on a closed input.
    if (!std::getline(in_, line)) {
      out_ << "\n-> " << AnswerLabel(closed) << " (end of input)\n" << std::flush;
      return closed;
    }
    if (const std::optional<BoxResult> answer = Interpret(TrimLine(line), buttons)) return *answer;
  }
}

}  // namespace platform
