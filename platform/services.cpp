/*
 * Keeps one process-wide set of service pointers and fills in those still null when it is asked
 * for them.
 */
#include "platform/services.h"

#include <memory>

#include "platform/console_message_boxes.h"

namespace platform {
namespace {

Services& Current() {
  static Services services;
  return services;
}

}  // namespace

Services& DefaultServices() {
  // What nobody has set is made on first use.
  Services& services = Current();
  if (services.fs == nullptr) {
    // A SettingsError thrown here leaves the static unbuilt, so the next call loads the settings
    // again.
    static const std::unique_ptr<FileSystem> fs =
        NewHostFileSystem(Settings::Load(Settings::DefaultPath()));
    services.fs = fs.get();
  }
  if (services.boxes == nullptr) {
    static ConsoleMessageBoxes boxes;
    services.boxes = &boxes;
  }
  if (services.loop == nullptr) {
    static NoEventLoop loop;
    services.loop = &loop;
  }
  return services;
}

// Copies the pointers only, so the objects behind them must outlive their use.
void SetDefaultServices(const Services& services) { Current() = services; }

}  // namespace platform
