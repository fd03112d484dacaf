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
constexpr size_t kLeftOutShown = 10;  // lines of left-out files in one box

std::string ArchiveName(bool to_diskette, const QString& directory, const char* file) {
  if (to_diskette) return std::string("A:\\") + file;
  return platform::CodePage::Current().FromUtf8Lossy(directory.toStdString()) + "\\" + file;
}

}  // namespace

void TForm1::btZalohaClick(QObject*) {
  const bool to_diskette = RadioGroup1->itemIndex() == 0;
  // An empty path would put the archive into the root of the current drive.
  if (!to_diskette && DirectoryEdit1->text().trimmed().isEmpty()) {
    boxes().ShowMessage("Zadajte adresár, do ktorého sa má záloha uložiť.");
    return;
  }
  btZaloha->setEnabled(false);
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
  left_out_.clear();
  const bool complete = BackupFile1.Backup(file_list, archive);
  written_volumes_.Record(fs(), WrittenVolumes::VolumeName(archive, backup_volume_));
  FreeProgressWindow();
  if (complete && BackupFile1.FilesLeftOut() == 0) {
    boxes().ShowMessage(std::to_string(BackupFile1.FilesDone()) +
                        " súborov je uložených na zálohovacích disketách.");
    return;
  }
  // A backup without some table, or without its end marker, cannot give
  // the data back whole: never reported as a count of stored files.
  std::string text;
  if (!complete) {
    text = "Zálohovanie sa nepodarilo dokončiť. Záloha nie je úplná.";
    if (!BackupFile1.ErrorFile().empty()) {
      text += "\n" + platform::CodePage::Current().ToUtf8(BackupFile1.ErrorFile());
      if (!BackupFile1.ErrorReason().empty()) text += ": " + BackupFile1.ErrorReason();
    }
  }
  if (BackupFile1.FilesLeftOut() > 0) {
    if (!text.empty()) text += "\n\n";
    text += "Záloha nie je úplná. Tieto súbory sa do nej nedostali (súborov: " +
            std::to_string(BackupFile1.FilesLeftOut()) + "):";
    for (size_t i = 0; i < left_out_.size() && i < kLeftOutShown; ++i) text += "\n" + left_out_[i];
    if (left_out_.size() > kLeftOutShown) {
      text += "\n... a ďalšie (" + std::to_string(left_out_.size() - kLeftOutShown) + ")";
    }
  }
  boxes().Show(text, boxes().ApplicationTitle(), platform::BoxIcon::kError,
               platform::BoxButtons::kOk);
}

}  // namespace app
