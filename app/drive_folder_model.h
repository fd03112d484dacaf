// The folders of the mapped drives as a tree: each drive letter of the
// settings is a root ("C:", "A:", ...), and below it the folders that a
// directory search of the file system finds, by their names. A folder's
// entries are read when the view first opens it.
//
// Every node is a drive path; a few cannot be picked: a drive whose host
// folder is missing, and a folder whose name the code page cannot spell (its
// drive path would hold '?' where the host has another character). Those are
// shown greyed and cannot be opened; Refusal says why.
#ifndef VASTOR_APP_DRIVE_FOLDER_MODEL_H_
#define VASTOR_APP_DRIVE_FOLDER_MODEL_H_

#include <QAbstractItemModel>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/settings.h"

namespace app {

class TDriveFolderModel : public QAbstractItemModel {
  Q_OBJECT

 public:
  // fs and settings must outlive the model.
  TDriveFolderModel(platform::FileSystem& fs, const platform::Settings& settings,
                    QObject* parent = nullptr);
  ~TDriveFolderModel() override;

  // The drive path (ANSI) of a node: "C:\" for a root, "C:\Zálohy\Týždeň" below.
  std::string DrivePath(const QModelIndex& index) const;
  // Why the node cannot be picked (UTF-8, a sentence for the user); empty
  // when it can.
  std::string Refusal(const QModelIndex& index) const;
  // The node of a drive path (ANSI), reading the folders on the way; when a
  // part does not exist, the deepest node that does. Invalid when the path
  // does not begin with a mapped drive letter and ":".
  QModelIndex Find(const std::string& drive_path);
  // Reads the entries of an opened node again (after a folder was made in it).
  void Reload(const QModelIndex& index);

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool hasChildren(const QModelIndex& parent = {}) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;

 private:
  struct Node;

  Node* NodeOf(const QModelIndex& index) const;
  QModelIndex IndexOf(const Node* node) const;
  bool CanOpen(const Node& node) const;

  platform::FileSystem& fs_;
  const platform::Settings& settings_;
  std::vector<std::unique_ptr<Node>> roots_;
};

}  // namespace app

#endif  // VASTOR_APP_DRIVE_FOLDER_MODEL_H_
