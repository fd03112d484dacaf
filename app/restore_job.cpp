// The restore job behind "Spustiť" on the restore page: the archive of alias
// "Data" and then, when the user agrees, that of "Ciselniky" are unpacked
// into their staging directories and moved over the live tables; then the
// program ends.
#include <memory>
#include <string>
#include <vector>

#include "app/backup_date.h"
#include "app/main_window.h"
#include "app/working_dialog.h"
#include "platform/code_page.h"
#include "platform/errors.h"
#include "platform/paths.h"

namespace app {
namespace {

constexpr int kEveryFile = platform::kFaReadOnly | platform::kFaHidden |
                           platform::kFaSysFile | platform::kFaArchive;  // mask 39
constexpr int kCopyBlock = 8192;
constexpr char kTempPrefix[] = "~VB";
constexpr char kRestoreFailed[] =
    "Obnovovanie súborov zo zálohy neprebehlo korektne - vyskytli sa nejaké problémy.";

std::string ArchiveName(bool from_diskette, const QString& directory, const char* file) {
  if (from_diskette) return std::string("A:\\") + file;
  return platform::CodePage::Current().FromUtf8Lossy(directory.toStdString()) + "\\" + file;
}

// Removes a temporary file unless it has been put in place.
class TempFileRemover {
 public:
  TempFileRemover(platform::FileSystem& fs, std::string path) : fs_(fs), path_(std::move(path)) {}
  ~TempFileRemover() {
    if (!path_.empty()) (void)fs_.DeleteFile(path_);
  }
  TempFileRemover(const TempFileRemover&) = delete;
  TempFileRemover& operator=(const TempFileRemover&) = delete;
  void Release() { path_.clear(); }

