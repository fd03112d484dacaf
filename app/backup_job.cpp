#include "app/backup_job.h"

#include "app/host_reasons.h"
#include "app/job_inputs.h"
#include "app/written_volumes.h"
#include "platform/code_page.h"
#include "platform/errors.h"

namespace app {
namespace {

constexpr int32_t kDisketteSize = 1440000;
constexpr size_t kLeftOutShown = 10;  // lines of left-out files in one box
constexpr char kIncomplete[] = "Zálohovanie sa nepodarilo dokončiť. Záloha nie je úplná.";

// The first names of a list, one per line, and how many more there are: a
// box stays on the screen however many files a run names.
std::string NameList(const std::vector<std::string>& names) {
  std::string text;
  for (size_t i = 0; i < names.size() && i < kLeftOutShown; ++i) text += "\n" + names[i];
  if (names.size() > kLeftOutShown) {
    text += "\n... a ďalšie (" + std::to_string(names.size() - kLeftOutShown) + ")";
  }
  return text;
}

}  // namespace

void BackupJob::Run(const BackupChoice& choice) {
  // An empty path would put the archive into the root of the current drive.
  if (!choice.to_diskette && IsBlank(choice.directory)) {
    boxes().ShowMessage("Zadajte adresár, do ktorého sa má záloha uložiť.");
    return;
  }
  window().DisableBackupStart();
  std::string archive = ArchiveName(choice.to_diskette, choice.directory, "Vastor.bck");
  if (choice.to_diskette) context_.BackupFile1.SetMaxSize(kDisketteSize);
  // The diskette in A: is no concern of a backup into a directory.
  if (choice.to_diskette && !DisketteReady()) {
    ShowIncomplete(wipe_failure_);
    window().Close();
    return;
  }
  window().Hide();
  window().SetRestoring(false);
  progress().Open("Prebieha zálohovanie Vašich údajov...");
  BackupAlias("Data", archive);

  if (choice.with_code_lists) {
    archive = ArchiveName(choice.to_diskette, choice.directory, "VastorC.bck");
    if (choice.to_diskette && !DisketteReady()) {
      ShowIncomplete(wipe_failure_);
      window().Close();
      return;
    }
    progress().Open("Prebieha zálohovanie číselníkov...");
    BackupAlias("Ciselniky", archive);
  }
  window().Close();
}

bool BackupJob::NeedDisk(uint16_t DiskID) {
  // The previous volume has just been closed: recorded before the user can
  // change the diskette, so that the diskette check knows it.
  diskettes_.VolumeWritten(WrittenVolumes::VolumeName(archive_, DiskID - 1));
  volume_ = DiskID;
  return AskForDiskette(boxes(), DiskID) && DisketteReady();
}

bool BackupJob::DisketteReady() {
  wipe_failure_.clear();
  try {
    return diskettes_.EnsureEmptyDiskette();
  } catch (const platform::Exception& error) {
    wipe_failure_ = "Disketu sa nepodarilo vymazať: " +
                    SlovakReason(error.Kind(), FailedOn::kDiskette,
                                 platform::CodePage::Current().ToUtf8(error.what())) +
                    ".";
    return false;
  }
}

void BackupJob::ShowIncomplete(const std::string& why) {
  boxes().Show(std::string(kIncomplete) + "\n" + why, boxes().ApplicationTitle(),
               platform::BoxIcon::kError, platform::BoxButtons::kOk);
}

void BackupJob::BackupAlias(const std::string& alias, const std::string& archive) {
  engine::TBackupFile& BackupFile1 = context_.BackupFile1;
  // A folder that is missing (a disk not mounted, the data moved) is no
  // data set without tables: never reported as a count of nought.
  const std::string dir = locator_.GetAliasPath(alias);
  if (!fs().DirectoryExists(dir)) {
    progress().Free();
    ShowIncomplete("Priečinok databázy " + alias + " (" +
                   platform::CodePage::Current().ToUtf8(dir) + ") neexistuje.");
    return;
  }
  const std::vector<std::string> file_list = locator_.CollectTableFiles(alias);
  archive_ = archive;
  volume_ = 1;
  wipe_failure_.clear();
  left_out_.clear();
  troubled_.clear();
  BackupFile1.SetOnBackupNotice(platform::Bind(this, &BackupJob::BackupFile1BackupNotice));
  const bool complete = BackupFile1.Backup(file_list, archive);
  diskettes_.VolumeWritten(WrittenVolumes::VolumeName(archive, volume_));
  progress().Free();
  if (complete && BackupFile1.FilesLeftOut() == 0 && troubled_.empty()) {
    boxes().ShowMessage(std::to_string(BackupFile1.FilesDone()) +
                        " súborov je uložených na zálohovacích disketách.");
    return;
  }
  // A backup without some table, or without its end marker, cannot give
  // the data back whole: never reported as a count of stored files.
  std::string text;
  if (!complete) {
    text = kIncomplete;
    if (!wipe_failure_.empty()) {
      text += "\n" + wipe_failure_;
    } else if (!BackupFile1.ErrorFile().empty()) {
      const std::string& file = BackupFile1.ErrorFile();
      text += "\n" + platform::CodePage::Current().ToUtf8(file);
      if (!BackupFile1.ErrorReason().empty()) {
        const FailedOn on = BackupFile1.Error() == engine::BackupError::kCannotReadFile
                                ? FailedOn::kTable
                            : OnDiskette(file) ? FailedOn::kDiskette
                                               : FailedOn::kDisk;
        text += ": " + SlovakReason(BackupFile1.ErrorKind(), on, BackupFile1.ErrorReason());
      }
    }
  }
  if (BackupFile1.FilesLeftOut() > 0) {
    if (!text.empty()) text += "\n\n";
    text += "Záloha nie je úplná. Tieto súbory sa do nej nedostali (súborov: " +
            std::to_string(BackupFile1.FilesLeftOut()) + "):" + NameList(left_out_);
  }
  if (!troubled_.empty()) {
    if (!text.empty()) text += "\n\n";
    text += "Tieto súbory sú v zálohe, no hlási sa pri nich problém (súborov: " +
            std::to_string(troubled_.size()) + "):" + NameList(troubled_);
  }
  boxes().Show(text, boxes().ApplicationTitle(), platform::BoxIcon::kError,
               platform::BoxButtons::kOk);
}

void BackupJob::BackupFile1BackupNotice(platform::TObject*, const std::string& Filename,
                                        engine::TBackupNotice Notice, const std::string& Detail) {
  const platform::CodePage& ansi = platform::CodePage::Current();
  switch (Notice) {
    case engine::bnNothingSelected:
      return;
    case engine::bnUnspellableName: {
      // Filename stands '?' for what the code page lacks; the host's
      // spelling is the one the user knows.
      const size_t slash = Filename.rfind('\\');
      const std::string dir = slash == std::string::npos ? "" : Filename.substr(0, slash + 1);
      left_out_.push_back(ansi.ToUtf8(dir) + Detail +
                          " (meno obsahuje znaky, ktoré záloha nevie zapísať)");
      return;
    }
    case engine::bnNameClash:
      left_out_.push_back(ansi.ToUtf8(Filename) + " (líši sa od " + ansi.ToUtf8(Detail) +
                          " len veľkosťou písmen)");
      return;
    case engine::bnLinkedDirectory:
      left_out_.push_back(ansi.ToUtf8(Filename) + " (odkaz na adresár)");
      return;
    case engine::bnLinkLeadsNowhere:
      left_out_.push_back(ansi.ToUtf8(Filename) + " (odkaz, ktorý nikam nevedie)");
      return;
    case engine::bnNotAFile:
      left_out_.push_back(ansi.ToUtf8(Filename) + " (nie je súbor ani adresár)");
      return;
    case engine::bnChangedWhileRead:
      troubled_.push_back(
          ansi.ToUtf8(Filename) +
          " (zmenil sa počas čítania, uložená kópia môže miešať starý a nový obsah)");
      return;
    case engine::bnNotMarked:
      troubled_.push_back(ansi.ToUtf8(Filename) +
                          " (príznak archivácie sa nedal zrušiť: " + Detail + ")");
      return;
  }
  left_out_.push_back(ansi.ToUtf8(Filename));
}

}  // namespace app
