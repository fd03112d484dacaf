// The selection of a backup run: the ordered list of full paths that the
// run archives, built from file specifications.
//
// A specification is a path whose last part (after the last "\" or ":") is
// a mask with * and ?, optionally followed by the switch /s (anywhere, in
// any case) that asks for recursion into the subdirectories whose names
// match the same mask. Every selected name is expanded to a full path with
// its ASCII letters lowered; no two names are equal without regard to case;
// directories are never selected, nor the archive itself when the run was
// given its full path.
#ifndef VASTOR_ENGINE_WRITER_FILE_SELECTION_H_
#define VASTOR_ENGINE_WRITER_FILE_SELECTION_H_

#include <set>
#include <string>
#include <vector>

#include "engine/backup_file.h"
#include "platform/file_system.h"

namespace engine {

class FileSelection {
 public:
  // archive_name: the archive as the caller named it (not expanded).
  FileSelection(platform::FileSystem& fs, TBackupMode mode, const std::string& archive_name);

  // Appends the files that spec selects, in the order of the directory
  // search, depth first. Reports nothing: a missing directory or a mask that
  // matches nothing adds nothing.
  void AddFileSpec(const std::string& spec);

  // The selected names, in selection order; the selection is empty after.
  std::vector<std::string> TakeNames();

 private:
  struct TextLess {
    bool operator()(const std::string& a, const std::string& b) const;
  };

  platform::FileSystem& fs_;
  const TBackupMode mode_;
  const std::string archive_name_lowered_;
  std::vector<std::string> names_;
  std::set<std::string, TextLess> seen_;
};

}  // namespace engine

#endif  // VASTOR_ENGINE_WRITER_FILE_SELECTION_H_
