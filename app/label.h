// TLabel: a text label that, like the framework's labels, can size itself
// to its text (autoSize, on by default) or keep the size it was given.
#ifndef VASTOR_APP_LABEL_H_
#define VASTOR_APP_LABEL_H_

#include <QLabel>

namespace app {

class TLabel : public QLabel {
  Q_OBJECT
  Q_PROPERTY(bool autoSize READ autoSize WRITE setAutoSize)

 public:
  explicit TLabel(QWidget* parent = nullptr);

  bool autoSize() const { return auto_size_; }
  void setAutoSize(bool auto_size);
  // Sets the text and, with autoSize, fits the label to it. It hides
  // QLabel::setText: set a TLabel's text through a TLabel pointer.
  void setText(const QString& text);

 private:
  bool auto_size_ = true;
};

}  // namespace app

#endif  // VASTOR_APP_LABEL_H_
