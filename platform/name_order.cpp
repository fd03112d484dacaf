/*
 * Orders names by an upper-cased UTF-16 key, then by their bytes.
 */
#include "platform/name_order.h"

#include "platform/unicode.h"

namespace platform {

std::u16string NameOrderKey(const std::string& host_name) {
  std::u16string key = Utf8ToUtf16(host_name);
  for (char16_t& unit : key) {
    // Half of a surrogate pair is no character by itself, so it stays unchanged.
    if (unit < 0xD800 || unit > 0xDFFF) unit = static_cast<char16_t>(UnicodeToUpper(unit));
  }
  return key;
}

bool NameOrderLess(const std::string& a, const std::string& b) {
  const std::u16string key_a = NameOrderKey(a);
  const std::u16string key_b = NameOrderKey(b);
  if (key_a != key_b) return key_a < key_b;
  return a < b;
}

}  // namespace platform
