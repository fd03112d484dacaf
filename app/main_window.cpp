#include "app/main_window.h"

#include <QCloseEvent>
#include <QDir>
#include <QFont>
#include <QKeyEvent>
#include <QScreen>

#include "app/application.h"
#include "app/control_align.h"
#include "app/working_dialog.h"
#include "platform/code_page.h"

// Resources of a static library are registered by hand, outside namespaces.
static void InitAppResources() { Q_INIT_RESOURCE(app); }

namespace app {

TForm1* Form1 = nullptr;

namespace {

// The form font is MS Sans Serif, 8 pt; where the machine lacks it, the
// closest sans that it has.
void UseClosestSansForFormFont() {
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

TForm1::TForm1(const platform::Services& services, const platform::Settings& settings,
               QWidget* parent)
    : QWidget(parent),
      BackupFile1(nullptr, &services),
      services_(services),
      settings_(settings),
      wipe_guard_(settings_, QDir::homePath().toStdString()) {
  InitAppResources();
  UseClosestSansForFormFont();
  setupUi(this);
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                 Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setFixedSize(size());
  ApplyAlignment(this);
  DirectoryEdit1->SetDriveMap(&settings_, services_.fs, services_.boxes);
  DirectoryEdit2->SetDriveMap(&settings_, services_.fs, services_.boxes);
  LoadBackupFile1();
  // A run-time value, not a saved one: chunks are compressed and inflated on
  // every core while this window's thread reads, writes and shows progress.
  BackupFile1.SetThreads(0);
  // Run-time handlers as well: the jobs tell the user what a run left out
  // and what the archive lacked.
  BackupFile1.SetOnBackupNotice(platform::Bind(this, &TForm1::BackupFile1BackupNotice));
  BackupFile1.SetOnRestoreNotice(platform::Bind(this, &TForm1::BackupFile1RestoreNotice));

  connect(RadioGroup1, &TRadioGroup::itemClicked, this,
          [this] { RunHandler(&TForm1::RadioGroup1Click, RadioGroup1); });
  connect(RadioGroup2, &TRadioGroup::itemClicked, this,
          [this] { RunHandler(&TForm1::RadioGroup2Click, RadioGroup2); });
  connect(btZaloha, &QPushButton::clicked, this,
          [this] { RunJob(&TForm1::btZalohaClick, btZaloha); });
  connect(btRestore, &QPushButton::clicked, this,
          [this] { RunJob(&TForm1::btRestoreClick, btRestore); });
}

TForm1::~TForm1() = default;

// The design-time settings of BackupFile1, in the order they are saved.
void TForm1::LoadBackupFile1() {
  BackupFile1.SetName("BackupFile1");
  BackupFile1.SetVersion("3.00");
  BackupFile1.SetBackupTitle("Vastor");
  BackupFile1.SetBackupMode(engine::bmAll);
  BackupFile1.SetCompressionLevel(engine::clMax);
  BackupFile1.SetRestoreMode(engine::rmAll);
  BackupFile1.SetMaxSize(0);
  BackupFile1.SetSetArchiveFlag(false);
  BackupFile1.SetOnProgress(platform::Bind(this, &TForm1::BackupFile1Progress));
  BackupFile1.SetOnNeedDisk(platform::Bind(this, &TForm1::BackupFile1NeedDisk));
  BackupFile1.SetOnRestoreFile(platform::Bind(this, &TForm1::BackupFile1RestoreFile));
  BackupFile1.SetRestoreFullPath(false);
  BackupFile1.SetSaveFileID(false);
}

void TForm1::RunHandler(void (TForm1::*handler)(QObject*), QObject* sender) {
  RunGuarded(boxes(), [&] { (this->*handler)(sender); });
}

void TForm1::RunJob(void (TForm1::*job)(QObject*), QObject* sender) {
  if (RunGuarded(boxes(), [&] { (this->*job)(sender); })) return;
  // The error has been shown. The job may have hidden this window and left
  // its progress window open: end the program as the job's last step would.
  FreeProgressWindow();
  close();
}

void TForm1::RadioGroup1Click(QObject*) {
  DirectoryEdit1->setEnabled(RadioGroup1->itemIndex() == 1);
}

void TForm1::RadioGroup2Click(QObject*) {
  DirectoryEdit2->setEnabled(RadioGroup2->itemIndex() == 1);
}

void TForm1::BackupFile1Progress(platform::TObject*, const std::string& Filename,
                                 engine::TPercentage Percent, bool&) {
  dgWorking->ProgressBar1->setValue(Percent);
  dgWorking->Label3->setText(
      QString("(%1 zo %2)").arg(BackupFile1.FilesDone()).arg(BackupFile1.FileCount()));
  dgWorking->Label1->setText(FromLastBackslash(Filename));
}

void TForm1::BackupFile1NeedDisk(platform::TObject*, uint16_t DiskID, bool& Continue) {
  if (!Restoring) {
    // The previous volume has just been closed: recorded before the user can
    // change the diskette, so that the diskette check knows it.
    written_volumes_.Record(fs(), WrittenVolumes::VolumeName(backup_archive_, DiskID - 1));
    backup_volume_ = DiskID;
  }
  const std::string message =
      "Vložte disketu č. " + std::to_string(DiskID) + " do mechaniky a stlačte tlačidlo \"OK\".";
  if (boxes().Show(message, "Ďalšia disketa", platform::BoxIcon::kNone,
                   platform::BoxButtons::kOkCancel) == platform::BoxResult::kCancel) {
    Continue = false;
  } else if (Restoring) {
    Continue = true;
  } else {
    Continue = EnsureEmptyDiskette();
  }
}

void TForm1::BackupFile1RestoreFile(platform::TObject*, std::string& Filename, int32_t, bool&) {
  dgWorking->Label1->setText(FromLastBackslash(Filename));
}

void TForm1::BackupFile1BackupNotice(platform::TObject*, const std::string& Filename,
                                     engine::TBackupNotice Notice, const std::string& Detail) {
  const platform::CodePage& ansi = platform::CodePage::Current();
  switch (Notice) {
    case engine::bnNothingSelected:
      return;
    case engine::bnUnspellableName: {
      // Filename stands '?' for what the code page lacks; the host's
      // spelling is the one the user knows.
      const size_t slash = Filename.rfind('\\');
      const std::string dir = slash == std::string::npos ? "" : Filename.substr(0, slash + 1);
      left_out_.push_back(ansi.ToUtf8(dir) + Detail +
                          " (meno obsahuje znaky, ktoré záloha nevie zapísať)");
      return;
    }
    case engine::bnNameClash:
      left_out_.push_back(ansi.ToUtf8(Filename) + " (líši sa od " + ansi.ToUtf8(Detail) +
                          " len veľkosťou písmen)");
      return;
    case engine::bnLinkedDirectory:
      left_out_.push_back(ansi.ToUtf8(Filename) + " (odkaz na adresár)");
      return;
  }
  left_out_.push_back(ansi.ToUtf8(Filename));
}

void TForm1::BackupFile1RestoreNotice(platform::TObject*, const std::string&, const std::string&,
                                      engine::TRestoreNotice Notice, const std::string&) {
  if (Notice == engine::rnCountsDiffer) counts_differ_ = true;
}

void TForm1::ShowProgressWindow(const char* label2) {
  dgWorking = new TdgWorking(this);
  dgWorking->Label2->setText(label2);
  dgWorking->show();
}

void TForm1::FreeProgressWindow() { delete dgWorking; }

void TForm1::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  if (event->isAccepted()) emit closed();
}

// Enter presses the default button of the page shown (a focused push button
// presses itself).
void TForm1::keyPressEvent(QKeyEvent* event) {
  if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
    QWidget::keyPressEvent(event);
    return;
  }
  QPushButton* button = qobject_cast<QPushButton*>(focusWidget());
  if (button == nullptr) button = PageControl1->currentWidget() == TabSheet1 ? btZaloha : btRestore;
  if (button->isEnabled() && button->isVisible()) button->click();
}

// Centred on the screen when first shown.
void TForm1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (shown_) return;
  shown_ = true;
  move(screen()->availableGeometry().center() - rect().center());
}

}  // namespace app
