// Last-write times as FAT date-times, converted the way Windows programs do
// it: FileTimeToLocalFileTime (with the bias in force now) and
// FileTimeToDosDateTime, and back.
#ifndef VASTOR_PLATFORM_WIN32_FILE_TIME_H_
#define VASTOR_PLATFORM_WIN32_FILE_TIME_H_

#include <windows.h>

#include <cstdint>

namespace platform::win32 {

// -1 when the time lies outside what a FAT date-time can hold.
int32_t FileTimeToFat(const FILETIME& time);
// False for a value that is not a valid FAT date-time.
bool FatToFileTime(int32_t fat, FILETIME* time);

}  // namespace platform::win32

#endif  // VASTOR_PLATFORM_WIN32_FILE_TIME_H_
