// Diskettes for drive A: of the test drives. Each diskette is a folder on a
// shelf; inserting one moves its files into the drive's folder, ejecting
// moves what the drive holds onto the shelf.
#ifndef VASTOR_TESTS_APP_DISKETTES_H_
#define VASTOR_TESTS_APP_DISKETTES_H_

#include <string>
#include <vector>

#include "tests/support/test_drives.h"

namespace app_test {

class Diskettes {
 public:
  explicit Diskettes(const test_support::TestDrives& drives);

  // Puts what the drive holds onto the shelf under label; the drive is empty
  // afterwards.
  void Eject(const std::string& label);
  // Ejects nothing: the drive must be empty. Moves diskette label in.
  void Insert(const std::string& label);
  // The names of the files on a shelved diskette, sorted.
  std::vector<std::string> Files(const std::string& label) const;
  // The host folder of a shelved diskette.
  std::string Folder(const std::string& label) const { return shelf_ + "/" + label; }

 private:
  std::string drive_;
  std::string shelf_;
};

}  // namespace app_test

#endif  // VASTOR_TESTS_APP_DISKETTES_H_
