// One JSON document written to a file as it is made, so that a listing of
// any length takes no more memory than one entry: the punctuation of the
// open objects and arrays is kept here, every key and value is serialized
// by nlohmann-json. Text that is not valid UTF-8 (a host path) is written
// with U+FFFD in place of the bytes that are not.
#ifndef VASTOR_CLI_JSON_STREAM_H_
#define VASTOR_CLI_JSON_STREAM_H_

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace cli {

class JsonStream {
 public:
  explicit JsonStream(std::FILE* out) : out_(out) {}

  // Objects and arrays: as an array's element (or the document) without a
  // key, as an object's member with one.
  void BeginObject();
  void BeginObject(const std::string& key);
  void BeginArray(const std::string& key);
  void End();
  // A member of the open object, or an element of the open array.
  void Member(const std::string& key, const nlohmann::json& value);
  void Element(const nlohmann::json& value);
  // Closes everything still open and ends the document's line.
  void Finish();
  // How many objects and arrays are open.
  size_t Depth() const { return open_.size(); }

 private:
  struct Open {
    char closing;
    bool empty = true;
  };
  // The comma (and key) that come before a new member or element.
  void Next(const std::string* key);
  void Write(const nlohmann::json& value);
  void Put(char c);

  std::FILE* out_;
  std::vector<Open> open_;
};

}  // namespace cli

#endif  // VASTOR_CLI_JSON_STREAM_H_
