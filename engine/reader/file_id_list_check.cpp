/*
 * Text of the file-ID list comes in through Take in pieces of any size, is cut into lines, and
 * each well-formed line is reduced to a hash, size, date and place. Finish then sorts them by
 * hash, which the binary search in Check relies on; before that, Check reports nothing. Check
 * marks the line it finds as met, and UnmetCount and UnmetNames read those marks, so both are to
 * be asked after the entries were checked. UnmetNames keeps a reference to the check and indices
 * into its sorted lines, so the check must outlive it.
 */
#include "engine/reader/file_id_list_check.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>

#include "platform/name_hash.h"

namespace engine {
namespace {

// The whole text must be one number that fits T: "12" passes, while "", " 12", "+12" and "12x"
// fail.
template <typename T>
bool ParseNumber(std::string_view text, T& value) {
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, value);
  return error == std::errc() && at == end && !text.empty();
}

// The name points into the line that was parsed, so it must be hashed or copied before the cutter
// clears that line.
struct ParsedLine {
  std::string_view name;
  int32_t date = 0;
  int64_t size = 0;
};

// "name TAB date = size"; the name is all before the last TAB.
std::optional<ParsedLine> ParseLine(std::string_view line) {
  const size_t tab = line.rfind('\t');
  const size_t equals = line.rfind('=');
  ParsedLine parsed;
  // The positions are tested before substr uses them, since equals - tab - 1 would wrap round if
  // the last '=' stood before the last TAB, as it can within a name. A TAB at 0 means an empty
  // name.
  if (tab == std::string_view::npos || tab == 0 || equals == std::string_view::npos ||
      equals < tab || !ParseNumber(line.substr(tab + 1, equals - tab - 1), parsed.date) ||
      !ParseNumber(line.substr(equals + 1), parsed.size)) {
    return std::nullopt;
  }
  parsed.name = line.substr(0, tab);
  return parsed;
}

// A FAT date-time as "2001-03-15 10:30:00"; the raw value when it is -1 or
// out of range.
std::string DateText(int32_t fat) {
  // Unsigned, so that the shift brings in no sign bits. 0x2A6F53C0 splits into date 0x2A6F (21 +
  // 1980, month 3, day 15) and time 0x53C0 (10:30:00).
  const auto value = static_cast<uint32_t>(fat);
  const unsigned date = value >> 16;
  const unsigned time = value & 0xFFFF;
  const unsigned month = (date >> 5) & 0x0F;
  const unsigned day = date & 0x1F;
  const unsigned hour = time >> 11;
  const unsigned minute = (time >> 5) & 0x3F;
  const unsigned second = (time & 0x1F) * 2;
  if (fat == -1 || month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 || second > 59) {
    return std::to_string(fat);
  }
  char text[32];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", (date >> 9) + 1980, month, day,
                hour, minute, second);
  return text;
}

}  // namespace

void FileIdListCheck::LineCutter::Take(const uint8_t* data, size_t count,
                                       const std::function<void(std::string_view, bool)>& line) {
  // All state is kept between calls, so a CR LF split over two pieces still ends its line. A CR or
  // LF on its own stays part of the text.
  for (size_t i = 0; i < count; ++i) {
    const char c = static_cast<char>(data[i]);
    if (c == '\n' && last_cr_) {
      // Of an overlong line the CR was left out with the rest.
      if (!overlong_) line_.pop_back();
      line(line_, overlong_);
      line_.clear();
      overlong_ = false;
    } else if (line_.size() < kMaxLineBytes) {
      line_ += c;
    } else {
      overlong_ = true;
    }
    last_cr_ = c == '\r';
  }
}

FileIdListCheck::FileIdListCheck() : seed_(platform::FreshHashSeed()) {}

void FileIdListCheck::Take(const uint8_t* data, size_t count) {
  if (too_long_) return;
  cutter_.Take(data, count, [this](std::string_view line, bool overlong) {
    if (!too_long_) TakeLine(line, overlong);
  });
}

