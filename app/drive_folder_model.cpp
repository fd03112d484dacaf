/*
 * Presents the mapped drives as a Qt item model whose folders are read one level at a time. Each
 * index carries a raw pointer to its Node, and a node's row is its position in the list that owns
 * it, so indexes and nodes convert without a search. A view asks hasChildren and canFetchMore,
 * then calls fetchMore, which scans one folder and inserts its children; Find does the same as it
 * walks down a path. A node's state decides whether it opens and what Refusal says.
 */
#include "app/drive_folder_model.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>

#include "platform/code_page.h"
#include "platform/paths.h"

namespace app {

// Held through unique_ptr so that its address stays the same while the owning vector grows or is
// moved; indexes and the children's parent pointers rely on that.
struct TDriveFolderModel::Node {
  // Only kFolder can be opened and picked. kMissingDrive is set on roots, kUnspellable on folders
  // below them.
  enum class State { kFolder, kMissingDrive, kUnspellable };

  Node* parent = nullptr;
  int row = 0;
  std::string path;  // drive path (ANSI)
  std::string name;  // the entry's ANSI name; "C:" for a root
  QString label;
  State state = State::kFolder;
  bool link = false;
  // Set even when the scan finds nothing, so an empty folder is not scanned again and loses its
  // expand mark.
  bool loaded = false;
  std::vector<std::unique_ptr<Node>> children;
};

TDriveFolderModel::TDriveFolderModel(platform::FileSystem& fs, const platform::Settings& settings,
                                     QObject* parent)
    : QAbstractItemModel(parent), fs_(fs), settings_(settings) {
  // The clerk's two drives first, as the settings name them; then the rest
  // in letter order.
  std::vector<char> letters;
  // With A, C, D and an unchosen Z in the map, the roots come out as C, A, D.
  for (char letter : {'C', 'A'}) {
    if (settings_.drives.count(letter) != 0) letters.push_back(letter);
  }
  for (const auto& [letter, folder] : settings_.drives) {
    // Z: stands for the host's root unless the settings map it: then every
    // folder of the host would be one click away.
    if (letter == 'Z' && !settings_.chosen_drives.contains('Z')) continue;
    if (letter != 'C' && letter != 'A') letters.push_back(letter);
  }
  for (char letter : letters) {
    auto root = std::make_unique<Node>();
    root->row = static_cast<int>(roots_.size());
    root->name = std::string{letter, ':'};
    root->path = root->name + "\\";
    root->label = QString::fromStdString(root->name);
    // A drive whose folder is missing stays in the tree, so that the user can select it and read
    // why it is refused.
    if (!fs_.DirectoryExists(root->path)) root->state = Node::State::kMissingDrive;
    roots_.push_back(std::move(root));
  }
}

// Defined here because destroying the unique_ptr members needs the complete Node, which the header
// only declares.
TDriveFolderModel::~TDriveFolderModel() = default;

// An invalid index holds a null pointer, so the result is null for it; Reload depends on this.
TDriveFolderModel::Node* TDriveFolderModel::NodeOf(const QModelIndex& index) const {
  return static_cast<Node*>(index.internalPointer());
}

// A null node, the parent of a root, becomes the invalid index, which is how Qt names the top of a
// model.
QModelIndex TDriveFolderModel::IndexOf(const Node* node) const {
  return node == nullptr ? QModelIndex() : createIndex(node->row, 0, const_cast<Node*>(node));
}

bool TDriveFolderModel::CanOpen(const Node& node) const {
  return node.state == Node::State::kFolder;
}

std::string TDriveFolderModel::DrivePath(const QModelIndex& index) const {
  return index.isValid() ? NodeOf(index)->path : std::string();
}

std::string TDriveFolderModel::Refusal(const QModelIndex& index) const {
  if (!index.isValid()) return "";
  const Node& node = *NodeOf(index);
  switch (node.state) {
    case Node::State::kFolder:
      return "";
    case Node::State::kMissingDrive:
      // The root's letter was taken from settings_.drives, so at finds it as long as the map keeps
      // that drive.
      return "Jednotka " + node.name + " nie je dostupná: jej priečinok " +
             settings_.drives.at(node.name[0]) + " neexistuje.";
    case Node::State::kUnspellable:
      return "Názov priečinka „" + node.label.toStdString() +
             "“ nemožno zapísať v kódovej stránke " +
             std::to_string(platform::CodePage::Current().Number()) +
             ", preto ho nemožno vybrať. Vyberte iný priečinok.";
  }
  return "";
}

QModelIndex TDriveFolderModel::Find(const std::string& drive_path) {
  if (drive_path.size() < 2 || drive_path[1] != ':') return {};
  const char letter = platform::AsciiUpperCase(drive_path.substr(0, 1))[0];
  Node* node = nullptr;
  for (const auto& root : roots_) {
    if (root->name[0] == letter) node = root.get();
  }
  if (node == nullptr) return {};
  const platform::CodePage& cp = platform::CodePage::Current();
  size_t begin = 2;
  // For C:\Data\Old the parts are an empty one, Data and Old. Empty parts, also from doubled or
  // trailing separators, are skipped, so C: alone gives the root. The last part sets begin one
  // past the size, which ends the loop.
  while (begin <= drive_path.size()) {
    size_t end = drive_path.find_first_of("\\/", begin);
    if (end == std::string::npos) end = drive_path.size();
    const std::string part = drive_path.substr(begin, end - begin);
    begin = end + 1;
    if (part.empty()) continue;
    // A node that cannot be opened is not read and has no children, so the walk ends on it.
    if (canFetchMore(IndexOf(node))) fetchMore(IndexOf(node));
    Node* match = nullptr;
    for (const auto& child : node->children) {
      // An exact name replaces an earlier SameText match, and SameText counts only while there is
      // no match. Of two folders that SameText takes for equal, each is still found by its own
      // spelling.
      if (child->name == part) match = child.get();
      if (match == nullptr && cp.SameText(child->name, part)) match = child.get();
    }
    if (match == nullptr) break;
    node = match;
  }
  return IndexOf(node);
}

// Indexes below this node point to freed nodes afterwards and must be fetched anew; the node's own
// index stays valid.
void TDriveFolderModel::Reload(const QModelIndex& index) {
  Node* node = NodeOf(index);
  if (node == nullptr || !node->loaded) return;
  // Without children the last row would be -1, which is no valid range to announce.
  if (!node->children.empty()) {
    beginRemoveRows(index, 0, static_cast<int>(node->children.size()) - 1);
    node->children.clear();
    endRemoveRows();
  }
  // fetchMore returns at once for a loaded node, so the flag has to be cleared first.
  node->loaded = false;
  fetchMore(index);
}

QModelIndex TDriveFolderModel::index(int row, int column, const QModelIndex& parent) const {
  if (column != 0 || row < 0) return {};
  const auto& list = parent.isValid() ? NodeOf(parent)->children : roots_;
  if (row >= static_cast<int>(list.size())) return {};
  return IndexOf(list[static_cast<size_t>(row)].get());
}

QModelIndex TDriveFolderModel::parent(const QModelIndex& child) const {
  return child.isValid() ? IndexOf(NodeOf(child)->parent) : QModelIndex();
}

// Counts only the children read so far: 0 for an unread folder, although hasChildren says true for
// it.
int TDriveFolderModel::rowCount(const QModelIndex& parent) const {
  if (parent.column() > 0) return 0;
  return static_cast<int>(parent.isValid() ? NodeOf(parent)->children.size() : roots_.size());
}

int TDriveFolderModel::columnCount(const QModelIndex&) const { return 1; }

QVariant TDriveFolderModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const Node& node = *NodeOf(index);
  switch (role) {
    case Qt::DisplayRole:
      return node.label;
    case Qt::DecorationRole: {
      QStyle::StandardPixmap icon = QStyle::SP_DirIcon;
      if (node.parent == nullptr) {
        icon = node.name[0] == 'A' || node.name[0] == 'B' ? QStyle::SP_DriveFDIcon
                                                          : QStyle::SP_DriveHDIcon;
      } else if (node.link) {
        icon = QStyle::SP_DirLinkIcon;
      }
      return QApplication::style()->standardIcon(icon);
    }
    case Qt::ForegroundRole:
      // An empty value leaves the text colour to the view.
      if (node.state == Node::State::kFolder) return {};
      return QApplication::palette().brush(QPalette::Disabled, QPalette::Text);
    case Qt::ToolTipRole:
      if (node.state != Node::State::kFolder) return QString::fromStdString(Refusal(index));
      if (node.parent == nullptr) return QString::fromStdString(settings_.drives.at(node.name[0]));
      return {};
    default:
      return {};
  }
}

