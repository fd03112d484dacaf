// A FileStream on an open Windows file handle.
#ifndef VASTOR_PLATFORM_WIN32_FILE_STREAM_WIN32_H_
#define VASTOR_PLATFORM_WIN32_FILE_STREAM_WIN32_H_

#include <windows.h>

#include <memory>
#include <string>

#include "platform/stream.h"

namespace platform::win32 {

// Takes ownership of handle; name is the drive path it was opened under. A
// stream opened only to read gathers small reads into larger ones.
std::unique_ptr<FileStream> NewWin32FileStream(HANDLE handle, std::string name, bool read_only);

// The stamp of an open file: last-write and change times, size, and the
// volume and file index that tell the file itself.
FileStamp StampOf(HANDLE handle);

}  // namespace platform::win32

#endif  // VASTOR_PLATFORM_WIN32_FILE_STREAM_WIN32_H_