void FileIdListCheck::TakeLine(std::string_view line, bool overlong) {
  // Malformed lines take a place too, so that UnmetNames, counting every line again, comes to the
  // same numbers.
  const int64_t place = lines_++;
  // Places beyond 31 bits, and lines beyond the bound, are not kept.
  if (place >= int64_t{kMet} || static_cast<int64_t>(listed_.size()) >= kMaxLines) {
    too_long_ = true;
    // Swapping with an empty vector gives the memory back, which clear() would not.
    std::vector<Listed>().swap(listed_);
    return;
  }
  const std::optional<ParsedLine> parsed = overlong ? std::nullopt : ParseLine(line);
  if (!parsed) {
    ++malformed_;
    return;
  }
  listed_.push_back(Listed{platform::NameHash(parsed->name, seed_), parsed->size, parsed->date,
                           static_cast<uint32_t>(place)});
}

bool FileIdListCheck::Finish() {
  if (too_long_) return false;
  // Every line ends with CR LF, the last included.
  if (cutter_.Partial()) ++malformed_;
  cutter_ = LineCutter();
  // A name listed twice is held against its first line, as the writer
  // lists each file once.
  std::sort(listed_.begin(), listed_.end(), [](const Listed& a, const Listed& b) {
    return a.hash != b.hash ? a.hash < b.hash : a.line < b.line;
  });
  listed_.erase(std::unique(listed_.begin(), listed_.end(),
                            [](const Listed& a, const Listed& b) { return a.hash == b.hash; }),
                listed_.end());
  active_ = true;
  return true;
}

std::vector<std::string> FileIdListCheck::Check(const std::string& name, int32_t date,
                                                int64_t size) {
  std::vector<std::string> differences;
  if (!active_) return differences;
  const uint64_t hash = platform::NameHash(name, seed_);
  const auto it =
      std::lower_bound(listed_.begin(), listed_.end(), hash,
                       [](const Listed& listed, uint64_t h) { return listed.hash < h; });
  if (it == listed_.end() || it->hash != hash) {
    differences.push_back("not in the file-ID list");
    return differences;
  }
  // Met even if size or date differ below. The order is by hash alone, so changing line leaves the
  // search intact.
  it->line |= kMet;
  if (it->size != size) {
    differences.push_back(std::to_string(size) + " bytes, the file-ID list says " +
                          std::to_string(it->size));
  }
  if (it->date != date) {
    differences.push_back("dated " + DateText(date) + ", the file-ID list says " +
                          DateText(it->date));
  }
  return differences;
}

int64_t FileIdListCheck::UnmetCount() const {
  return std::count_if(listed_.begin(), listed_.end(),
                       [](const Listed& listed) { return (listed.line & kMet) == 0; });
}

FileIdListCheck::UnmetNames::UnmetNames(const FileIdListCheck& check) : check_(check) {
  for (size_t i = 0; i < check.listed_.size(); ++i) {
    if ((check.listed_[i].line & kMet) == 0) unmet_.push_back(static_cast<uint32_t>(i));
  }
  // Only lines without kMet are compared here, so line is the plain place in the list.
  std::sort(unmet_.begin(), unmet_.end(), [&check](uint32_t a, uint32_t b) {
    return check.listed_[a].line < check.listed_[b].line;
  });
}

void FileIdListCheck::UnmetNames::Take(const uint8_t* data, size_t count,
                                       const std::function<void(const std::string&)>& named) {
  cutter_.Take(data, count, [&](std::string_view line, bool overlong) {
    const int64_t place = line_++;
    if (differs_ || next_ == unmet_.size()) return;
    const Listed& listed = check_.listed_[unmet_[next_]];
    if (place != listed.line) return;
    const std::optional<ParsedLine> parsed = overlong ? std::nullopt : ParseLine(line);
    if (!parsed || platform::NameHash(parsed->name, check_.seed_) != listed.hash) {
      // Nothing is named from here on, and Unnamed keeps counting the files left over.
      differs_ = true;
      return;
    }
    ++next_;
    named(std::string(parsed->name));
  });
}

}  // namespace engine
