// Where an entry of an archive goes, and the checks that keep a stored name
// (outside input) from leading a restore where it must not.
#ifndef VASTOR_ENGINE_READER_TARGET_NAME_H_
#define VASTOR_ENGINE_READER_TARGET_NAME_H_

#include <string>

namespace engine {

// The part of a stored name that goes below a target directory: its
// file-name part, or with full_path the name without its first three
// characters (the drive prefix such as "c:\").
std::string TargetRemainder(const std::string& stored_name, bool full_path);

// True when a target directory followed by remainder names a place inside
// that directory: the remainder is not absolute (no leading "\", no drive
// colon), holds no "/" (which the file system also takes as a separator, and
// which a stored Windows path never holds) and no component that climbs up
// ("..", or any run of dots and blanks with two dots or more, which Windows
// reads as "..").
bool RemainderStaysInside(const std::string& remainder);

// The drive letter, in upper case, of an absolute drive path ("C:\..."); 0
// when the path does not begin with one.
char DriveOf(const std::string& path);

}  // namespace engine

#endif  // VASTOR_ENGINE_READER_TARGET_NAME_H_
