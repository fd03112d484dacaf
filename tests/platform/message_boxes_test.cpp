/*
 * Exercises two ways of showing message boxes: a scripted one that answers from a queue or a
 * handler and records what was shown, and a console one that prints to one stream and reads
 * answers from another. Each test, and each row of the console table, builds its own object, so
 * answers and records do not carry over. Without a fitting answer the scripted one throws, while
 * the console one asks again until a line fits or the input ends.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

#include "platform/console_message_boxes.h"
#include "platform/scripted_message_boxes.h"

namespace {

using namespace platform;

TEST(ScriptedMessageBoxesTest, AnswersFromTheQueueThenFromTheHandler) {
  ScriptedMessageBoxes boxes("Vastor");
  // The queue is first in, first out: kNo goes to the yes/no box and kOk to the ShowMessage below,
  // so the order here must follow the order of the calls.
  boxes.Answer({BoxResult::kNo, BoxResult::kOk});
  EXPECT_EQ(boxes.Show("Táto disketa nie je prázdna. Mám ju vymazať?", "Disketa nie je prázdna.",
                       BoxIcon::kNone, BoxButtons::kYesNo),
            BoxResult::kNo);
  boxes.ShowMessage("Skúste vložiť inú disketu.");
  EXPECT_EQ(boxes.PendingAnswers(), 0u);
  // The queue is empty by now, so this handler decides. It looks at the buttons because an answer
  // has to fit the box.
  boxes.SetHandler(
      [](const ShownBox& box) { return IsYesNo(box.buttons) ? BoxResult::kYes : BoxResult::kOk; });
  EXPECT_EQ(boxes.Show("Again?", "Q", BoxIcon::kQuestion, BoxButtons::kYesNo), BoxResult::kYes);

  // The box answered by the handler is recorded like the two answered from the queue.
  ASSERT_EQ(boxes.Shown().size(), 3u);
  EXPECT_EQ(boxes.Shown()[0].caption, "Disketa nie je prázdna.");
  EXPECT_EQ(boxes.Shown()[0].answer, BoxResult::kNo);
  EXPECT_EQ(boxes.Shown()[1].text, "Skúste vložiť inú disketu.");
  EXPECT_EQ(boxes.Shown()[1].caption, "Vastor");
  EXPECT_EQ(boxes.Shown()[1].buttons, BoxButtons::kOk);
  EXPECT_EQ(boxes.Shown()[1].icon, BoxIcon::kNone);
  EXPECT_EQ(boxes.Shown()[2].icon, BoxIcon::kQuestion);
}

TEST(ScriptedMessageBoxesTest, AnUnansweredBoxFailsLoudly) {
  ScriptedMessageBoxes boxes;
  try {
    boxes.Show("Vložte disketu 2.", "Záloha", BoxIcon::kNone, BoxButtons::kOkCancel);
    ADD_FAILURE() << "answered";
  } catch (const std::logic_error& e) {
    EXPECT_NE(std::string(e.what()).find("Vložte disketu 2."), std::string::npos) << e.what();
  }
  // A queued answer is checked against the buttons: kYes does not fit a box with only OK, so Show
  // throws here too.
  boxes.Answer(BoxResult::kYes);
  EXPECT_THROW(boxes.Show("OK only", "c", BoxIcon::kNone, BoxButtons::kOk), std::logic_error);
}

struct ConsoleCase {
  const char* input;
  BoxButtons buttons;
  BoxResult expected;
};

TEST(ConsoleMessageBoxesTest, ReadsTheAnswerAndTakesEndOfInputAsCancel) {
  // In "maybe\n  N \n" the first line fits no button and is passed over; the second counts as No
  // despite its blanks and capital. When input ends without an answer, yes/no gives kNo and
  // OK/Cancel gives kCancel, but an OK-only box can give nothing but kOk.
  const ConsoleCase cases[] = {
      {"y\n", BoxButtons::kYesNo, BoxResult::kYes},
      {"Áno\n", BoxButtons::kYesNo, BoxResult::kYes},
      {"maybe\n  N \n", BoxButtons::kYesNo, BoxResult::kNo},
      {"", BoxButtons::kYesNo, BoxResult::kNo},
      {"what\n", BoxButtons::kYesNo, BoxResult::kNo},
      {"y\n", BoxButtons::kYesNoDefaultNo, BoxResult::kYes},
      {"", BoxButtons::kYesNoDefaultNo, BoxResult::kNo},
      {"ok\n", BoxButtons::kOkCancel, BoxResult::kOk},
      {"c\n", BoxButtons::kOkCancel, BoxResult::kCancel},
      {"", BoxButtons::kOkCancel, BoxResult::kCancel},
      {"\n", BoxButtons::kOk, BoxResult::kOk},
      {"", BoxButtons::kOk, BoxResult::kOk},
  };
  for (const ConsoleCase& c : cases) {
    std::istringstream in(c.input);
    std::ostringstream out;
    ConsoleMessageBoxes boxes(in, out, "Vastor");
    EXPECT_EQ(boxes.Show("Text", "Caption", BoxIcon::kWarning, c.buttons), c.expected) << c.input;
  }
}

TEST(ConsoleMessageBoxesTest, ShowsCaptionTextAndChoices) {
  std::istringstream in("x\ny\n");
  std::ostringstream out;
  ConsoleMessageBoxes boxes(in, out, "Vastor");
  boxes.Show("Mám ju vymazať?", "Disketa nie je prázdna.", BoxIcon::kQuestion, BoxButtons::kYesNo);
  const std::string shown = out.str();
  EXPECT_NE(shown.find("Disketa nie je prázdna."), std::string::npos);
  EXPECT_NE(shown.find("Mám ju vymazať?"), std::string::npos);
  // Asked twice: the first answer fitted no button.
  EXPECT_NE(shown.find("[y] Yes"), shown.rfind("[y] Yes"));
  EXPECT_EQ(boxes.ApplicationTitle(), "Vastor");
}

TEST(ConsoleMessageBoxesTest, AssumeYesAnswersWithoutReading) {
  // Had the line been read, the yes/no box would have answered No.
  std::istringstream in("n\n");
  std::ostringstream out;
  ConsoleMessageBoxes boxes(in, out, "Vastor", true);
  EXPECT_EQ(boxes.Show("Erase?", "c", BoxIcon::kNone, BoxButtons::kYesNo), BoxResult::kYes);
  EXPECT_EQ(boxes.Show("Insert", "c", BoxIcon::kNone, BoxButtons::kOkCancel), BoxResult::kOk);
  std::string rest;
  std::getline(in, rest);
  EXPECT_EQ(rest, "n");  // nothing was read
  EXPECT_NE(out.str().find("-> Yes"), std::string::npos);
}

}  // namespace
