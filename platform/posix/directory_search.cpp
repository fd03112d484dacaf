/*
 * Reads one host folder and turns its entries into search records, sorted by name. The cheap tests
 * come first, the name mask and then the kind of entry; only then are the stored attributes and
 * stamps looked up and held against the attribute mask. A folder that cannot be opened gives an
 * empty list, and an entry whose status cannot be read is left out.
 */
#include "platform/posix/directory_search.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

#include "platform/code_page.h"
#include "platform/fat_time.h"
#include "platform/name_order.h"
#include "platform/paths.h"

namespace platform::posix {
namespace {

// The bits that keep an entry out unless the mask has them.
constexpr int kAdmissionBits = kFaHidden | kFaSysFile | kFaVolumeId | kFaDirectory;

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

}  // namespace

std::vector<SearchRec> SearchDirectory(const std::string& host_dir, const std::string& mask,
                                       int attribute_mask, AttributeStore& store,
                                       ChangeStamps& stamps) {
  std::unique_ptr<DIR, DirCloser> handle(opendir(host_dir.c_str()));
  if (!handle) return {};
  const std::string prefix = host_dir == "/" ? "" : host_dir;
  const CodePage& cp = CodePage::Current();
  std::vector<std::pair<std::string, SearchRec>> found;
  while (const dirent* entry = readdir(handle.get())) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    SearchRec rec;
    rec.Name = cp.FromUtf8Lossy(name);
    if (!MatchesMask(rec.Name, mask)) continue;
    struct stat st;
    if (fstatat(dirfd(handle.get()), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    const bool link = S_ISLNK(st.st_mode);
    // A link is described by what it points to; one that leads nowhere is
    // described as itself.
    struct stat target;
    if (link && fstatat(dirfd(handle.get()), name.c_str(), &target, 0) == 0) st = target;
    // A dangling link still has the link's own status here, so it counts as not a file.
    const bool not_a_file = !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
    if (not_a_file && (attribute_mask & kFaNotAFile) == 0) continue;
    const std::string host = prefix + "/" + name;
    const std::optional<DosRecord> record = store.Load(host, st);
    const bool stamped = NeedsStamp(st, record) && stamps.Matches(host, st);
    rec.Attr = DosAttributes(st, record, stamped) | (link ? kFaSymLink : 0) |
               (not_a_file ? kFaNotAFile : 0);
    rec.HostName = name;
    // A hidden directory searched for with kFaDirectory alone has kFaHidden left over and is
    // skipped; read-only and archive are not among these bits and keep nothing out.
    if ((rec.Attr & kAdmissionBits & ~attribute_mask) != 0) continue;
    rec.Time = UnixToFatTime(st.st_mtim.tv_sec);
    rec.Size = S_ISDIR(st.st_mode) ? 0 : static_cast<int64_t>(st.st_size);
    found.emplace_back(name, std::move(rec));
  }
  // Sorts by the host's name, not by rec.Name, in which different names can become equal through
  // lossy conversion.
  std::sort(found.begin(), found.end(),
            [](const auto& a, const auto& b) { return NameOrderLess(a.first, b.first); });
  std::vector<SearchRec> result;
  result.reserve(found.size());
  for (auto& entry : found) result.push_back(std::move(entry.second));
  return result;
}

}  // namespace platform::posix
