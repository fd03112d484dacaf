// Text operations on Windows paths, where "/" separates components as "\"
// does. Pure functions: nothing here touches the file system.
#ifndef VASTOR_PLATFORM_PATHS_H_
#define VASTOR_PLATFORM_PATHS_H_

#include <string>

namespace platform {

// The part after the last "\", "/" or ":" ("C:\Data\A.DB" gives "A.DB").
std::string ExtractFileName(const std::string& path);
// The part up to and including the last "\", "/" or ":" ("C:\Data\" for
// "C:\Data\A.DB").
std::string ExtractFilePath(const std::string& path);
// The part before the last separator or ":", without the trailing separator
// unless it follows ":" or another separator (so "C:\A.DB" gives "C:\").
std::string ExtractFileDir(const std::string& path);
// Replaces what follows the last "." of the file-name part (the dot
// included) by extension, or appends extension when the name has no dot.
std::string ChangeFileExt(const std::string& path, const std::string& extension);
// Appends "\" unless the text is empty or already ends in a separator.
std::string IncludeTrailingBackslash(const std::string& path);
// Turns the ASCII letters A to Z into lower case; other bytes stay.
std::string AsciiLowerCase(const std::string& text);
// Turns the ASCII letters a to z into upper case; other bytes stay.
std::string AsciiUpperCase(const std::string& text);
// Removes bytes of value 32 or less from both ends.
std::string Trim(const std::string& text);
// True when name matches mask (* and ?, without regard to case in the
// current code page; "*.*" also matches a name without a dot).
bool MatchesMask(const std::string& name, const std::string& mask);
// True when name can be the name of a file or directory: not empty, not "."
// or "..", no control character, wildcard or other character that Windows
// refuses in names (< > : " / \ | ? *).
bool IsValidFileName(const std::string& name);

}  // namespace platform

#endif  // VASTOR_PLATFORM_PATHS_H_
