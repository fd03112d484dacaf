// TAnimate: the animation control of the progress window. The system's
// file-copy clip does not exist here, so it plays a drawing of its own: a
// page flying from one folder to another, frames 1 to 26, repeated without
// end while the control is active. Frames advance only while the control is
// visible.
#ifndef VASTOR_APP_COPY_ANIMATION_H_
#define VASTOR_APP_COPY_ANIMATION_H_

#include <QTimer>
#include <QWidget>

namespace app {

class TAnimate : public QWidget {
  Q_OBJECT
  Q_PROPERTY(bool active READ active WRITE setActive)
  Q_PROPERTY(int startFrame READ startFrame WRITE setStartFrame)
  Q_PROPERTY(int stopFrame READ stopFrame WRITE setStopFrame)

 public:
  static constexpr int kFrameCount = 26;
  static constexpr int kFrameIntervalMs = 66;

  explicit TAnimate(QWidget* parent = nullptr);

  bool active() const { return active_; }
  // Starts playing from startFrame, or stops where it stands.
  void setActive(bool active);
  int startFrame() const { return start_frame_; }
  void setStartFrame(int frame);
  int stopFrame() const { return stop_frame_; }
  void setStopFrame(int frame);
  // The frame shown, 1 to kFrameCount.
  int frame() const { return frame_; }

  // Shows the next frame (after stopFrame comes startFrame again).
  void Step();
  // Back to the first frame and inactive.
  void Stop();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void UpdateTimer();

  QTimer timer_;
  bool active_ = false;
  int start_frame_ = 1;
  int stop_frame_ = kFrameCount;
  int frame_ = 1;
};

}  // namespace app

#endif  // VASTOR_APP_COPY_ANIMATION_H_
