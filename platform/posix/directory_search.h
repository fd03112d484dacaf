// One directory's entries as a search reports them.
#ifndef VASTOR_PLATFORM_POSIX_DIRECTORY_SEARCH_H_
#define VASTOR_PLATFORM_POSIX_DIRECTORY_SEARCH_H_

#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/posix/attribute_store.h"
#include "platform/posix/change_stamps.h"

namespace platform::posix {

// The files and directories of host_dir whose names (in the current code
// page, with '?' for each character it cannot write) match mask and that
// attribute_mask admits, in the order of Windows' usual file system. Other
// kinds of entry (pipes, devices, sockets, dangling links) are left out.
std::vector<SearchRec> SearchDirectory(const std::string& host_dir, const std::string& mask,
                                       int attribute_mask, AttributeStore& store,
                                       ChangeStamps& stamps);

}  // namespace platform::posix

#endif  // VASTOR_PLATFORM_POSIX_DIRECTORY_SEARCH_H_
