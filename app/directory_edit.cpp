#include "app/directory_edit.h"

#include <QKeyEvent>
#include <QStyle>
#include <QToolButton>

#include "app/drive_folder_dialog.h"

namespace app {

TDirectoryEdit::TDirectoryEdit(QWidget* parent)
    : QLineEdit(parent), button_(new QToolButton(this)) {
  button_->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
  button_->setCursor(Qt::ArrowCursor);
  button_->setFocusPolicy(Qt::NoFocus);
  connect(button_, &QToolButton::clicked, this, &TDirectoryEdit::Browse);
  browse_ = [this](QWidget* owner, const QString& start_dir) {
    return BrowseDriveFolder(owner, *fs_, *settings_, *boxes_, start_dir);
  };
}

void TDirectoryEdit::SetDriveMap(const platform::Settings* settings, platform::FileSystem* fs,
                                 platform::MessageBoxes* boxes) {
  settings_ = settings;
  fs_ = fs;
  boxes_ = boxes;
}

void TDirectoryEdit::Browse() {
  // Without the drive map there is no drive to pick a folder on.
  if (settings_ == nullptr || fs_ == nullptr || boxes_ == nullptr) return;
  const QString picked = browse_(this, text());
  if (picked.isEmpty()) return;
  // An absolute drive path on a mapped drive: "X:" alone or "X:\...".
  const bool on_drive = picked.size() >= 2 && picked[1] == ':' &&
                        (picked.size() == 2 || picked[2] == '\\' || picked[2] == '/') &&
                        picked[0].unicode() < 128 &&
                        settings_->drives.count(picked[0].toUpper().toLatin1()) != 0;
  if (!on_drive) {
    boxes_->ShowMessage("Adresár " + picked.toStdString() +
                        " neleží na žiadnej jednotke programu.");
    return;
  }
  setText(picked);
}

// The button sits inside the field at its right end, as high as the field.
void TDirectoryEdit::resizeEvent(QResizeEvent* event) {
  QLineEdit::resizeEvent(event);
  const int side = height();
  button_->setGeometry(width() - side, 0, side, side);
  setTextMargins(0, 0, side, 0);
}

void TDirectoryEdit::keyPressEvent(QKeyEvent* event) {
  const bool alt_down = event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier) != 0;
  if ((event->key() == Qt::Key_F4 && event->modifiers() == Qt::NoModifier) || alt_down) {
    Browse();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

}  // namespace app
