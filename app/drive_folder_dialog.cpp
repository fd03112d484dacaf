/*
 * Runs a modal tree of drive folders and hands back the picked path as UTF-8 text. OK and the
 * new-folder button both go through PickableCurrent, which yields a usable index or shows the
 * model's refusal. Paths stay in the ANSI code page between model and file system and become UTF-8
 * for boxes and the result. A step that fails shows a box and returns, so the dialog stays open
 * until accept reaches QDialog::accept or the user cancels.
 */
#include "app/drive_folder_dialog.h"

#include <QHBoxLayout>
#include <QInputDialog>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "app/drive_folder_model.h"
#include "platform/code_page.h"
#include "platform/paths.h"

namespace app {
namespace {

// Cancelling gives nullopt, while OK on an empty field gives an empty text; NewFolder stays silent
// on the first and shows a box for the second.
std::optional<QString> AskForFolderName(QWidget* parent) {
  QInputDialog prompt(parent);
  prompt.setWindowTitle("Nový priečinok");
  prompt.setLabelText("Názov nového priečinka:");
  prompt.setOkButtonText("OK");
  prompt.setCancelButtonText("Zrušiť");
  if (prompt.exec() != QDialog::Accepted) return std::nullopt;
  return prompt.textValue();
}

std::string CodePageNumber() { return std::to_string(platform::CodePage::Current().Number()); }

}  // namespace

TDriveFolderDialog::TDriveFolderDialog(platform::FileSystem& fs, const platform::Settings& settings,
                                       platform::MessageBoxes& boxes, const QString& start,
                                       QWidget* parent)
    : QDialog(parent),
      fs_(fs),
      boxes_(boxes),
      model_(new TDriveFolderModel(fs, settings, this)),
      tree_(new QTreeView(this)),
      new_folder_(new QPushButton("Nový priečinok", this)),
      ok_(new QPushButton("OK", this)),
      cancel_(new QPushButton("Zrušiť", this)),
      prompt_(AskForFolderName) {
  setWindowTitle("Vyberte adresár");
  // A window takes no font from its owner by itself; the program's windows
  // share the form font.
  if (parent != nullptr) setFont(parent->window()->font());
  resize(320, 360);

  tree_->setModel(model_);
  tree_->setHeaderHidden(true);
  tree_->setSelectionMode(QAbstractItemView::SingleSelection);
  tree_->setUniformRowHeights(true);
  // Enter in the tree means OK, but a push button that has the focus takes the default over while
  // it keeps it.
  ok_->setDefault(true);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(new_folder_);
  buttons->addStretch();
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tree_);
  layout->addLayout(buttons);

  connect(ok_, &QPushButton::clicked, this, &TDriveFolderDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &TDriveFolderDialog::reject);
  connect(new_folder_, &QPushButton::clicked, this, &TDriveFolderDialog::NewFolder);
  // setModel creates the selection model, so this connection has to come after it.
  connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          &TDriveFolderDialog::UpdateButtons);

  // Three tries: the deepest existing folder of start, the root of C:, then the first root. With
  // no drive in the tree, index(0, 0) is invalid as well and Select leaves both buttons disabled.
  QModelIndex first;
  if (const std::optional<std::string> ansi =
          platform::CodePage::Current().FromUtf8(start.trimmed().toStdString())) {
    first = model_->Find(*ansi);
  }
  if (!first.isValid()) first = model_->Find("C:\\");
  if (!first.isValid()) first = model_->index(0, 0);
  Select(first);
}

// UpdateButtons is called directly because currentChanged is not emitted when the current index
// stays the same, as when an invalid index is set on a fresh tree.
void TDriveFolderDialog::Select(const QModelIndex& index) {
  for (QModelIndex up = index.parent(); up.isValid(); up = up.parent()) tree_->expand(up);
  tree_->setCurrentIndex(index);
  tree_->scrollTo(index);
  UpdateButtons();
}

// A node that the model refuses keeps the buttons enabled, since the click is what brings up the
// reason.
void TDriveFolderDialog::UpdateButtons() {
  const bool selected = tree_->currentIndex().isValid();
  ok_->setEnabled(selected);
  new_folder_->setEnabled(selected);
}

QModelIndex TDriveFolderDialog::PickableCurrent() {
  const QModelIndex index = tree_->currentIndex();
  if (!index.isValid()) return {};
  const std::string refusal = model_->Refusal(index);
  if (refusal.empty()) return index;
  boxes_.ShowMessage(refusal);
  return {};
}

void TDriveFolderDialog::accept() {
  const QModelIndex index = PickableCurrent();
  if (!index.isValid()) return;
  const std::string path = model_->DrivePath(index);
  const std::string shown = platform::CodePage::Current().ToUtf8(path);
  // The tree may be older than the disk: a folder removed since it was read is caught here, before
  // chosen_ is set.
  if (!fs_.DirectoryExists(path)) {
    boxes_.ShowMessage("Priečinok " + shown + " už neexistuje.");
    return;
  }
  chosen_ = QString::fromStdString(shown);
  QDialog::accept();
}

void TDriveFolderDialog::NewFolder() {
  const QModelIndex parent = PickableCurrent();
  if (!parent.isValid()) return;
  const std::optional<QString> answer = prompt_(this);
  if (!answer) return;
  const std::string name = answer->trimmed().toStdString();
  // The name is already trimmed, so one made of blanks counts as empty.
  if (name.empty()) {
    boxes_.ShowMessage("Zadajte názov nového priečinka.");
    return;
  }
  // The characters refused are all ASCII, so the UTF-8 text shows them.
  if (!platform::IsValidFileName(name)) {
    boxes_.ShowMessage("Názov priečinka „" + name +
                       "“ nie je platný. Názov nesmie obsahovať znaky \\ / : * ? \" < > |.");
    return;
  }
  const platform::CodePage& cp = platform::CodePage::Current();
  // FromUtf8 gives no value for a name the code page cannot hold, so CreateDir is not reached with
  // an altered spelling.
  const std::optional<std::string> ansi = cp.FromUtf8(name);
  if (!ansi) {
    boxes_.ShowMessage("Názov priečinka „" + name + "“ nemožno zapísať v kódovej stránke " +
                       CodePageNumber() + ". Zvoľte iný názov.");
    return;
  }
  const std::string path = platform::IncludeTrailingBackslash(model_->DrivePath(parent)) + *ansi;
  const platform::Status status = fs_.CreateDir(path);
  if (!status.ok()) {
    boxes_.ShowMessage("Priečinok " + cp.ToUtf8(path) +
                       " sa nepodarilo vytvoriť: " + cp.ToUtf8(status.message()));
    return;
  }
  // Reload frees the nodes below parent, so the new folder is looked up by its path afterwards. If
  // parent was not read yet, Reload does nothing and Find reads it.
  model_->Reload(parent);
  Select(model_->Find(path));
  // Enter now means OK for the new folder, not another new folder.
  tree_->setFocus();
}

// An empty result can only mean that nothing was picked, since a node's path holds at least a
// drive root.
QString BrowseDriveFolder(QWidget* parent, platform::FileSystem& fs,
                          const platform::Settings& settings, platform::MessageBoxes& boxes,
                          const QString& start) {
  TDriveFolderDialog dialog(fs, settings, boxes, start, parent);
  return dialog.exec() == QDialog::Accepted ? dialog.ChosenPath() : QString();
}

}  // namespace app
