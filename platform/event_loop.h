// The hook through which long operations let the user interface process its
// pending messages between chunks.
#ifndef VASTOR_PLATFORM_EVENT_LOOP_H_
#define VASTOR_PLATFORM_EVENT_LOOP_H_

namespace platform {

class EventLoop {
 public:
  virtual ~EventLoop() = default;
  virtual void ProcessMessages() = 0;
};

// An event loop with nothing to process (command line, tests).
class NoEventLoop final : public EventLoop {
 public:
  void ProcessMessages() override {}
};

}  // namespace platform

#endif  // VASTOR_PLATFORM_EVENT_LOOP_H_
