// Exceptions of the framework layer. Every failure that leaves an operation at
// once derives from Exception and carries its message. Messages hold text in
// the ANSI code page of the settings, like every name in the engine; user
// interfaces convert them with CodePage::ToUtf8 before they show them.
#ifndef VASTOR_PLATFORM_ERRORS_H_
#define VASTOR_PLATFORM_ERRORS_H_

#include <stdexcept>
#include <string>
#include <utility>

#include "platform/status.h"

namespace platform {

// The base exception class of the framework. Besides its message, an
// exception may carry the host's own words for the cause ("No space left on
// device") and the kind of the cause, for callers that tell their user more
// than the message.
class Exception : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  Exception(const std::string& message, std::string reason, FailureKind kind = FailureKind::kOther)
      : std::runtime_error(message), reason_(std::move(reason)), kind_(kind) {}
  // The host's description of the cause; empty when none is known.
  const std::string& Reason() const { return reason_; }
  FailureKind Kind() const { return kind_; }

 private:
  std::string reason_;
  FailureKind kind_ = FailureKind::kOther;
};

// The cause of a failure: the host's words where the exception carries
// them, else its message.
std::string ReasonOf(const std::exception& e);
// The kind of the cause; kOther for an exception of another class.
FailureKind KindOf(const std::exception& e);

// "I/O error %d" with the system's error code (Windows numbering).
class EInOutError : public Exception {
 public:
  // kind: where the code alone does not tell it.
  explicit EInOutError(int code);
  EInOutError(int code, FailureKind kind);
  int ErrorCode() const { return code_; }

 private:
  int code_;
};

class EStreamError : public Exception {
 public:
  using Exception::Exception;
};
// "Stream read error": a read that a caller required whole came up short.
class EReadError : public EStreamError {
 public:
  explicit EReadError(std::string reason = "", FailureKind kind = FailureKind::kOther);
};
// "Stream write error": a write that the stream did not take whole.
class EWriteError : public EStreamError {
 public:
  explicit EWriteError(std::string reason = "", FailureKind kind = FailureKind::kOther);
};
// "Cannot open file %s".
class EFOpenError : public EStreamError {
 public:
  explicit EFOpenError(const std::string& name, std::string reason = "",
                       FailureKind kind = FailureKind::kOther);
};
// "Cannot create file %s".
class EFCreateError : public EStreamError {
 public:
  explicit EFCreateError(const std::string& name, std::string reason = "",
                         FailureKind kind = FailureKind::kOther);
};
// "List index out of bounds (%d)".
class EListError : public Exception {
 public:
  explicit EListError(int index);
};

}  // namespace platform

#endif  // VASTOR_PLATFORM_ERRORS_H_
