// What a job does with its progress window. The windows themselves are the
// desktop program's (ProgressWindows); the jobs know only this.
#ifndef VASTOR_APP_PROGRESS_VIEW_H_
#define VASTOR_APP_PROGRESS_VIEW_H_

#include <string>

namespace app {

class ProgressView {
 public:
  virtual ~ProgressView() = default;

  // A new progress window, made the one that the component's events reach,
  // saying what the job is doing (UTF-8), shown without being modal.
  virtual void Open(const std::string& doing) = 0;
  // Stops the animation of the window opened last, back at its first frame.
  virtual void StopAnimation() = 0;
  // Frees the window opened last; nothing when it has been freed already.
  virtual void Free() = 0;
};

}  // namespace app

#endif  // VASTOR_APP_PROGRESS_VIEW_H_
