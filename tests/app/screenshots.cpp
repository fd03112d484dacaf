// app_screenshots: writes PNGs of every kind of box and of the program's
// windows into the folder given (`make screenshots` gives build/screenshots),
// for people to look at. Not a test: it checks nothing.
//
// Boxes come from QtMessageBoxes as the program shows them; the offscreen
// platform draws no window frames, so a strip with the caption stands above
// each picture for the title bar.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <string>

#include "app/application.h"
#include "app/drive_folder_dialog.h"
#include "app/main_window.h"
#include "app/qt_message_boxes.h"
#include "app/working_dialog.h"
#include "engine/backup_file.h"
#include "platform/scripted_message_boxes.h"
#include "tests/app/form_controls.h"
#include "tests/support/test_drives.h"

namespace {

// Set once by main before the first picture; Save puts it in front of each file name.
QString folder;
// Counts pictures that could not be written and boxes that never appeared. A failure does not stop
// the run: the remaining pictures are still made, and main turns a count above zero into exit
// status 1.
int failures = 0;

// The widget with its caption above it, as the title bar would show it.
void Save(QWidget& widget, const QString& name) {
  const QImage content = widget.grab().toImage();
  constexpr int kBar = 20;
  // The picture is kBar rows taller than the widget: content of 280 x 116 gives an image of 280 x
  // 136. The fill colours all of it, and the content then covers everything from row 20 down,
  // leaving only the strip in the caption colour.
  QImage image(content.width(), content.height() + kBar, QImage::Format_RGB32);
  image.fill(QColor(0, 0, 128));
  QPainter painter(&image);
  painter.setPen(Qt::white);
  QFont font = widget.font();
  font.setBold(true);
  painter.setFont(font);
  painter.drawText(QRect(4, 0, image.width() - 8, kBar), Qt::AlignVCenter | Qt::AlignLeft,
                   widget.windowTitle());
  painter.drawImage(0, kBar, content);
  // Drawing has to be finished before the image is read for saving.
  painter.end();
  const QString path = folder + "/" + name;
  if (!image.save(path)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    ++failures;
    return;
  }
  std::printf("%s\n", qPrintable(path));
}

// Photographs the next box that shows up, then closes it as Escape would.
void SaveNextBox(const QString& name) {
  // A zero timer fires only once an event loop runs, here the loop of the modal box, so this must
  // be queued before the call that opens the box and blocks. The name is captured by value because
  // the lambda runs after SaveNextBox has returned.
  QTimer::singleShot(0, [name] {
    QWidget* box = QApplication::activeModalWidget();
    if (box == nullptr) {
      std::fprintf(stderr, "no box for %s\n", qPrintable(name));
      ++failures;
      return;
    }
    Save(*box, name);
    // Closing the box ends its modal loop; without it the call that opened the box would keep
    // waiting.
    box->close();
  });
}

void Box(const QString& name, const std::string& text, const std::string& caption,
         platform::BoxIcon icon, platform::BoxButtons buttons) {
  app::QtMessageBoxes boxes(app::kProgramName);
  SaveNextBox(name);
  boxes.Show(text, caption, icon, buttons);
}

void Boxes(test_support::TestDrives& drives) {
  Box("box_ok.png", "12 súborov je uložených na zálohovacích disketách.", app::kProgramName,
      platform::BoxIcon::kNone, platform::BoxButtons::kOk);
  Box("box_ok_cancel.png", "Vložte disketu č. 2 do mechaniky a stlačte tlačidlo \"OK\".",
      "Ďalšia disketa", platform::BoxIcon::kNone, platform::BoxButtons::kOkCancel);
  Box("box_yes_no.png", "Táto disketa nie je prázdna. Mám ju vymazať?", "Disketa nie je prázdna.",
      platform::BoxIcon::kNone, platform::BoxButtons::kYesNo);
  Box("box_counts_warning.png",
      "Diskety neobsahujú to, čo ohlasuje prvá disketa: podľa nej má záloha obsahovať "
      "(súborov: 12, bajtov: 2345678), na disketách sa však našlo (súborov: 9, bajtov: "
      "1440000). Diskety môžu pochádzať z rôznych záloh. Naozaj chcete nimi prepísať "
      "momentálne dáta v programe Vastor?",
      "Záloha nesúhlasí", platform::BoxIcon::kWarning, platform::BoxButtons::kYesNoDefaultNo);

  // The engine's own error box, from a backup into a folder that is not there.
  app::QtMessageBoxes qt_boxes(app::kProgramName);
  // A local copy, so that replacing the boxes touches this engine's services and the boxes of the
  // drives stay as they are for FolderPicker.
  platform::Services services = drives.services();
  services.boxes = &qt_boxes;
  // Gives the mask *.DB a file to match, so that the run gets as far as the missing target folder.
  drives.WriteFile("C:\\DATA\\ADRESY.DB", "adresy", 0x58210000);
  engine::TBackupFile engine(nullptr, &services);
  // Queued before Backup, because the box opens inside that call.
  SaveNextBox("box_error.png");
  engine.Backup({"C:\\DATA\\*.DB"}, "C:\\CHYBA\\Vastor.bck");
}

void MainWindow(test_support::TestDrives& drives) {
  // Declared before the form, which is handed a pointer to it through the services, so that it
  // outlives the form.
  app::QtEventLoop loop;
  platform::Services services = drives.services();
  services.loop = &loop;
  app::TForm1 form(services, drives.settings());
  const app_test::FormControls controls(form);
  // The global points at a local object, so it is cleared again before this function returns.
  app::Form1 = &form;
  app::dgWorking = new app::TdgWorking(&form);
  form.show();
  form.activateWindow();
  // An inactive window is reported but not counted as a failure; the pictures are taken all the
  // same.
  if (!QTest::qWaitForWindowActive(&form)) std::fprintf(stderr, "main window not active\n");
  // The page comes to the front before its button gets the focus, so that the button is visible by
  // then.
  controls.PageControl1->setCurrentWidget(controls.TabSheet1);
  controls.btZaloha->setFocus();
  Save(form, "main_window_backup_page.png");
  controls.PageControl1->setCurrentWidget(controls.TabSheet2);
  controls.btRestore->setFocus();
  Save(form, "main_window_restore_page.png");

  app::dgWorking = new app::TdgWorking(&form);
  app::dgWorking->Label2->setText("Prebieha zálohovanie Vašich údajov...");
  app::dgWorking->show();
  // Nine steps take the animation from frame 1 to frame 10. No events are processed in between, so
  // its timer adds none.
  for (int i = 0; i < 9; ++i) app::dgWorking->Animate1->Step();
  bool go_on = true;
  // Calls the progress handler directly, with no backup running, to put the window in the state of
  // a job under way. What the handler leaves in go_on is not used.
  form.BackupFile1Progress(&form.BackupFile1, "C:\\VASTOR\\DATA\\ADRESY.DB", 40, go_on);
  Save(*app::dgWorking, "progress_window.png");
  app::Form1 = nullptr;
}

void FolderPicker(test_support::TestDrives& drives) {
  drives.WriteFile("C:\\Program Files\\Vastor\\Data\\ADRESY.DB", "", 0x58210000);
  drives.WriteFile("C:\\Program Files\\Vastor\\Ciselniky\\PSC.DB", "", 0x58210000);
  app::TDriveFolderDialog dialog(drives.fs(), drives.settings(), drives.boxes(),
                                 "C:\\Program Files\\Vastor");
  dialog.show();
  // Lets the event loop run for a moment, so that pending layout and painting are done before the
  // picture.
  QTest::qWait(50);
  Save(dialog, "folder_picker.png");
}

}  // namespace

int main(int argc, char** argv) {
  // Has to come before the application object, since Qt chooses its platform while that is
  // constructed. A platform already set in the environment is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  app::VastorApplication application(argc, argv);
  app::SetUpTextsAndStyle();
  folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString("screenshots");
  // Makes missing parent folders too, and succeeds when the folder is already there.
  if (!QDir().mkpath(folder)) {
    std::fprintf(stderr, "cannot make %s\n", qPrintable(folder));
    return 1;
  }
  test_support::TestDrives drives;
  Boxes(drives);
  MainWindow(drives);
  FolderPicker(drives);
  return failures == 0 ? 0 : 1;
}
