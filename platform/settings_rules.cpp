/*
 * Reads settings text and turns its entries into checked values in Settings. Section and setting
 * names match in any ASCII case, and a value is stored only after its checks pass. Reading
 * problems are thrown as SettingsError, while a bad entry comes back as words for the caller to
 * report.
 */
#include "platform/settings_rules.h"

#include <cctype>
#include <charconv>
#include <stdexcept>

#include "platform/code_page.h"

namespace platform {

std::string ReadSettingsText(std::FILE* file, const std::string& path) {
  std::string text;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0) {
    text.append(buffer, n);
    // Checked after each piece, so at most one buffer is held beyond the limit; exactly 1 MiB
    // still passes.
    if (text.size() > (1 << 20)) throw SettingsError(path + ": is too large for a settings file");
  }
  // fread returns 0 at the end and on an error alike; only ferror tells them apart.
  if (std::ferror(file)) throw SettingsError(path + ": cannot be read");
  if (text.find('\0') != std::string::npos) throw SettingsError(path + ": is not a text file");
  return text;
}

std::optional<char> DriveLetter(const std::string& text) {
  if (text.size() != 1 || !std::isalpha(static_cast<unsigned char>(text[0]))) return std::nullopt;
  return static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
}

bool SameAscii(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

std::optional<std::string> ApplySharedSetting(Settings& settings, const std::string& section,
                                              const std::string& name, const std::string& value) {
  if (SameAscii(section, "Names")) {
    if (!SameAscii(name, "CodePage")) return "unknown setting \"" + name + "\"";
    int number = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
    // from_chars stops at the first character that is no digit: "1250x" parses as 1250 but leaves
    // end short of the text's end, and is refused.
    if (ec != std::errc() || end != value.data() + value.size()) {
      return "CodePage needs a number, not \"" + value + "\"";
    }
    try {
      // Built only for its constructor's check; when that throws, the old code page stays.
      CodePage probe(number);
    } catch (const std::invalid_argument& e) {
      return e.what();
    }
    settings.code_page = number;
    return "";
  }
  if (SameAscii(section, "Aliases")) {
    if (value.size() < 3 || !DriveLetter(value.substr(0, 1)) || value[1] != ':' ||
        (value[2] != '\\' && value[2] != '/')) {
      return "alias " + name + " needs a full drive path such as C:\\Data, not \"" + value + "\"";
    }
    std::string key = name;
    // An alias that differs only in case replaces the value under the spelling already stored:
    // "data" after "Data" updates "Data".
    for (const auto& [existing, path] : settings.aliases) {
      if (SameAscii(existing, name)) key = existing;
    }
    settings.aliases[key] = value;
    return "";
  }
  return std::nullopt;
}

}  // namespace platform
