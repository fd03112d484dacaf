/*
 * Draws the clip from the current frame number alone, so a change of frame only has to request a
 * repaint. A timer steps the frame from the start to the stop frame and round again. Activating,
 * stopping, showing and hiding the control all end in one check, which lets the timer run only
 * while the control is both active and visible.
 */
#include "app/copy_animation.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace app {
namespace {

constexpr int kClipWidth = 272;
constexpr int kClipHeight = 60;

void PaintFolder(QPainter& painter, QPointF origin) {
  const QColor outline(96, 72, 0);
  painter.setPen(QPen(outline, 1));
  painter.setBrush(QColor(232, 192, 64));
  QPainterPath back;
  back.moveTo(origin + QPointF(0, 6));
  back.lineTo(origin + QPointF(0, 0));
  back.lineTo(origin + QPointF(14, 0));
  back.lineTo(origin + QPointF(18, 6));
  back.lineTo(origin + QPointF(40, 6));
  back.lineTo(origin + QPointF(40, 32));
  back.lineTo(origin + QPointF(0, 32));
  back.closeSubpath();
  painter.drawPath(back);
  painter.setBrush(QColor(255, 224, 112));
  painter.drawRect(QRectF(origin + QPointF(0, 11), QSizeF(40, 21)));
}

void PaintPage(QPainter& painter, QPointF centre, double angle) {
  painter.save();
  painter.translate(centre);
  painter.rotate(angle);
  painter.setPen(QPen(Qt::black, 1));
  painter.setBrush(Qt::white);
  painter.drawRect(QRectF(-8, -10, 16, 20));
  painter.setPen(QPen(QColor(0, 0, 160), 1));
  for (int line = 0; line < 4; ++line) {
    painter.drawLine(QPointF(-5, -6 + 4 * line), QPointF(5, -6 + 4 * line));
  }
  painter.restore();
}

}  // namespace

TAnimate::TAnimate(QWidget* parent) : QWidget(parent) {
  timer_.setInterval(kFrameIntervalMs);
  connect(&timer_, &QTimer::timeout, this, &TAnimate::Step);
}

void TAnimate::setActive(bool active) {
  // Only the change from inactive to active rewinds; setting active again during play leaves the
  // frame alone.
  if (active && !active_) frame_ = start_frame_;
  active_ = active;
  UpdateTimer();
  update();
}

void TAnimate::setStartFrame(int frame) { start_frame_ = std::clamp(frame, 1, kFrameCount); }

void TAnimate::setStopFrame(int frame) { stop_frame_ = std::clamp(frame, 1, kFrameCount); }

void TAnimate::Step() {
  // Not a test for equality: a stop frame lowered during play may already lie behind the frame
  // shown.
  frame_ = frame_ >= stop_frame_ ? start_frame_ : frame_ + 1;
  update();
}

void TAnimate::Stop() {
  active_ = false;
  frame_ = 1;
  UpdateTimer();
  update();
}

void TAnimate::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  UpdateTimer();
}

void TAnimate::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  UpdateTimer();
}

void TAnimate::UpdateTimer() {
  if (active_ && isVisible()) {
    // Starting a running timer again would begin its interval anew and delay the next frame.
    if (!timer_.isActive()) timer_.start();
  } else {
    timer_.stop();
  }
}

// The clip is centred in the control: a folder at each end, the page rising
// out of the left one, flying over in an arc and dropping into the right one.
void TAnimate::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QPointF clip((width() - kClipWidth) / 2.0, (height() - kClipHeight) / 2.0);
  const QPointF left_folder = clip + QPointF(24, 24);
  // A folder is 40 wide, so 64 from the right edge leaves the same margin of 24 as on the left.
  const QPointF right_folder = clip + QPointF(kClipWidth - 64, 24);
  PaintFolder(painter, left_folder);
  PaintFolder(painter, right_folder);

  // t goes from 0 at frame 1 to 1 at frame 26. Frame 6 gives 0.2: a fifth of the way across,
  // lifted by about 13 and tilted by -15 degrees.
  const double t = (frame_ - 1) / double(kFrameCount - 1);
  const QPointF from = left_folder + QPointF(20, 12);
  const QPointF to = right_folder + QPointF(20, 12);
  const double lift = 22.0 * std::sin(t * M_PI);
  const QPointF centre(from.x() + (to.x() - from.x()) * t, from.y() - lift);
  PaintPage(painter, centre, 50.0 * t - 25.0);
}

}  // namespace app
