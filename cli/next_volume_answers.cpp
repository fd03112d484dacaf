/*
 * Decides whether a restore goes on to the next volume, trying in turn the stop flag, a file
 * already in place, --yes and a question on the terminal. The number asked for last is kept
 * between calls, so that a repeated request can be told from a new one.
 */
#include "cli/next_volume_answers.h"

#include <algorithm>

#include "cli/console_errors.h"
#include "cli/stop_signals.h"
#include "engine/format.h"

namespace cli {

bool OnDisketteDrive(const std::string& drive_path) {
  return drive_path.size() >= 2 && (drive_path[0] == 'A' || drive_path[0] == 'a') &&
         drive_path[1] == ':';
}

NextVolumeAnswers::NextVolumeAnswers(ConsoleEnvironment& env, const std::string& archive, bool yes)
    : env_(env), archive_(archive), yes_(yes), on_diskette_(OnDisketteDrive(archive)) {}

void NextVolumeAnswers::Answer(uint16_t disk, bool& go_on) {
  if (StopFlag()->load()) {
    go_on = false;
    return;
  }
  // Asked again for the same volume: its file was not found after an OK.
  const bool asked_before = disk == asked_disk_;
  // Starts at 0, so the first request for volume 2 is new and a second one in a row is a repeat.
  asked_disk_ = disk;
  if (first_asked_ == 0) first_asked_ = disk;
  const std::string volume = engine::VolumeFileName(archive_, disk);
  // On the diskette drive a file found now may be on the diskette still to be changed, so it does
  // not count.
  if (!on_diskette_ && env_.fs().FileExists(volume)) {
    go_on = true;
  } else if (yes_) {
    if (asked_before) {
      env_.progress().EndLine();
      PrintError("volume " + std::to_string(disk) + " is missing: " + env_.ToHostPath(volume));
    }
    // With --yes and volume 2 missing, the first call answers true and the repeat answers false,
    // which keeps the restore from asking forever.
    go_on = !asked_before;
  } else {
    const std::string question =
        "Please insert disk " + std::to_string(disk) + " and click OK to continue.";
    go_on =
        env_.services().boxes->Show(question, "Information", platform::BoxIcon::kInformation,
                                    platform::BoxButtons::kOkCancel) == platform::BoxResult::kOk;
  }
  if (go_on) last_volume_ = std::max<int>(last_volume_, disk);
}

}  // namespace cli
