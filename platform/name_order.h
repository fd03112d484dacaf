// The order in which Windows' usual file system lists a directory: names
// compared as upper-cased UTF-16 code units.
#ifndef VASTOR_PLATFORM_NAME_ORDER_H_
#define VASTOR_PLATFORM_NAME_ORDER_H_

#include <string>

namespace platform {

// The sort key of a host name (UTF-8).
std::u16string NameOrderKey(const std::string& host_name);
// True when host name a comes before b (ties broken by the raw bytes, so
// that the order is total).
bool NameOrderLess(const std::string& a, const std::string& b);

}  // namespace platform

#endif  // VASTOR_PLATFORM_NAME_ORDER_H_
