#include "platform/errors.h"

namespace platform {

std::string ReasonOf(const std::exception& e) {
  const auto* failure = dynamic_cast<const Exception*>(&e);
  return failure != nullptr && !failure->Reason().empty() ? failure->Reason() : e.what();
}

EInOutError::EInOutError(int code) : Exception("I/O error " + std::to_string(code)), code_(code) {}
EReadError::EReadError(std::string reason) : EStreamError("Stream read error", std::move(reason)) {}
EWriteError::EWriteError(std::string reason)
    : EStreamError("Stream write error", std::move(reason)) {}
EFOpenError::EFOpenError(const std::string& name, std::string reason)
    : EStreamError("Cannot open file " + name, std::move(reason)) {}
EFCreateError::EFCreateError(const std::string& name, std::string reason)
    : EStreamError("Cannot create file " + name, std::move(reason)) {}
EListError::EListError(int index)
    : Exception("List index out of bounds (" + std::to_string(index) + ")") {}

}  // namespace platform
