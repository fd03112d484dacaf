/*
 * Connects the two pages with the jobs and the archive component. A click goes through RunHandler
 * or StartJob, which guard the handler against exceptions; the job handlers read the page's
 * controls and pass plain values to the job. While a job runs, BackupFile1 calls back into the
 * form, which updates the progress window or passes a disk request to the job that is running. The
 * job in turn acts on the form through MainWindowControl, and closing the form emits the signal
 * that ends the program.
 */
#include "app/main_window.h"

#include <QCloseEvent>
#include <QDir>
#include <QFont>
#include <QKeyEvent>
#include <QScreen>

#include "app/backup_file1_settings.h"
#include "app/control_align.h"
#include "app/guarded_run.h"
#include "app/working_dialog.h"
#include "platform/code_page.h"
#include "ui_main_window.h"

// Resources of a static library are registered by hand, outside namespaces.
static void InitAppResources() { Q_INIT_RESOURCE(app); }

namespace app {

TForm1* Form1 = nullptr;

namespace {

// The form font is MS Sans Serif, 8 pt; where the machine lacks it, the
// closest sans that it has.
void UseClosestSansForFormFont() {
  // The initialiser of a function's static runs once, so further forms would not insert the
  // substitutes again.
  static const bool installed = [] {
    QFont::insertSubstitutions(
        "MS Sans Serif", {"Microsoft Sans Serif", "Tahoma", "Liberation Sans", "Arimo", "Arial",
                          "DejaVu Sans Condensed", "DejaVu Sans"});
    return true;
  }();
  (void)installed;
}

QString FromAnsi(const std::string& text) {
  return QString::fromStdString(platform::CodePage::Current().ToUtf8(text));
}

// The part of a path from its last backslash on ("\FILE.DB"); empty without one.
QString FromLastBackslash(const std::string& path) {
  const size_t slash = path.rfind('\\');
  return slash == std::string::npos ? QString() : FromAnsi(path.substr(slash));
}

}  // namespace

// Members are built in the order the header declares them. BackupFile1 comes before services_, so
// it takes the parameter; the locator, the diskette preparation and the jobs come later and refer
// to the form's own copies. Moving a declaration in the header could hand a job something not yet
// built.
TForm1::TForm1(const platform::Services& services, const platform::Settings& settings,
               QWidget* parent)
    : QWidget(parent),
      BackupFile1(nullptr, &services),
      services_(services),
      settings_(settings),
      ui_(std::make_unique<Ui::TForm1>()),
      progress_windows_(this),
      locator_(*services_.fs, settings_),
      diskettes_(*services_.fs, *services_.boxes,
                 WipeGuard(settings_, QDir::homePath().toStdString())),
      backup_job_({BackupFile1, *services_.fs, *services_.boxes, progress_windows_, *this},
                  locator_, diskettes_),
      restore_job_({BackupFile1, *services_.fs, *services_.boxes, progress_windows_, *this},
                   locator_) {
  // The resources and the font substitutes are registered before setupUi creates the controls.
  InitAppResources();
  UseClosestSansForFormFont();
  ui_->setupUi(this);
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                 Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  // Only after setupUi does size() hold the design size that is fixed here.
  setFixedSize(size());
  ApplyAlignment(this);
  ui_->DirectoryEdit1->SetDriveMap(&settings_, services_.fs, services_.boxes);
  ui_->DirectoryEdit2->SetDriveMap(&settings_, services_.fs, services_.boxes);
  LoadBackupFile1();

  connect(ui_->RadioGroup1, &TRadioGroup::itemClicked, this,
          [this] { RunHandler(&TForm1::RadioGroup1Click, ui_->RadioGroup1); });
  connect(ui_->RadioGroup2, &TRadioGroup::itemClicked, this,
          [this] { RunHandler(&TForm1::RadioGroup2Click, ui_->RadioGroup2); });
  connect(ui_->btZaloha, &QPushButton::clicked, this,
          [this] { StartJob(&TForm1::btZalohaClick, ui_->btZaloha); });
  connect(ui_->btRestore, &QPushButton::clicked, this,
          [this] { StartJob(&TForm1::btRestoreClick, ui_->btRestore); });
}

// Defined here, where Ui::TForm1 is a complete type: the unique_ptr cannot delete it from the
// header's forward declaration.
TForm1::~TForm1() = default;

void TForm1::LoadBackupFile1() {
  LoadBackupFile1Settings(BackupFile1);
  BackupFile1.SetOnProgress(platform::Bind(this, &TForm1::BackupFile1Progress));
  BackupFile1.SetOnNeedDisk(platform::Bind(this, &TForm1::BackupFile1NeedDisk));
  BackupFile1.SetOnRestoreFile(platform::Bind(this, &TForm1::BackupFile1RestoreFile));
}

// The result is dropped on purpose: after an error in a plain handler the window stays open,
// whereas StartJob closes it.
void TForm1::RunHandler(void (TForm1::*handler)(QObject*), QObject* sender) {
  RunGuarded(boxes(), [&] { (this->*handler)(sender); });
}

void TForm1::StartJob(void (TForm1::*job)(QObject*), QObject* sender) {
  RunJob(boxes(), progress_windows_, *this, [&] { (this->*job)(sender); });
}

void TForm1::RadioGroup1Click(QObject*) {
  // Item 1 is the typed directory and item 0 the diskette, so the edit is open only when its text
  // will be used.
  ui_->DirectoryEdit1->setEnabled(ui_->RadioGroup1->itemIndex() == 1);
}

void TForm1::RadioGroup2Click(QObject*) {
  ui_->DirectoryEdit2->setEnabled(ui_->RadioGroup2->itemIndex() == 1);
}

void TForm1::btZalohaClick(QObject*) {
  // The values are, in order, whether to write to diskette, the directory as UTF-8, and whether
  // the second item of rgTyp is chosen. The directory is passed even when the diskette is chosen.
  backup_job_.Run({ui_->RadioGroup1->itemIndex() == 0, ui_->DirectoryEdit1->text().toStdString(),
                   ui_->rgTyp->itemIndex() == 1});
}

void TForm1::FinishInterruptedRestore() {
  // A move that cannot be finished is told now and again by the restore,
  // which does not start then.
  RunGuarded(boxes(), [this] { (void)restore_job_.FinishInterruptedMoves(); });
}

void TForm1::btRestoreClick(QObject*) {
  restore_job_.Run({ui_->RadioGroup2->itemIndex() == 0, ui_->DirectoryEdit2->text().toStdString()});
}

void TForm1::BackupFile1Progress(platform::TObject*, const std::string& Filename,
                                 engine::TPercentage Percent, bool&) {
  dgWorking->ProgressBar1->setValue(Percent);
  // With 3 of 12 files done this reads "(3 zo 12)". The last parameter, Continue in the header, is
  // left untouched, so this handler never stops a job.
  dgWorking->Label3->setText(
      QString("(%1 zo %2)").arg(BackupFile1.FilesDone()).arg(BackupFile1.FileCount()));
  dgWorking->Label1->setText(FromLastBackslash(Filename));
}

void TForm1::BackupFile1NeedDisk(platform::TObject*, uint16_t DiskID, bool& Continue) {
  // Both jobs share one component and so one event; Restoring must therefore be set before a
  // restore can ask for a disk, and cleared before a backup does.
  Continue = Restoring ? restore_job_.NeedDisk(DiskID) : backup_job_.NeedDisk(DiskID);
}

void TForm1::BackupFile1RestoreFile(platform::TObject*, std::string& Filename, int32_t, bool&) {
  dgWorking->Label1->setText(FromLastBackslash(Filename));
}

void TForm1::DisableBackupStart() { ui_->btZaloha->setEnabled(false); }

void TForm1::Hide() { hide(); }

void TForm1::SetRestoring(bool restoring) { Restoring = restoring; }

// Qt sends a close event to a hidden widget too, so this ends the program even after a job has
// hidden the window.
void TForm1::Close() { close(); }

void TForm1::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  // A close event that was ignored leaves the window open, so the signal waits for acceptance.
  if (event->isAccepted()) emit closed();
}

// Enter presses the default button of the page shown (a focused push button
// presses itself).
void TForm1::keyPressEvent(QKeyEvent* event) {
  if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
    QWidget::keyPressEvent(event);
    return;
  }
  // The cast gives null both when nothing has the focus and when the focus is on another kind of
  // control, such as an edit; the page shown then decides.
  QPushButton* button = qobject_cast<QPushButton*>(focusWidget());
  if (button == nullptr) {
    button = ui_->PageControl1->currentWidget() == ui_->TabSheet1 ? ui_->btZaloha : ui_->btRestore;
  }
  // Once DisableBackupStart has run, Enter on the backup page does nothing.
  if (button->isEnabled() && button->isVisible()) button->click();
}

// Centred on the screen when first shown.
void TForm1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Show events come again when a hidden window reappears; without the flag it would jump back
  // from where the user had moved it.
  if (shown_) return;
  shown_ = true;
  // On a free area of 1920 by 1040 at the origin the centre is (959, 519); a 400 by 300 window has
  // its own at (199, 149), so it moves to (760, 370).
  move(screen()->availableGeometry().center() - rect().center());
}

}  // namespace app
