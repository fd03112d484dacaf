#include "app/directory_edit.h"

#include <QFileDialog>
#include <QStyle>
#include <QToolButton>

#include "app/drive_paths.h"
#include "platform/code_page.h"
#include "platform/services.h"

namespace app {
namespace {

constexpr char kDialogCaption[] = "Vyberte adresár";

QString HostDirectoryDialog(QWidget* parent, const QString& start_dir) {
  return QFileDialog::getExistingDirectory(parent, kDialogCaption, start_dir);
}

}  // namespace

TDirectoryEdit::TDirectoryEdit(QWidget* parent)
    : QLineEdit(parent), button_(new QToolButton(this)), browse_(HostDirectoryDialog) {
  button_->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
  button_->setCursor(Qt::ArrowCursor);
  button_->setFocusPolicy(Qt::NoFocus);
  connect(button_, &QToolButton::clicked, this, &TDirectoryEdit::Browse);
}

void TDirectoryEdit::SetDriveMap(const platform::Settings* settings,
                                 platform::MessageBoxes* boxes) {
  settings_ = settings;
  boxes_ = boxes;
}

void TDirectoryEdit::Browse() {
  const std::string start =
      settings_ != nullptr ? DriveToHostPath(*settings_, text().toStdString()) : "";
  const QString picked = browse_(this, QString::fromStdString(start));
  if (picked.isEmpty() || settings_ == nullptr) return;
  const std::string drive_path = platform::HostToDrivePath(*settings_, picked.toStdString());
  if (drive_path.empty()) {
    if (boxes_ != nullptr) {
      boxes_->ShowMessage("Adresár " + picked.toStdString() +
                          " neleží na žiadnej jednotke programu.");
    }
    return;
  }
  setText(QString::fromStdString(platform::CodePage::Current().ToUtf8(drive_path)));
}

// The button sits inside the field at its right end, as high as the field.
void TDirectoryEdit::resizeEvent(QResizeEvent* event) {
  QLineEdit::resizeEvent(event);
  const int side = height();
  button_->setGeometry(width() - side, 0, side, side);
  setTextMargins(0, 0, side, 0);
}

}  // namespace app
