// The folder picker of the directory fields: the mapped drives and their
// folders as a tree (TDriveFolderModel), OK and Zrušiť, and a button that
// makes a new folder in the one selected. It works on drive paths only, so a
// folder outside every mapped drive cannot be reached; a folder the model
// refuses is told why when chosen and the dialog stays open.
#ifndef VASTOR_APP_DRIVE_FOLDER_DIALOG_H_
#define VASTOR_APP_DRIVE_FOLDER_DIALOG_H_

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>

#include "platform/file_system.h"
#include "platform/message_boxes.h"
#include "platform/settings.h"

class QPushButton;
class QTreeView;

namespace app {

class TDriveFolderModel;

class TDriveFolderDialog : public QDialog {
  Q_OBJECT

 public:
  // Asks for the name of a new folder (UTF-8); nullopt when the user cancels.
  using NamePrompt = std::function<std::optional<QString>(QWidget* parent)>;

  // Opens on start (a drive path, UTF-8, as a directory field shows it): the
  // deepest existing folder of it is selected and its parents expanded; the
  // root of C: when it names no mapped drive. fs, settings and boxes must
  // outlive the dialog.
  TDriveFolderDialog(platform::FileSystem& fs, const platform::Settings& settings,
                     platform::MessageBoxes& boxes, const QString& start,
                     QWidget* parent = nullptr);

  QTreeView* Tree() const { return tree_; }
  TDriveFolderModel* Model() const { return model_; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }
  QPushButton* NewFolderButton() const { return new_folder_; }
  // Replaces the name prompt (tests).
  void SetNamePrompt(NamePrompt prompt) { prompt_ = std::move(prompt); }

  // Selects a node and shows it, its parents expanded.
  void Select(const QModelIndex& index);
  // The folder chosen (drive path, UTF-8) once the dialog was accepted.
  QString ChosenPath() const { return chosen_; }

  // OK: takes the selected folder, or says why it cannot be picked.
  void accept() override;
  // Nový priečinok: asks for a name and makes the folder in the selected one.
  void NewFolder();

 private:
  void UpdateButtons();
  // The current folder when it can be picked; an invalid index when there
  // is none or it cannot, after telling why.
  QModelIndex PickableCurrent();

  platform::FileSystem& fs_;
  platform::MessageBoxes& boxes_;
  TDriveFolderModel* model_;
  QTreeView* tree_;
  QPushButton* new_folder_;
  QPushButton* ok_;
  QPushButton* cancel_;
  NamePrompt prompt_;
  QString chosen_;
};

// Shows the dialog modally on start (a drive path, UTF-8); the drive path
// (UTF-8) of the folder chosen, or an empty text when the user cancels.
QString BrowseDriveFolder(QWidget* parent, platform::FileSystem& fs,
                          const platform::Settings& settings, platform::MessageBoxes& boxes,
                          const QString& start);

}  // namespace app

#endif  // VASTOR_APP_DRIVE_FOLDER_DIALOG_H_
