/*
 * Refits the label when its text is set or autoSize is switched on; switching it off keeps the
 * current size.
 */
#include "app/label.h"

namespace app {

TLabel::TLabel(QWidget* parent) : QLabel(parent) {}

void TLabel::setAutoSize(bool auto_size) {
  auto_size_ = auto_size;
  if (auto_size_) adjustSize();
}

void TLabel::setText(const QString& text) {
  QLabel::setText(text);
  if (auto_size_) adjustSize();
}

}  // namespace app
