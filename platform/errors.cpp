/*
 * Builds the messages, reasons and kinds of the exception classes, and reads reason and kind back
 * from any std::exception.
 */
#include "platform/errors.h"

namespace platform {

std::string ReasonOf(const std::exception& e) {
  const auto* failure = dynamic_cast<const Exception*>(&e);
  // The text of what() stands in for a foreign exception and for one with an empty reason, such as
  // EInOutError, which passes "" below.
  return failure != nullptr && !failure->Reason().empty() ? failure->Reason() : e.what();
}

FailureKind KindOf(const std::exception& e) {
  const auto* failure = dynamic_cast<const Exception*>(&e);
  // Exceptions from outside this family, such as those of the standard library, count as kOther.
  return failure != nullptr ? failure->Kind() : FailureKind::kOther;
}

// Derives the kind from the code; the constructor below takes it from a caller who knows it
// better.
EInOutError::EInOutError(int code) : EInOutError(code, KindOfError(code)) {}
EInOutError::EInOutError(int code, FailureKind kind)
    : Exception("I/O error " + std::to_string(code), "", kind), code_(code) {}
EReadError::EReadError(std::string reason, FailureKind kind)
    : EStreamError("Stream read error", std::move(reason), kind) {}
EWriteError::EWriteError(std::string reason, FailureKind kind)
    : EStreamError("Stream write error", std::move(reason), kind) {}
EFOpenError::EFOpenError(const std::string& name, std::string reason, FailureKind kind)
    : EStreamError("Cannot open file " + name, std::move(reason), kind) {}
EFCreateError::EFCreateError(const std::string& name, std::string reason, FailureKind kind)
    : EStreamError("Cannot create file " + name, std::move(reason), kind) {}
EListError::EListError(int index)
    : Exception("List index out of bounds (" + std::to_string(index) + ")") {}

}  // namespace platform
