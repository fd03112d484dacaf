#include <errno.h>
#include <sys/xattr.h>

#include <cstdio>
#include <cstdlib>

#include "platform/posix/attribute_store.h"

namespace platform::posix {
namespace {

constexpr char kDosAttribName[] = "user.DOSATTRIB";
constexpr char kOldStampName[] = "user.vastor.stamp";

bool Unsupported(int error_number) { return error_number == ENOTSUP || error_number == EOPNOTSUPP; }

// Reads an extended attribute as text; false with errno set when absent.
bool ReadXattr(const std::string& path, const char* name, std::string* value) {
  char buffer[256];
  const ssize_t n = getxattr(path.c_str(), name, buffer, sizeof(buffer) - 1);
  if (n < 0) return false;
  value->assign(buffer, static_cast<size_t>(n));
  return true;
}

// "0x%x" as Samba and Wine write it (Samba may follow it with a NUL and a
// binary blob, which is left alone).
std::optional<int> ParseHex(const std::string& text) {
  if (text.size() < 3 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) return std::nullopt;
  char* end = nullptr;
  const long value = std::strtol(text.c_str() + 2, &end, 16);
  if (end == text.c_str() + 2 || value < 0 || value > 0xFFFF) return std::nullopt;
  return static_cast<int>(value);
}

class XattrStore final : public AttributeStore {
 public:
  explicit XattrStore(std::unique_ptr<AttributeStore> fallback) : fallback_(std::move(fallback)) {}

  std::optional<DosRecord> Load(const std::string& host_path, const struct stat& st) override {
    std::string text;
    if (!ReadXattr(host_path, kDosAttribName, &text)) {
      if (Unsupported(errno)) return fallback_->Load(host_path, st);
      return std::nullopt;
    }
    const std::optional<int> attributes = ParseHex(text);
    if (!attributes) return std::nullopt;
    DosRecord record;
    record.attributes = *attributes;
    return record;
  }

  int Save(const std::string& host_path, const struct stat& st, const DosRecord& record) override {
    char value[32];
    const int length = std::snprintf(value, sizeof(value), "0x%x", record.attributes);
    if (setxattr(host_path.c_str(), kDosAttribName, value, static_cast<size_t>(length), 0) != 0) {
      if (Unsupported(errno)) return fallback_->Save(host_path, st, record);
      return errno;
    }
    // Older versions kept a stamp beside the value; stamps live in the state
    // folder now (a stamp in the file moved its change time).
    if (removexattr(host_path.c_str(), kOldStampName) != 0 && errno != ENODATA) return errno;
    return 0;
  }

  // Extended attributes travel with the file itself.
  void Moved(const std::string& from, const std::string& to) override {
    fallback_->Moved(from, to);
  }
  void Removed(const std::string& host_path) override { fallback_->Removed(host_path); }

 private:
  std::unique_ptr<AttributeStore> fallback_;
};

}  // namespace

std::unique_ptr<AttributeStore> NewXattrStore(std::unique_ptr<AttributeStore> fallback) {
  return std::make_unique<XattrStore>(std::move(fallback));
}

}  // namespace platform::posix