// A node that cannot be picked stays selectable, so that choosing it can
// say why.
Qt::ItemFlags TDriveFolderModel::flags(const QModelIndex& index) const {
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

// An unread folder is assumed to have children, which gives it an expand mark without a scan; once
// read, the real list decides.
bool TDriveFolderModel::hasChildren(const QModelIndex& parent) const {
  if (!parent.isValid()) return !roots_.empty();
  const Node& node = *NodeOf(parent);
  if (!CanOpen(node)) return false;
  return !node.loaded || !node.children.empty();
}

// The roots are complete from the constructor on, so there is nothing to fetch at the top.
bool TDriveFolderModel::canFetchMore(const QModelIndex& parent) const {
  if (!parent.isValid()) return false;
  const Node& node = *NodeOf(parent);
  return CanOpen(node) && !node.loaded;
}

void TDriveFolderModel::fetchMore(const QModelIndex& parent) {
  if (!canFetchMore(parent)) return;
  Node& node = *NodeOf(parent);
  // Set before rows are announced, so a view that asks again during the insertion does not start a
  // second read.
  node.loaded = true;
  const platform::CodePage& cp = platform::CodePage::Current();
  std::vector<std::unique_ptr<Node>> children;
  // Hidden and system folders stay out, as the mask leaves them out.
  for (const platform::SearchRec& entry : fs_.FindFiles(
           platform::IncludeTrailingBackslash(node.path) + "*.*", platform::kFaDirectory)) {
    if ((entry.Attr & platform::kFaDirectory) == 0) continue;
    auto child = std::make_unique<Node>();
    child->parent = &node;
    child->row = static_cast<int>(children.size());
    child->name = entry.Name;
    child->path = platform::IncludeTrailingBackslash(node.path) + entry.Name;
    child->link = (entry.Attr & platform::kFaSymLink) != 0;
    // A '?' marks a character the code page lacks. The label then comes from HostName, if there is
    // one, so that the user sees the real name.
    if (entry.Name.find('?') != std::string::npos) {
      child->state = Node::State::kUnspellable;
      child->label =
          QString::fromStdString(entry.HostName.empty() ? cp.ToUtf8(entry.Name) : entry.HostName);
    } else {
      child->label = QString::fromStdString(cp.ToUtf8(entry.Name));
    }
    children.push_back(std::move(child));
  }
  if (children.empty()) {
    // The expand mark goes: the node turned out to hold no folders.
    emit dataChanged(parent, parent);
    return;
  }
  // The children are collected aside and moved in between the two calls, because views must not
  // see the row count change unannounced. The rows start at 0 as the list is empty before a read.
  beginInsertRows(parent, 0, static_cast<int>(children.size()) - 1);
  node.children = std::move(children);
  endInsertRows();
}

}  // namespace app
