// What the jobs make of the choices on their pages: the archive's name, and
// whether a typed directory is blank.
#ifndef VASTOR_APP_JOB_INPUTS_H_
#define VASTOR_APP_JOB_INPUTS_H_

#include <string>
#include <string_view>

namespace app {

// "A:\" + file on a diskette, else the directory as typed (UTF-8) + "\" +
// file, in the code page (ANSI).
std::string ArchiveName(bool on_diskette, const std::string& directory, const char* file);

// True when the text (UTF-8) holds nothing but white space, as the window
// system counts it: tabs, line and page breaks, and every kind of blank.
bool IsBlank(std::string_view text);

}  // namespace app

#endif  // VASTOR_APP_JOB_INPUTS_H_
