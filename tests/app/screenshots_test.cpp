// Renders both windows, and both pages of the main window, to PNG files in
// the build folder's screenshots/, for people to look at.
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QProgressBar>

#include "tests/app/app_fixture.h"

namespace app_test {
namespace {

using ScreenshotsTest = AppTest;

void Save(QWidget& widget, const char* name) {
  QDir().mkpath(VASTOR_SCREENSHOT_DIR);
  const QString path = QString(VASTOR_SCREENSHOT_DIR) + "/" + name;
  const QImage image = widget.grab().toImage();
  ASSERT_TRUE(image.save(path)) << path.toStdString();
  // Something was drawn: not a single colour.
  const QRgb first = image.pixel(0, 0);
  bool varied = false;
  for (int y = 0; y < image.height() && !varied; y += 3) {
    for (int x = 0; x < image.width() && !varied; x += 3) varied = image.pixel(x, y) != first;
  }
  EXPECT_TRUE(varied) << name;
}

TEST_F(ScreenshotsTest, MainWindowPages) {
  form().PageControl1->setCurrentWidget(form().TabSheet1);
  Save(form(), "main_window_backup_page.png");
  form().PageControl1->setCurrentWidget(form().TabSheet2);
  Save(form(), "main_window_restore_page.png");
}

TEST_F(ScreenshotsTest, ProgressWindowDuringABackup) {
  app::dgWorking = new app::TdgWorking(&form());
  app::dgWorking->Label2->setText("Prebieha zálohovanie Vašich údajov...");
  app::dgWorking->show();
  for (int i = 0; i < 9; ++i) app::dgWorking->Animate1->Step();
  bool go_on = true;
  form().BackupFile1Progress(&form().BackupFile1, "C:\\VASTOR\\DATA\\ADRESY.DB", 40, go_on);
  Save(*app::dgWorking, "progress_window.png");
}

TEST_F(ScreenshotsTest, AnimationFrames) {
  app::TAnimate animation;
  animation.resize(280, 60);
  QImage frames(280, 60 * 6, QImage::Format_ARGB32);
  frames.fill(Qt::white);
  QPainter on_frames(&frames);
  for (int row = 0; row < 6; ++row) {
    on_frames.drawImage(0, 60 * row, animation.grab().toImage());
    for (int step = 0; step < 5; ++step) animation.Step();
  }
  on_frames.end();
  ASSERT_TRUE(frames.save(QString(VASTOR_SCREENSHOT_DIR) + "/animation_frames.png"));
  // Frames 1 and 6 differ: the page has moved.
  EXPECT_NE(frames.copy(0, 0, 280, 60), frames.copy(0, 60, 280, 60));
}

}  // namespace
}  // namespace app_test
