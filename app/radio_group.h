// TRadioGroup: a framed group of radio buttons built from a list of item
// texts, one of them selected (itemIndex, -1 for none). The buttons are
// arranged in columns over the client area as the framework arranges them,
// so that other controls can be placed beside a given item.
#ifndef VASTOR_APP_RADIO_GROUP_H_
#define VASTOR_APP_RADIO_GROUP_H_

#include <QButtonGroup>
#include <QGroupBox>
#include <QStringList>
#include <vector>

class QRadioButton;

namespace app {

class TRadioGroup : public QGroupBox {
  Q_OBJECT
  Q_PROPERTY(QStringList items READ items WRITE setItems)
  Q_PROPERTY(int itemIndex READ itemIndex WRITE setItemIndex)
  Q_PROPERTY(int columns READ columns WRITE setColumns)

 public:
  explicit TRadioGroup(QWidget* parent = nullptr);

  QStringList items() const;
  // Replaces the buttons; the selection keeps its index when it still exists.
  void setItems(const QStringList& items);
  int itemIndex() const { return item_index_; }
  // Selects an item without raising itemClicked.
  void setItemIndex(int index);
  int columns() const { return columns_; }
  void setColumns(int columns);

  // The button of an item; null when there is no such item.
  QRadioButton* button(int index) const;

 signals:
  // The user has selected another item (by mouse or keyboard).
  void itemClicked();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void ArrangeButtons();
  void ButtonClicked(int index);

  QButtonGroup group_;
  std::vector<QRadioButton*> buttons_;
  int item_index_ = -1;
  int columns_ = 1;
};

}  // namespace app

#endif  // VASTOR_APP_RADIO_GROUP_H_
