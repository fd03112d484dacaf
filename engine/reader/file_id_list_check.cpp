#include "engine/reader/file_id_list_check.h"

#include <charconv>
#include <cstdio>

namespace engine {
namespace {

template <typename T>
bool ParseNumber(const std::string& text, T& value) {
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, value);
  return error == std::errc() && at == end && !text.empty();
}

// A FAT date-time as "2001-03-15 10:30:00"; the raw value when it is -1 or
// out of range.
std::string DateText(int32_t fat) {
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

void FileIdListCheck::Take(const uint8_t* data, size_t count) {
  if (too_long_) return;
  taken_ += static_cast<int64_t>(count);
  if (taken_ > kMaxTextBytes) {
    too_long_ = true;
    listed_.clear();
    partial_.clear();
    return;
  }
  for (size_t i = 0; i < count; ++i) {
    const char c = static_cast<char>(data[i]);
    if (c == '\n' && !partial_.empty() && partial_.back() == '\r') {
      partial_.pop_back();
      ParseLine(partial_);
      partial_.clear();
    } else {
      partial_ += c;
    }
  }
}

bool FileIdListCheck::Finish() {
  if (too_long_) return false;
  // Every line ends with CR LF, the last included.
  if (!partial_.empty()) ++malformed_;
  partial_.clear();
  active_ = true;
  return true;
}

void FileIdListCheck::ParseLine(const std::string& line) {
  const size_t tab = line.rfind('\t');
  const size_t equals = line.rfind('=');
  Listed listed;
  if (tab == std::string::npos || tab == 0 || equals == std::string::npos || equals < tab ||
      !ParseNumber(line.substr(tab + 1, equals - tab - 1), listed.date) ||
      !ParseNumber(line.substr(equals + 1), listed.size)) {
    ++malformed_;
    return;
  }
  listed_.emplace(line.substr(0, tab), listed);
}

std::vector<std::string> FileIdListCheck::Check(const std::string& name, int32_t date,
                                                int64_t size) {
  std::vector<std::string> differences;
  if (!active_) return differences;
  const auto it = listed_.find(name);
  if (it == listed_.end()) {
    differences.push_back("not in the file-ID list");
    return differences;
  }
  it->second.met = true;
  if (it->second.size != size) {
    differences.push_back(std::to_string(size) + " bytes, the file-ID list says " +
                          std::to_string(it->second.size));
  }
  if (it->second.date != date) {
    differences.push_back("dated " + DateText(date) + ", the file-ID list says " +
                          DateText(it->second.date));
  }
  return differences;
}

std::vector<std::string> FileIdListCheck::Unmet() const {
  std::vector<std::string> names;
  for (const auto& [name, listed] : listed_) {
    if (!listed.met) names.push_back(name);
  }
  return names;
}

}  // namespace engine
