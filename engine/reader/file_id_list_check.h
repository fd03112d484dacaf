// Holds each entry of an archive against its line in the file-ID list (the
// name, date and size each file had when the writer measured it). The list's
// text is taken as it is decoded and kept as a map keyed by name, up to
// kMaxTextBytes of text; a longer list is not checked at all.
#ifndef VASTOR_ENGINE_READER_FILE_ID_LIST_CHECK_H_
#define VASTOR_ENGINE_READER_FILE_ID_LIST_CHECK_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace engine {

class FileIdListCheck {
 public:
  // Some hundred thousand lines of full paths: enough for any data set this
  // archive holds, and a bound on what one test keeps in memory.
  static constexpr int64_t kMaxTextBytes = int64_t{32} << 20;

  // Appends decoded bytes of the list's text.
  void Take(const uint8_t* data, size_t count);
  // The list's text is complete; false when it was too long to be kept.
  bool Finish();
  // True after Finish of a list that was kept: entries are then checked.
  bool Active() const { return active_; }
  // Lines that are not "name TAB date = size".
  int64_t MalformedLines() const { return malformed_; }

  // The differences between an entry and its line ("size 5, the file-ID
  // list says 3"); one text when the list has no line for it.
  std::vector<std::string> Check(const std::string& name, int32_t date, int64_t size);
  // The names listed whose entry was never met, in name order.
  std::vector<std::string> Unmet() const;

 private:
  struct Listed {
    int32_t date = 0;
    int64_t size = 0;
    bool met = false;
  };
  void ParseLine(const std::string& line);

  std::map<std::string, Listed> listed_;
  std::string partial_;  // the current line so far
  int64_t taken_ = 0;
  bool too_long_ = false;
  bool active_ = false;
  int64_t malformed_ = 0;
};

}  // namespace engine

#endif  // VASTOR_ENGINE_READER_FILE_ID_LIST_CHECK_H_
