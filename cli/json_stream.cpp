#include "cli/json_stream.h"

namespace cli {

void JsonStream::Next(const std::string* key) {
  if (!open_.empty()) {
    if (!open_.back().empty) std::fputc(',', out_);
    open_.back().empty = false;
  }
  if (key != nullptr) {
    Write(*key);
    std::fputc(':', out_);
  }
}

void JsonStream::Write(const nlohmann::json& value) {
  const std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  std::fwrite(text.data(), 1, text.size(), out_);
}

void JsonStream::BeginObject() {
  Next(nullptr);
  std::fputc('{', out_);
  open_.push_back({'}'});
}

void JsonStream::BeginObject(const std::string& key) {
  Next(&key);
  std::fputc('{', out_);
  open_.push_back({'}'});
}

void JsonStream::BeginArray(const std::string& key) {
  Next(&key);
  std::fputc('[', out_);
  open_.push_back({']'});
}

void JsonStream::End() {
  if (open_.empty()) return;
  std::fputc(open_.back().closing, out_);
  open_.pop_back();
}

void JsonStream::Member(const std::string& key, const nlohmann::json& value) {
  Next(&key);
  Write(value);
}

void JsonStream::Element(const nlohmann::json& value) {
  Next(nullptr);
  Write(value);
}

void JsonStream::Finish() {
  while (!open_.empty()) End();
  std::fputc('\n', out_);
  std::fflush(out_);
}

}  // namespace cli