 private:
  platform::FileSystem& fs_;
  std::string path_;
};

// Opens the temporary beside destination to be written. A failure names
// the table: the user knows nothing of the temporary, which is gone by the
// time the error is shown.
std::unique_ptr<platform::FileStream> CreateBeside(platform::FileSystem& fs,
                                                   const std::string& temp,
                                                   const std::string& destination) {
  try {
    return fs.Open(temp, platform::OpenMode::kCreate);
  } catch (const platform::EFCreateError&) {
    throw platform::EFCreateError(destination);
  }
}

}  // namespace

void TForm1::btRestoreClick(QObject*) {
  const bool from_diskette = RadioGroup2->itemIndex() == 0;
  std::string archive = ArchiveName(from_diskette, DirectoryEdit2->text(), "Vastor.bck");
  std::string staging = PrepareStagingDir("Data");
  const std::vector<platform::SearchRec> found = fs().FindFiles(archive, platform::kFaAnyFile);
  if (found.empty()) {
    boxes().ShowMessage(from_diskette
                            ? "V disketovej mechanike nie je zálohovacia disketa č. 1. Vložte "
                              "ju tam a opäť spustite obnovu zálohy."
                            : "Na zadanej ceste sa nenachádza zálohovací súbor.");
    return;
  }
  if (StagingHoldsLeftovers(staging)) return;
  const std::string question = "Dáta zo zálohy pochádzajú z " + FormatBackupDate(found[0].Time) +
                               ". Naozaj chcete prepísať týmito staršími dátami "
                               "momentálne dáta v programe Vastor (všetky úpravy od tohto "
                               "dátumu budú stratené)?";
  if (boxes().Show(question, "Ste si istý", platform::BoxIcon::kNone,
                   platform::BoxButtons::kYesNo) != platform::BoxResult::kYes) {
    return;
  }
  hide();
  Restoring = true;
  ShowProgressWindow("Prebieha obnova Vašich údajov...");
  if (!RestoreInto(archive, staging)) {
    boxes().ShowMessage(kRestoreFailed);
    FreeProgressWindow();
    close();
    return;
  }
  MoveStagedFiles(staging, GetAliasPath("Data"));
  dgWorking->Animate1->Stop();
  boxes().ShowMessage("Súbory zo zálohy boli obnovené.");
  FreeProgressWindow();

  if (boxes().Show("Pokračujeme rozbaľovaním zálohy číselníkov?", "Pokračovať?",
                   platform::BoxIcon::kNone,
                   platform::BoxButtons::kYesNo) == platform::BoxResult::kYes) {
    archive = ArchiveName(from_diskette, DirectoryEdit2->text(), "VastorC.bck");
    staging = PrepareStagingDir("Ciselniky");
    if (!StagingHoldsLeftovers(staging)) {
      ShowProgressWindow("Prebieha obnova číselníkov...");
      if (RestoreInto(archive, staging)) {
        MoveStagedFiles(staging, GetAliasPath("Ciselniky"));
        dgWorking->Animate1->Stop();
        boxes().ShowMessage("Číselníky boli obnovené zo zálohy.");
      } else {
        boxes().ShowMessage(kRestoreFailed);
      }
      FreeProgressWindow();
    }
  }
  close();
}

// Files that clearing the staging directory left behind would be moved over
// the live tables with the restored ones: the job does not start then.
bool TForm1::StagingHoldsLeftovers(const std::string& staging) {
  const std::vector<platform::SearchRec> left = fs().FindFiles(staging + "\\*.*", kEveryFile);
  if (left.empty()) return false;
  const platform::CodePage& ansi = platform::CodePage::Current();
  boxes().ShowMessage("Z adresára " + ansi.ToUtf8(staging) + " sa nepodarilo zmazať súbor " +
                      ansi.ToUtf8(left[0].Name) +
                      " z predchádzajúcej obnovy. Kým ho neodstránite, obnova sa nespustí.");
  return true;
}

// A staging directory that could not be created received nothing, although
// the component passes over such files without an error.
bool TForm1::RestoreInto(const std::string& archive, const std::string& staging) {
  return BackupFile1.Restore(archive, staging) && fs().DirectoryExists(staging);
}

void TForm1::MoveStagedFiles(const std::string& StagingDir, const std::string& AliasDir) {
  for (const platform::SearchRec& entry : fs().FindFiles(StagingDir + "\\*.*", kEveryFile)) {
    const std::string source = StagingDir + "\\" + entry.Name;
    const std::string destination = AliasDir + "\\" + entry.Name;
    if (fs().RenameFile(source, destination).ok()) continue;
    const int attributes = fs().GetAttributes(source);
    if (attributes == -1) continue;
    if ((attributes & platform::kFaReadOnly) != 0) {
      (void)fs().SetAttributes(source, attributes & ~platform::kFaReadOnly);
    }
    CopyOver(source, destination);
    // A staged file left behind is emptied out with the next restore.
    (void)fs().DeleteFile(source);
  }
}

// Copies source into a new file beside destination and puts it in
// destination's place only when complete, so that a failure leaves the live
// table as it was.
void TForm1::CopyOver(const std::string& source, const std::string& destination) {
  const std::unique_ptr<platform::FileStream> input = fs().Open(source, platform::OpenMode::kRead);
  const int existing = fs().GetAttributes(destination);
  if (existing != -1 && (existing & platform::kFaReadOnly) != 0) {
    throw platform::EFCreateError(destination);
  }
  const std::string temp = fs().CreateTempFile(platform::ExtractFilePath(destination), kTempPrefix);
  if (temp.empty()) throw platform::EFCreateError(destination);
  TempFileRemover remover(fs(), temp);
  {
    const std::unique_ptr<platform::FileStream> output = CreateBeside(fs(), temp, destination);
    char block[kCopyBlock];
    int64_t copied = 0;
    for (int64_t count; (count = input->Read(block, kCopyBlock)) > 0; copied += count) {
      output->WriteBuffer(block, count);
    }
    // Read gives 0 at the end and on an error alike.
    if (copied != input->Size()) throw platform::EReadError();
    (void)output->SetDate(input->GetDate());
  }
  if (!fs().ReplaceFile(temp, destination).ok()) throw platform::EFCreateError(destination);
  remover.Release();
}

}  // namespace app
