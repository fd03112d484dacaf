// How bck restore answers the engine's question for the next volume. A
// volume whose file already stands beside the previous one is taken without
// a question, as bck list and bck test take it; a missing volume, and every
// volume on the diskette drive A:, where the next diskette has to be put
// in, is asked for on the terminal (--quiet does not hide the question).
// With --yes the question is answered OK once, and a volume still missing
// then is named and ends the restore.
#ifndef VASTOR_CLI_NEXT_VOLUME_ANSWERS_H_
#define VASTOR_CLI_NEXT_VOLUME_ANSWERS_H_

#include <cstdint>
#include <string>

#include "cli/console_environment.h"

namespace cli {

// True when the drive path lies on the diskette drive A:, where each further
// volume goes onto a diskette that the user puts in first.
bool OnDisketteDrive(const std::string& drive_path);

class NextVolumeAnswers {
 public:
  // archive: the drive path of the volume the run begins at, the first or
  // a further one: the next volumes are named from it.
  NextVolumeAnswers(ConsoleEnvironment& env, const std::string& archive, bool yes);

  // The OnNeedDisk handler's work.
  void Answer(uint16_t disk, bool& go_on);
  // The highest volume asked for and answered OK; 1 before any.
  int LastVolume() const { return last_volume_; }
  // The first volume asked for; 0 before any.
  int FirstAsked() const { return first_asked_; }

 private:
  ConsoleEnvironment& env_;
  const std::string archive_;
  const bool yes_;
  const bool on_diskette_;
  int asked_disk_ = 0;
  int first_asked_ = 0;
  int last_volume_ = 1;
};

}  // namespace cli

#endif  // VASTOR_CLI_NEXT_VOLUME_ANSWERS_H_
