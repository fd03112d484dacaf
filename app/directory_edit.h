// TDirectoryEdit: a text field for a directory with a browse button at its
// right end. The text is a drive path ("C:\Program Files\Vastor") and can be
// typed; the button opens a directory dialog on the host folder that the text
// names, and a folder picked there is shown as its drive path by the drive
// map.
#ifndef VASTOR_APP_DIRECTORY_EDIT_H_
#define VASTOR_APP_DIRECTORY_EDIT_H_

#include <QLineEdit>
#include <functional>

#include "platform/message_boxes.h"
#include "platform/settings.h"

class QToolButton;

namespace app {

class TDirectoryEdit : public QLineEdit {
  Q_OBJECT

 public:
  // Asks for a directory starting at start_dir (a host path); returns the
  // host path picked, or an empty text when the user cancels.
  using BrowseFunction =
      std::function<QString(QWidget* parent, const QString& start_dir)>;

  explicit TDirectoryEdit(QWidget* parent = nullptr);

  // The drive map for the dialog and the boxes for its message; both must
  // outlive the control.
  void SetDriveMap(const platform::Settings* settings, platform::MessageBoxes* boxes);
  // Replaces the host's directory dialog (tests).
  void SetBrowseFunction(BrowseFunction browse) { browse_ = std::move(browse); }

  QToolButton* BrowseButton() const { return button_; }
  // What the button does: the dialog, then the text.
  void Browse();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QToolButton* button_;
  BrowseFunction browse_;
  const platform::Settings* settings_ = nullptr;
  platform::MessageBoxes* boxes_ = nullptr;
};

}  // namespace app

#endif  // VASTOR_APP_DIRECTORY_EDIT_H_
