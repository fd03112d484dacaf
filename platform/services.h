// The services of the framework that the engine and the desktop program use,
// gathered so that a caller (or a test) can hand the engine its own.
#ifndef VASTOR_PLATFORM_SERVICES_H_
#define VASTOR_PLATFORM_SERVICES_H_

#include <memory>
#include <string>

#include "platform/event_loop.h"
#include "platform/file_system.h"
#include "platform/message_boxes.h"
#include "platform/settings.h"

namespace platform {

struct Services {
  FileSystem* fs = nullptr;
  MessageBoxes* boxes = nullptr;
  EventLoop* loop = nullptr;
};

// The process-wide services that components use when none are given.
Services& DefaultServices();
void SetDefaultServices(const Services& services);

// A file system on the host for the given settings: selects the settings'
// code page, maps their drives (creating the default drive folders) and
// starts in the drive path of the host's working directory when a drive
// holds it, else in "C:\". Its calls may be made from one thread at a time.
std::unique_ptr<FileSystem> NewHostFileSystem(const Settings& settings);

// Choices of the host file system that tests make.
struct HostOptions {
  // Keep DOS attributes in extended attributes where the file system has
  // them; false keeps them only in the state folder's store.
  bool use_xattrs = true;
  // The folder of the stamps of cleared archive attributes, and of the store
  // for file systems without extended attributes; empty means
  // $XDG_STATE_HOME/vastor-backup (~/.local/state when unset).
  std::string state_dir;
  // The host folder behind TempPath(); empty means $TMPDIR, else /tmp. It
  // must lie on a mapped drive for TempPath() to be usable.
  std::string temp_dir;
};
std::unique_ptr<FileSystem> NewHostFileSystem(const Settings& settings, const HostOptions& options);

// The drive path (ANSI) of a host path (UTF-8; relative to the working
// directory), by the longest mapped root that contains it; empty when no
// drive holds it or its name cannot be written in the code page.
std::string HostToDrivePath(const Settings& settings, const std::string& host_path);

}  // namespace platform

#endif  // VASTOR_PLATFORM_SERVICES_H_
