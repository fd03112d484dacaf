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

// Two to four take the plural of the verb and the noun.
bool Few(int64_t count) { return count >= 2 && count <= 4; }

// A count in Slovak words: "1 súbor", "3 súbory", "21 súborov"; thousands
// apart by a no-break space, so that a number never breaks across lines.
std::string Counted(int64_t count, const char* one, const char* few, const char* many) {
  std::string digits = std::to_string(count);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) {
    digits.insert(static_cast<size_t>(at), "\u00A0");
  }
  return digits + " " + (count == 1 ? one : Few(count) ? few : many);
}

std::string Files(int64_t count) { return Counted(count, "súbor", "súbory", "súborov"); }

std::string Bytes(int64_t bytes) {
  return bytes < 0 ? "neznámy počet bajtov" : Counted(bytes, "bajt", "bajty", "bajtov");
}

}  // namespace

void RestoreJob::Run(const RestoreChoice& choice) {
  const bool from_diskette = choice.from_diskette;
  // Checked before the staging directory is touched.
  if (!from_diskette && IsBlank(choice.directory)) {
    boxes().ShowMessage("Zadajte adresár, v ktorom je záloha uložená.");
    return;
  }
  if (!FinishInterruptedMoves()) return;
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
  if (const Unpacked unpacked = RestoreInto(archive, staging, from_diskette);
      unpacked != Unpacked::kComplete) {
    if (unpacked == Unpacked::kFailed) boxes().ShowMessage(kRestoreFailed);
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
      const Unpacked unpacked = RestoreInto(archive, staging, from_diskette);
      if (unpacked == Unpacked::kFailed) {
        boxes().ShowMessage(kRestoreFailed);
      } else if (unpacked == Unpacked::kComplete &&
                 MoveIntoPlace(staging, locator_.GetAliasPath("Ciselniky"))) {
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
// the component passes over such files without an error. Diskettes that do
// not hold what the first one announces come from several backups and would
// mix old and new tables: they never go over the tables. A file that does
// not hold what it announces is damaged and goes over them only when the
// user insists.
RestoreJob::Unpacked RestoreJob::RestoreInto(const std::string& archive, const std::string& staging,
                                             bool from_diskette) {
  engine::TBackupFile& BackupFile1 = context_.BackupFile1;
  counts_differ_ = false;
  BackupFile1.SetOnRestoreNotice(platform::Bind(this, &RestoreJob::BackupFile1RestoreNotice));
  if (!BackupFile1.Restore(archive, staging) || !fs().DirectoryExists(staging)) {
    return Unpacked::kFailed;
  }
  if (!counts_differ_) return Unpacked::kComplete;
  if (from_diskette) {
    RemoveStagedFiles(staging);
    boxes().Show("Diskety nepatria k jednej zálohe: prvá disketa ohlasuje " +
                     Files(BackupFile1.FileCount()) + " (" + Bytes(BackupFile1.TotalSize()) +
                     "), na disketách " + (Few(BackupFile1.EntriesFound()) ? "sú " : "je ") +
                     Files(BackupFile1.EntriesFound()) + " (" + Bytes(BackupFile1.BytesFound()) +
                     "). Vložte diskety jednej zálohy v poradí a spustite obnovu znova. "
                     "Žiadna tabuľka nebola zmenená.",
                 boxes().ApplicationTitle(), platform::BoxIcon::kError, platform::BoxButtons::kOk);
    return Unpacked::kRefused;
  }
  const auto files = [](int64_t count, int64_t bytes) {
    // Numbers after a colon need no plural forms.
    return "(súborov: " + std::to_string(count) +
           ", bajtov: " + (bytes < 0 ? std::string("neznámy počet") : std::to_string(bytes)) + ")";
  };
  const std::string announced = files(BackupFile1.FileCount(), BackupFile1.TotalSize());
  const std::string found = files(BackupFile1.EntriesFound(), BackupFile1.BytesFound());
  const std::string question =
      "Zálohovací súbor neobsahuje to, čo ohlasuje jeho začiatok: podľa neho má záloha "
      "obsahovať " +
      announced + ", v súbore sa však našlo " + found +
      ". Súbor môže byť poškodený. Naozaj chcete ním prepísať momentálne dáta v programe "
      "Vastor?";
  return boxes().Show(question, "Záloha nesúhlasí", platform::BoxIcon::kWarning,
                      platform::BoxButtons::kYesNoDefaultNo) == platform::BoxResult::kYes
             ? Unpacked::kComplete
             : Unpacked::kFailed;
}

// A file that cannot be removed stops the next restore, which names it.
void RestoreJob::RemoveStagedFiles(const std::string& staging) {
  for (const platform::SearchRec& entry : fs().FindFiles(staging + "\\*.*", kEveryFile)) {
    (void)fs().DeleteFile(staging + "\\" + entry.Name);
  }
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
        "Obnovené súbory sa nepodarilo preniesť na miesto tabuliek programu Vastor.\n" +
        std::string(move_failed_table_ == alias_dir ? "Adresár " : "Tabuľka ") +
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
      for (const std::string& table : not_put_back_) text += "\n" + ansi.ToUtf8(table);
      text += "\nObnova sa dokončí pri ďalšom spustení programu.";
    }
    boxes().Show(text, boxes().ApplicationTitle(), platform::BoxIcon::kError,
                 platform::BoxButtons::kOk);
    return false;
  }
}

bool RestoreJob::FinishInterruptedMoves() {
  for (const char* alias : {"Data", "Ciselniky"}) {
    std::string dir;
    try {
      dir = locator_.GetAliasPath(alias);
    } catch (const platform::Exception&) {
      // An alias the settings lack held no move; a job that needs it says so.
      continue;
    }
    InterruptedMove outcome;
    try {
      outcome = FinishInterruptedMove(dir);
    } catch (const platform::Exception& error) {
      std::string text = "Predchádzajúca obnova bola prerušená a nepodarilo sa ju dokončiť: " +
                         platform::CodePage::Current().ToUtf8(error.what());
      if (!error.Reason().empty()) text += " (" + error.Reason() + ")";
      text += ". Kým sa to nepodarí, obnova sa nespustí.";
      boxes().Show(text, boxes().ApplicationTitle(), platform::BoxIcon::kError,
                   platform::BoxButtons::kOk);
      return false;
    }
    if (outcome == InterruptedMove::kRolledBack) {
      boxes().ShowMessage(
          "Predchádzajúca obnova bola prerušená. Tabuľky boli vrátené do stavu pred obnovou.");
    } else if (outcome == InterruptedMove::kFinished) {
      boxes().ShowMessage("Predchádzajúca obnova bola prerušená. Obnova bola dokončená.");
    }
  }
  return true;
}

bool RestoreJob::NeedDisk(uint16_t DiskID) { return AskForDiskette(boxes(), DiskID); }

void RestoreJob::BackupFile1RestoreNotice(platform::TObject*, const std::string&,
                                          const std::string&, engine::TRestoreNotice Notice,
                                          const std::string&) {
  if (Notice == engine::rnCountsDiffer) counts_differ_ = true;
}

}  // namespace app
