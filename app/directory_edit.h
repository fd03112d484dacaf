// TDirectoryEdit: a text field for a directory with a browse button at its
// right end. The text is a drive path ("C:\Program Files\Vastor") and can be
// typed; the button opens the folder picker of the mapped drives on the
// folder that the text names, and shows the drive path picked there; F4 or
// Alt+Down in the field does the same, as in the system's own fields, since
// the button takes no focus. The field never takes a host path or a path on
// a drive that is not mapped.
#ifndef VASTOR_APP_DIRECTORY_EDIT_H_
#define VASTOR_APP_DIRECTORY_EDIT_H_

#include <QLineEdit>
#include <functional>

#include "platform/file_system.h"
#include "platform/message_boxes.h"
#include "platform/settings.h"

class QToolButton;

namespace app {

class TDirectoryEdit : public QLineEdit {
  Q_OBJECT

 public:
  // Asks for a directory starting at start_dir (a drive path, the field's
  // text); returns the drive path picked (UTF-8), or an empty text when the
  // user cancels.
  using BrowseFunction = std::function<QString(QWidget* parent, const QString& start_dir)>;

  explicit TDirectoryEdit(QWidget* parent = nullptr);

  // The drive map and file system for the picker and the boxes for its
  // messages; all must outlive the control.
  void SetDriveMap(const platform::Settings* settings, platform::FileSystem* fs,
                   platform::MessageBoxes* boxes);
  // Replaces the folder picker (tests).
  void SetBrowseFunction(BrowseFunction browse) { browse_ = std::move(browse); }

  QToolButton* BrowseButton() const { return button_; }
  // What the button does: the dialog, then the text.
  void Browse();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QToolButton* button_;
  BrowseFunction browse_;
  const platform::Settings* settings_ = nullptr;
  platform::FileSystem* fs_ = nullptr;
  platform::MessageBoxes* boxes_ = nullptr;
};

}  // namespace app

#endif  // VASTOR_APP_DIRECTORY_EDIT_H_
