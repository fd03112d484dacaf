// Windows error codes as the layer reports them: the code itself (the
// layer's numbering is Windows' own) and the system's words for it.
#ifndef VASTOR_PLATFORM_WIN32_WIN_ERROR_H_
#define VASTOR_PLATFORM_WIN32_WIN_ERROR_H_

#include <string>

#include "platform/status.h"

namespace platform::win32 {

// The system's message for an error code, in the current code page, without
// the line break and full stop that end it.
std::string ErrorText(unsigned long error);
// A failed status with that code; the message is context (the drive path
// concerned) followed by the system's words.
Status ErrorStatus(const std::string& context, unsigned long error);
// ErrorStatus of GetLastError().
Status LastErrorStatus(const std::string& context);

}  // namespace platform::win32

#endif  // VASTOR_PLATFORM_WIN32_WIN_ERROR_H_
