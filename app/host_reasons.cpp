/*
 * Chooses a Slovak phrase by the kind of failure first and, within a kind, by what the failure
 * concerns. Pairs without a phrase of their own share a general one.
 */
#include "app/host_reasons.h"

namespace app {

std::string SlovakReason(platform::FailureKind kind, FailedOn on, const std::string& host_words) {
  switch (kind) {
    case platform::FailureKind::kNoSpace:
      return on == FailedOn::kDiskette ? "na diskete nie je dosť miesta"
                                       : "na disku nie je dosť miesta";
    case platform::FailureKind::kReadOnly:
      switch (on) {
        case FailedOn::kDiskette:
          return "disketa je chránená proti zápisu";
        case FailedOn::kTable:
          return "tabuľka je len na čítanie";
        case FailedOn::kDisk:
          // This break leaves only the inner switch, so a read-only failure on a hard disk reaches
          // the general phrase below it.
          break;
      }
      return "súbor alebo disk je len na čítanie";
    case platform::FailureKind::kHeld:
      // A diskette has no wording of its own here and is told the file phrase, like a disk.
      return on == FailedOn::kTable ? "tabuľku práve používa iný program"
                                    : "súbor práve používa iný program";
    case platform::FailureKind::kMissing:
      switch (on) {
        case FailedOn::kDiskette:
          return "v mechanike nie je disketa alebo na nej súbor chýba";
        case FailedOn::kTable:
          return "súbor neexistuje";
        case FailedOn::kDisk:
          break;
      }
      return "priečinok neexistuje";
    case platform::FailureKind::kIo:
      return on == FailedOn::kDiskette ? "disketu sa nedá čítať ani na ňu zapisovať, môže byť "
                                         "poškodená"
                                       : "chyba pri čítaní alebo zápise na disk";
    case platform::FailureKind::kOther:
      break;
  }
  return host_words;
}

bool OnDiskette(const std::string& drive_path) {
  // The length is tested before either character is read, so an empty or one-letter path gives
  // false. "a:\X.DB" passes, "C:\X.DB" does not.
  return drive_path.size() >= 2 && drive_path[1] == ':' &&
         (drive_path[0] == 'A' || drive_path[0] == 'a');
}

}  // namespace app
