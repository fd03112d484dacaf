// Holds each entry of an archive against its line in the file-ID list (the
// name, date and size each file had when the writer measured it). The list's
// text is taken line by line as it is decoded, and of each line only what
// the check needs is kept: a 64-bit hash of its name, its date, its size,
// its place in the list and whether its entry was met (24 bytes, whatever
// the name), sorted by hash once the list is complete.
//
// An entry is found by the hash of its name. Two different names meet in
// one hash with a chance near lines * entries / 2^64 (below 1e-8 for a
// million of each), and the seed drawn for each check keeps an archive from
// being made to meet it; only then could a difference hide. The names of
// the listed files never met are not kept: UnmetNames picks them from the
// list's text read again, by their place in it.
#ifndef VASTOR_ENGINE_READER_FILE_ID_LIST_CHECK_H_
#define VASTOR_ENGINE_READER_FILE_ID_LIST_CHECK_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/reader/archive_reader.h"

namespace engine {

class FileIdListCheck {
 public:
  // Some four million files: far beyond any data set this archive holds,
  // and a bound (about 100 MB) on what one check keeps in memory.
  static constexpr int64_t kMaxLines = int64_t{1} << 22;
  // A line longer than a stored name can be, with its date and size, is
  // malformed; no more of it is kept.
  static constexpr size_t kMaxLineBytes = kMaxRecordLength + 64;

  FileIdListCheck();

  // Appends decoded bytes of the list's text.
  void Take(const uint8_t* data, size_t count);
  // The list's text is complete; false when it has too many lines to be
  // kept.
  bool Finish();
  // True after Finish of a list that was kept: entries are then checked.
  bool Active() const { return active_; }
  // Lines that are not "name TAB date = size".
  int64_t MalformedLines() const { return malformed_; }

  // The differences between an entry and its line ("size 5, the file-ID
  // list says 3"); one text when the list has no line for it.
  std::vector<std::string> Check(const std::string& name, int32_t date, int64_t size);
  // How many listed files were never met.
  int64_t UnmetCount() const;

  // Cuts text into lines that end with CR LF, as it comes.
  class LineCutter {
   public:
    // Calls line(text, overlong) for each complete line, without its CR LF;
    // of a line longer than kMaxLineBytes only the start is given.
    void Take(const uint8_t* data, size_t count,
              const std::function<void(std::string_view, bool)>& line);
    // Bytes follow the last CR LF.
    bool Partial() const { return !line_.empty() || overlong_; }

   private:
    std::string line_;
    bool overlong_ = false;  // bytes of the line were left out
    bool last_cr_ = false;   // the byte taken last was a CR
  };

  // The names of the listed files never met, picked from the list's text
  // taken again from its start: each is checked by its hash, so that a text
  // that differs from the one checked names nothing more.
  class UnmetNames {
   public:
    explicit UnmetNames(const FileIdListCheck& check);
    // Calls named with the name of each unmet line the text holds, in list
    // order.
    void Take(const uint8_t* data, size_t count,
              const std::function<void(const std::string&)>& named);
    // The unmet files not named (yet).
    int64_t Unnamed() const { return static_cast<int64_t>(unmet_.size() - next_); }

   private:
    const FileIdListCheck& check_;
    std::vector<uint32_t> unmet_;  // indices of the unmet lines in list order
    size_t next_ = 0;
    int64_t line_ = 0;
    bool differs_ = false;
    LineCutter cutter_;
  };

 private:
  struct Listed {
    uint64_t hash = 0;
    int64_t size = 0;
    int32_t date = 0;
    uint32_t line = 0;  // its place in the list, and kMet once its entry is met
  };
  static constexpr uint32_t kMet = uint32_t{1} << 31;

  void TakeLine(std::string_view line, bool overlong);

  uint64_t seed_;
  std::vector<Listed> listed_;
  LineCutter cutter_;
  int64_t lines_ = 0;
  bool too_long_ = false;
  bool active_ = false;
  int64_t malformed_ = 0;
};

}  // namespace engine

#endif  // VASTOR_ENGINE_READER_FILE_ID_LIST_CHECK_H_
