// The backup job behind "Spustiť" on the backup page: the table files of
// alias "Data" and, when asked for, of "Ciselniky", each into an archive on
// diskettes in drive A: or in a directory; then the program ends.
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/working_dialog.h"
#include "platform/code_page.h"

namespace app {
namespace {

constexpr int32_t kDisketteSize = 1440000;

std::string ArchiveName(bool to_diskette, const QString& directory, const char* file) {
  if (to_diskette) return std::string("A:\\") + file;
  return platform::CodePage::Current().FromUtf8Lossy(directory.toStdString()) + "\\" + file;
}

}  // namespace

void TForm1::btZalohaClick(QObject*) {
  btZaloha->setEnabled(false);
  const bool to_diskette = RadioGroup1->itemIndex() == 0;
  std::string archive = ArchiveName(to_diskette, DirectoryEdit1->text(), "Vastor.bck");
  if (to_diskette) BackupFile1.SetMaxSize(kDisketteSize);
  // The diskette in A: is no concern of a backup into a directory.
  if (to_diskette) EnsureEmptyDiskette();
  hide();
  Restoring = false;
  ShowProgressWindow("Prebieha zálohovanie Vašich údajov...");
  BackupAlias("Data", archive);

  if (rgTyp->itemIndex() == 1) {
    archive = ArchiveName(to_diskette, DirectoryEdit1->text(), "VastorC.bck");
    if (to_diskette) EnsureEmptyDiskette();
    ShowProgressWindow("Prebieha zálohovanie číselníkov...");
    BackupAlias("Ciselniky", archive);
  }
  close();
}

void TForm1::BackupAlias(const std::string& alias, const std::string& archive) {
  const std::vector<std::string> file_list = CollectTableFiles(alias);
  backup_archive_ = archive;
  backup_volume_ = 1;
  const bool complete = BackupFile1.Backup(file_list, archive);
  written_volumes_.Record(fs(), WrittenVolumes::VolumeName(archive, backup_volume_));
  FreeProgressWindow();
  if (complete) {
    boxes().ShowMessage(std::to_string(BackupFile1.FilesDone()) +
                        " súborov je uložených na zálohovacích disketách.");
  } else {
    // Without its end marker the archive cannot be restored.
    boxes().Show("Zálohovanie sa nepodarilo dokončiť. Záloha nie je úplná.",
                 boxes().ApplicationTitle(), platform::BoxIcon::kError,
                 platform::BoxButtons::kOk);
  }
}

}  // namespace app
