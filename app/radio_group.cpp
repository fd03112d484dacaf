#include "app/radio_group.h"

#include <QEvent>
#include <QFontMetrics>
#include <QRadioButton>

namespace app {
namespace {

// An item of the group: the whole of its cell takes the click, not only the
// indicator and the text.
class GroupButton : public QRadioButton {
 public:
  GroupButton(const QString& text, QWidget* parent) : QRadioButton(text, parent) {}

 protected:
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

}  // namespace

TRadioGroup::TRadioGroup(QWidget* parent) : QGroupBox(parent) {
  group_.setExclusive(true);
  connect(&group_, &QButtonGroup::idClicked, this, &TRadioGroup::ButtonClicked);
}

QStringList TRadioGroup::items() const {
  QStringList texts;
  for (const QRadioButton* button : buttons_) texts << button->text();
  return texts;
}

void TRadioGroup::setItems(const QStringList& items) {
  for (QRadioButton* button : buttons_) delete button;
  buttons_.clear();
  for (int i = 0; i < items.size(); ++i) {
    auto* button = new GroupButton(items[i], this);
    group_.addButton(button, i);
    buttons_.push_back(button);
    button->show();
  }
  setItemIndex(item_index_);
  ArrangeButtons();
}

void TRadioGroup::setItemIndex(int index) {
  item_index_ = index;
  if (QRadioButton* selected = button(index)) {
    selected->setChecked(true);
    return;
  }
  // No item of that index (yet): every button unchecked.
  group_.setExclusive(false);
  for (QRadioButton* each : buttons_) each->setChecked(false);
  group_.setExclusive(true);
}

void TRadioGroup::setColumns(int columns) {
  columns_ = columns < 1 ? 1 : columns;
  ArrangeButtons();
}

QRadioButton* TRadioGroup::button(int index) const {
  if (index < 0 || index >= static_cast<int>(buttons_.size())) return nullptr;
  return buttons_[static_cast<size_t>(index)];
}

void TRadioGroup::resizeEvent(QResizeEvent* event) {
  QGroupBox::resizeEvent(event);
  ArrangeButtons();
}

void TRadioGroup::changeEvent(QEvent* event) {
  QGroupBox::changeEvent(event);
  if (event->type() == QEvent::FontChange) ArrangeButtons();
}

// The framework's arrangement: the items fill the columns from the top, each
// column (width - 10) / columns wide from 8 pixels in; the height below the
// caption line is shared evenly, the remainder split above and below.
void TRadioGroup::ArrangeButtons() {
  if (buttons_.empty()) return;
  const int count = static_cast<int>(buttons_.size());
  const int text_height = fontMetrics().height();
  const int per_column = (count + columns_ - 1) / columns_;
  const int button_width = (width() - 10) / columns_;
  const int free_height = height() - text_height - 5;
  const int button_height = free_height / per_column;
  const int top_margin = text_height + 1 + (free_height % per_column) / 2;
  for (int i = 0; i < count; ++i) {
    buttons_[static_cast<size_t>(i)]->setGeometry((i / per_column) * button_width + 8,
                                                  (i % per_column) * button_height + top_margin,
                                                  button_width, button_height);
  }
}

void TRadioGroup::ButtonClicked(int index) {
  if (index == item_index_) return;
  item_index_ = index;
  emit itemClicked();
}

}  // namespace app
