// The progress window as its definition gives it, and its animation.
#include <QProgressBar>
#include <QTest>

#include "tests/app/app_fixture.h"

namespace app_test {
namespace {

// Each test gets a window of its own beside the one in app::dgWorking. The form is its parent and
// frees it, so the fixture does not delete window_.
class WorkingDialogTest : public AppTest {
 protected:
  WorkingDialogTest() : window_(new app::TdgWorking(&form())) {}
  app::TdgWorking* window_;
};

// Looks at the program's global window, not at window_.
TEST_F(WorkingDialogTest, StartWindowExistsHidden) {
  ASSERT_NE(app::dgWorking, nullptr);
  EXPECT_FALSE(app::dgWorking->isVisible());
  EXPECT_EQ(app::dgWorking->parent(), &form());
}

TEST_F(WorkingDialogTest, WindowHasItsDesignTimeSettings) {
  EXPECT_EQ(window_->windowTitle(), "Čakajte, prosím");
  EXPECT_TRUE(window_->isWindow());
  const Qt::WindowFlags flags = window_->windowFlags();
  EXPECT_FALSE(flags & Qt::WindowSystemMenuHint);
  EXPECT_FALSE(flags & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  // Differing limits mean that the size is not fixed, which the resizing test below relies on.
  EXPECT_NE(window_->minimumSize(), window_->maximumSize());
  EXPECT_EQ(window_->size(), QSize(280, 116));
  EXPECT_EQ(window_->font(), form().font());
}

// A close box drawn by the window manager in spite of the flags does not
// take the window away from the running job; the job frees it.
TEST_F(WorkingDialogTest, CloseRequestLeavesTheWindowShown) {
  window_->show();
  // QWidget::close returns false when the window ignores the close event.
  EXPECT_FALSE(window_->close());
  EXPECT_TRUE(window_->isVisible());
}

TEST_F(WorkingDialogTest, ControlsStandWhereTheDefinitionPutsThem) {
  EXPECT_EQ(window_->Label1->pos(), QPoint(80, 80));
  EXPECT_EQ(window_->Label1->text(), "Label1");
  // Label1 is as large as its text needs, whereas Label3 keeps a set size of 65 x 13 whatever it
  // says.
  EXPECT_EQ(window_->Label1->size(), window_->Label1->sizeHint());
  EXPECT_EQ(window_->Label2->pos(), QPoint(8, 64));
  EXPECT_EQ(window_->Label2->text(), "Label2");
  EXPECT_EQ(window_->Label3->geometry(), QRect(8, 80, 65, 13));
  EXPECT_EQ(window_->Label3->text(), "Label3");
  EXPECT_EQ(window_->Animate1->geometry(), QRect(0, 0, 280, 60));
  EXPECT_EQ(window_->ProgressBar1->geometry(), QRect(0, 100, 280, 16));
  EXPECT_EQ(window_->ProgressBar1->minimum(), 0);
  EXPECT_EQ(window_->ProgressBar1->maximum(), 100);
  EXPECT_EQ(window_->ProgressBar1->value(), 0);
}

// The animation follows the width and keeps its height of 60. The bar also keeps its distance from
// the bottom: 116 - 16 = 100 at first, 200 - 16 = 184 after resizing. The label does not move.
TEST_F(WorkingDialogTest, AnimationAndBarKeepTheirEdgesWhenResized) {
  window_->show();
  window_->resize(400, 200);
  EXPECT_EQ(window_->Animate1->geometry(), QRect(0, 0, 400, 60));
  EXPECT_EQ(window_->ProgressBar1->geometry(), QRect(0, 184, 400, 16));
  EXPECT_EQ(window_->Label1->pos(), QPoint(80, 80));
}

TEST_F(WorkingDialogTest, AnimationPlaysFramesOneToTwentySixRepeatedly) {
  app::TAnimate& animation = *window_->Animate1;
  EXPECT_TRUE(animation.active());
  EXPECT_EQ(animation.startFrame(), 1);
  EXPECT_EQ(animation.stopFrame(), 26);
  EXPECT_EQ(animation.frame(), 1);
  // From frame 1, 25 steps reach frame 26, the last; one more wraps round to 1. No event loop runs
  // here, so the timer cannot add steps.
  for (int i = 0; i < 25; ++i) animation.Step();
  EXPECT_EQ(animation.frame(), 26);
  animation.Step();
  EXPECT_EQ(animation.frame(), 1);
}

TEST_F(WorkingDialogTest, AnimationRunsByItselfWhileShown) {
  window_->show();
  const int first = window_->Animate1->frame();
  // Four intervals leave room for a late timer, yet are far too few for the 26 steps that would
  // lead back to the same frame.
  QTest::qWait(4 * app::TAnimate::kFrameIntervalMs);
  EXPECT_NE(window_->Animate1->frame(), first);
}

TEST_F(WorkingDialogTest, StopGoesBackToTheFirstFrameAndStaysThere) {
  window_->show();
  app::TAnimate& animation = *window_->Animate1;
  // Moves on to frame 8 first, so that the return to frame 1 can be seen. The wait after Stop then
  // shows that the timer no longer moves it.
  for (int i = 0; i < 7; ++i) animation.Step();
  animation.Stop();
  EXPECT_FALSE(animation.active());
  EXPECT_EQ(animation.frame(), 1);
  QTest::qWait(3 * app::TAnimate::kFrameIntervalMs);
  EXPECT_EQ(animation.frame(), 1);
}

}  // namespace
}  // namespace app_test
