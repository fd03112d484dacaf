// The selection of a backup run: the ordered list of files that the run
// archives, built from file specifications.
//
// A specification is a path whose last part (after the last "\", "/" or
// ":") is a mask with * and ?, optionally followed by the switch /s (in
// either case, followed by white space or ending the text) that asks for
// recursion into the subdirectories whose names match the same mask. "/"
// separates components as "\" does, so "c:/src/x.c" names a file and only
// "c:\data\*.db /s" (or "c:\data\*.db", spaces, "/s") recurses. Everything
// from the switch on is not part of the path.
//
// Every file is stored under its name expanded to a full path with its ASCII
// letters lowered, and opened under its path as the host spells it. No two
// stored names are equal without regard to case: the same file met twice is
// taken once, while a different file whose stored name would be that of one
// selected before is left out and told (the first one is kept). Directories
// are never selected, nor the archive itself when the run was given its full
// path.
//
// What the archive cannot hold is found here, before anything is written,
// and told through the notice callback: a file or directory whose name no
// archive name can spell (the search shows '?' for each character the code
// page lacks) and, while recursing, a link to a directory, which is not
// entered so that a link to a parent cannot loop. A link to a file is
// followed, and a link in the specification's own path is resolved as the
// host resolves it. A specification that selects nothing is told too.
//
// A caller's filter may leave out files, and directories with their whole
// tree, by their path below the specification's folder; what it leaves out
// is its own choice and is not told. It is asked only for what would
// otherwise be taken or entered (not for the archive itself, nor under
// bmIncremental for a file without the archive attribute), before the
// checks that would tell a file as left out.
#ifndef VASTOR_ENGINE_WRITER_FILE_SELECTION_H_
#define VASTOR_ENGINE_WRITER_FILE_SELECTION_H_

#include <cstddef>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/backup_file.h"
#include "platform/file_system.h"

namespace engine {

struct SelectedFile {
  std::string name;  // stored: the full path with its ASCII letters lowered
  std::string path;  // the full drive path as the host spells it
};

class FileSelection {
 public:
  // Told of each file left out and of each specification that selected
  // nothing, with the file (or specification) and the detail that the
  // notice documents.
  using Notify = std::function<void(const std::string& filename, TBackupNotice notice,
                                    const std::string& detail)>;
  // Asked between specifications and between directory entries; true ends
  // the selection.
  using StopTest = std::function<bool()>;
  // Asked for each file and directory met (its full path as the host
  // spells it, the part of that below the specification's folder, whether
  // it is a directory); false leaves it out.
  using Filter =
      std::function<bool(const std::string& path, const std::string& relative, bool directory)>;

  // archive_name: the archive as the caller named it (not expanded).
  FileSelection(platform::FileSystem& fs, TBackupMode mode, const std::string& archive_name,
                Notify notify = {}, StopTest stop = {}, Filter filter = {});

  // The archive is written in volumes: the names its further volumes take
  // (its name with .002 to .999) are not selected either, whatever stands
  // there now (an older set's volumes, about to be overwritten).
  void SetVolumeSet(bool volume_set) { volume_set_ = volume_set; }

  // Appends the files that spec selects, in the order of the directory
  // search, depth first. A missing directory or a mask that matches nothing
  // adds nothing and is told as a specification that selected nothing.
  void AddFileSpec(const std::string& spec);

  // True once the stop test ended the selection.
  bool Stopped() const { return stopped_; }

  // The selected files, in selection order; the selection is empty after.
  std::vector<SelectedFile> TakeFiles();

 private:
  struct TextLess {
    bool operator()(const std::string& a, const std::string& b) const;
  };

  // Searches dir + mask (dir as spelled, ending in a separator or empty);
  // relative_dir is dir below the specification's folder ("" or ending in
  // "\").
  void Search(const std::string& dir, const std::string& mask, bool recursive,
              const std::string& relative_dir);
  // A name that one of the archive's further volumes takes.
  bool IsFurtherVolume(const std::string& name) const;
  void Consider(const std::string& path, const std::string& relative,
                const platform::SearchRec& entry);
  // True when the filter leaves the file or directory out.
  bool FilteredOut(const std::string& path, const std::string& relative, bool directory);
  bool SameFile(const std::string& a, const std::string& b);
  void Tell(const std::string& filename, TBackupNotice notice, const std::string& detail);
  bool StopNow();

  platform::FileSystem& fs_;
  const TBackupMode mode_;
  const std::string archive_name_lowered_;
  bool volume_set_ = false;
  const Notify notify_;
  const StopTest stop_;
  const Filter filter_;
  std::vector<SelectedFile> files_;
  std::map<std::string, size_t, TextLess> seen_;  // stored name: index in files_
  size_t met_ = 0;  // files taken, merged, left out or (incremental) unchanged so far
  // Files and directories told as left out: one met again through a further
  // specification is not told (nor counted) twice.
  std::set<std::string> told_;
  bool stopped_ = false;
};

}  // namespace engine

#endif  // VASTOR_ENGINE_WRITER_FILE_SELECTION_H_
