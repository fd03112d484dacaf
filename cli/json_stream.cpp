/*
 * Writes JSON piece by piece, with a stack of the open objects and arrays as its only record of
 * the document. Next puts the separator and key before each value, and End takes the closing
 * character from the top of the stack. The caller must give keys inside objects and none inside
 * arrays, as nothing here checks it.
 */
#include "cli/json_stream.h"

#include "cli/standard_output.h"

namespace cli {

void JsonStream::Next(const std::string* key) {
  if (!open_.empty()) {
    // The first member goes without a comma: 1, 2 and 3 in an array come out as [1,2,3].
    if (!open_.back().empty) Put(',');
    open_.back().empty = false;
  }
  if (key != nullptr) {
    Write(*key);
    Put(':');
  }
}

void JsonStream::Write(const nlohmann::json& value) {
  const std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  std::fwrite(text.data(), 1, text.size(), out_);
  NoteWrite(out_);
}

void JsonStream::Put(char c) {
  std::fputc(c, out_);
  NoteWrite(out_);
}

void JsonStream::BeginObject() {
  Next(nullptr);
  Put('{');
  // Pushed only after Next, which has to mark the enclosing level, not this one, as filled.
  open_.push_back({'}'});
}

void JsonStream::BeginObject(const std::string& key) {
  Next(&key);
  Put('{');
  open_.push_back({'}'});
}

void JsonStream::BeginArray(const std::string& key) {
  Next(&key);
  Put('[');
  open_.push_back({']'});
}

void JsonStream::End() {
  if (open_.empty()) return;
  Put(open_.back().closing);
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
  Put('\n');
  // Buffered bytes may fail only when they are written out, so the stream is flushed before
  // NoteWrite looks at it.
  std::fflush(out_);
  NoteWrite(out_);
}

}  // namespace cli
