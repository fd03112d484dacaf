#include "app/restore_job.h"

#include "app/backup_date.h"
#include "app/diskette.h"
#include "app/host_reasons.h"
#include "app/job_inputs.h"
#include "platform/code_page.h"
#include "platform/errors.h"

namespace app {
namespace {

constexpr int kEveryFile = platform::kFaReadOnly | platform::kFaHidden | platform::kFaSysFile |
                           platform::kFaArchive;  // mask 39
constexpr char kRestoreFailed[] =
    "Obnovovanie súborov zo zálohy neprebehlo korektne - vyskytli sa nejaké problémy.";

}  // namespace

void RestoreJob::Run(const RestoreChoice& choice) {
  const bool from_diskette = choice.from_diskette;
  // Checked before the staging directory is touched.
  if (!from_diskette && IsBlank(choice.directory)) {
    boxes().ShowMessage("Zadajte adresár, v ktorom je záloha uložená.");
    return;
  }
  std::string archive = ArchiveName(from_diskette, choice.directory, "Vastor.bck");
  std::string staging = locator_.PrepareStagingDir("Data");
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
  window().Hide();
  window().SetRestoring(true);
  progress().Open("Prebieha obnova Vašich údajov...");
  if (!RestoreInto(archive, staging, from_diskette)) {
    boxes().ShowMessage(kRestoreFailed);
    progress().Free();
    window().Close();
    return;
  }
  if (!MoveIntoPlace(staging, locator_.GetAliasPath("Data"))) {
    progress().Free();
    window().Close();
    return;
  }
  progress().StopAnimation();
  boxes().ShowMessage("Súbory zo zálohy boli obnovené.");
  progress().Free();

  if (boxes().Show("Pokračujeme rozbaľovaním zálohy číselníkov?", "Pokračovať?",
                   platform::BoxIcon::kNone,
                   platform::BoxButtons::kYesNo) == platform::BoxResult::kYes) {
    archive = ArchiveName(from_diskette, choice.directory, "VastorC.bck");
    staging = locator_.PrepareStagingDir("Ciselniky");
    if (!StagingHoldsLeftovers(staging)) {
      progress().Open("Prebieha obnova číselníkov...");
      if (!RestoreInto(archive, staging, from_diskette)) {
        boxes().ShowMessage(kRestoreFailed);
      } else if (MoveIntoPlace(staging, locator_.GetAliasPath("Ciselniky"))) {
        progress().StopAnimation();
        boxes().ShowMessage("Číselníky boli obnovené zo zálohy.");
      }
      progress().Free();
    }
  }
  window().Close();
}

// Files that clearing the staging directory left behind would be moved over
// the live tables with the restored ones: the job does not start then.
bool RestoreJob::StagingHoldsLeftovers(const std::string& staging) {
  const std::vector<platform::SearchRec> left = fs().FindFiles(staging + "\\*.*", kEveryFile);
  if (left.empty()) return false;
  const platform::CodePage& ansi = platform::CodePage::Current();
  boxes().ShowMessage("Z adresára " + ansi.ToUtf8(staging) + " sa nepodarilo zmazať súbor " +
                      ansi.ToUtf8(left[0].Name) +
                      " z predchádzajúcej obnovy. Kým ho neodstránite, obnova sa nespustí.");
  return true;
}

// A staging directory that could not be created received nothing, although
// the component passes over such files without an error. An archive that
// does not hold what its header announces (diskettes of two backups, a
// damaged file) goes over the tables only when the user insists.
bool RestoreJob::RestoreInto(const std::string& archive, const std::string& staging,
                             bool from_diskette) {
  engine::TBackupFile& BackupFile1 = context_.BackupFile1;
  counts_differ_ = false;
  BackupFile1.SetOnRestoreNotice(platform::Bind(this, &RestoreJob::BackupFile1RestoreNotice));
  if (!BackupFile1.Restore(archive, staging) || !fs().DirectoryExists(staging)) return false;
  if (!counts_differ_) return true;
  const auto files = [](int64_t count, int64_t bytes) {
    // Numbers after a colon need no plural forms.
    return "(súborov: " + std::to_string(count) +
           ", bajtov: " + (bytes < 0 ? std::string("neznámy počet") : std::to_string(bytes)) + ")";
  };
  const std::string announced = files(BackupFile1.FileCount(), BackupFile1.TotalSize());
  const std::string found = files(BackupFile1.EntriesFound(), BackupFile1.BytesFound());
  const std::string question =
      from_diskette
          ? "Diskety neobsahujú to, čo ohlasuje prvá disketa: podľa nej má záloha obsahovať " +
                announced + ", na disketách sa však našlo " + found +
                ". Diskety môžu pochádzať z rôznych záloh. Naozaj chcete nimi prepísať "
                "momentálne dáta v programe Vastor?"
          : "Zálohovací súbor neobsahuje to, čo ohlasuje jeho začiatok: podľa neho má záloha "
            "obsahovať " +
                announced + ", v súbore sa však našlo " + found +
                ". Súbor môže byť poškodený. Naozaj chcete ním prepísať momentálne dáta v "
                "programe Vastor?";
  return boxes().Show(question, "Záloha nesúhlasí", platform::BoxIcon::kWarning,
                      platform::BoxButtons::kYesNoDefaultNo) == platform::BoxResult::kYes;
}

// Moves the staged files into place, or tells the user why it could not and
// in which state the tables are.
bool RestoreJob::MoveIntoPlace(const std::string& staging, const std::string& alias_dir) {
  try {
    MoveStagedFiles(staging, alias_dir);
    return true;
  } catch (const platform::Exception& error) {
    const platform::CodePage& ansi = platform::CodePage::Current();
    std::string text =
        "Obnovené súbory sa nepodarilo preniesť na miesto tabuliek programu Vastor.\n"
        "Tabuľka " +
        ansi.ToUtf8(move_failed_table_) + ": " + ansi.ToUtf8(error.what());
    if (!error.Reason().empty()) {
      text += " (" + SlovakReason(error.Kind(), FailedOn::kTable, error.Reason()) + ")";
    }
    // Vastor holds its tables open while it runs.
    if (error.Kind() == platform::FailureKind::kHeld ||
        error.Kind() == platform::FailureKind::kOther) {
      text += "\nZatvorte program Vastor a skúste to znova.";
    }
    if (not_put_back_.empty()) {
      text += "\nŽiadna tabuľka nebola zmenená.";
    } else {
      text += "\nTieto tabuľky sa nepodarilo vrátiť do pôvodného stavu:";
      for (const auto& [table, old] : not_put_back_) {
        text += "\n" + ansi.ToUtf8(table) +
                (old.empty() ? " (pred obnovou neexistovala)"
                             : " (pôvodný obsah je v súbore " + ansi.ToUtf8(old) + ")");
      }
    }
    boxes().Show(text, boxes().ApplicationTitle(), platform::BoxIcon::kError,
                 platform::BoxButtons::kOk);
    return false;
  }
}

bool RestoreJob::NeedDisk(uint16_t DiskID) { return AskForDiskette(boxes(), DiskID); }

void RestoreJob::BackupFile1RestoreNotice(platform::TObject*, const std::string&,
                                          const std::string&, engine::TRestoreNotice Notice,
                                          const std::string&) {
  if (Notice == engine::rnCountsDiffer) counts_differ_ = true;
}

}  // namespace app
