#include "platform/errors.h"

namespace platform {

EInOutError::EInOutError(int code)
    : Exception("I/O error " + std::to_string(code)), code_(code) {}
EReadError::EReadError() : EStreamError("Stream read error") {}
EWriteError::EWriteError() : EStreamError("Stream write error") {}
EFOpenError::EFOpenError(const std::string& name)
    : EStreamError("Cannot open file " + name) {}
EFCreateError::EFCreateError(const std::string& name)
    : EStreamError("Cannot create file " + name) {}
EListError::EListError(int index)
    : Exception("List index out of bounds (" + std::to_string(index) + ")") {}

}  // namespace platform
