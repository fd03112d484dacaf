// A store of attribute records that knows the temporary files the layer
// has just made: until a record is saved for one, it has none, so moving it
// into its target's place carries nothing along (a store that keeps a log
// would otherwise write a line per restored file).
#ifndef VASTOR_PLATFORM_POSIX_FRESH_FILE_RECORDS_H_
#define VASTOR_PLATFORM_POSIX_FRESH_FILE_RECORDS_H_

#include <memory>
#include <string>
#include <unordered_set>

#include "platform/posix/attribute_store.h"

namespace platform::posix {

class FreshFileRecords final : public AttributeStore {
 public:
  explicit FreshFileRecords(std::unique_ptr<AttributeStore> store) : store_(std::move(store)) {}

  // The layer made the file at host_path and saved no record for it.
  void MadeFresh(const std::string& host_path) { fresh_.insert(host_path); }

  std::optional<DosRecord> Load(const std::string& host_path, const struct stat& st) override {
    return store_->Load(host_path, st);
  }
  int Save(const std::string& host_path, const struct stat& st, const DosRecord& record) override {
    fresh_.erase(host_path);
    return store_->Save(host_path, st, record);
  }
  void Moved(const std::string& from, const std::string& to) override {
    if (fresh_.erase(from) == 0) store_->Moved(from, to);
  }
  void Removed(const std::string& host_path) override {
    fresh_.erase(host_path);
    store_->Removed(host_path);
  }

 private:
  std::unique_ptr<AttributeStore> store_;
  std::unordered_set<std::string> fresh_;
};

}  // namespace platform::posix

#endif  // VASTOR_PLATFORM_POSIX_FRESH_FILE_RECORDS_H_
