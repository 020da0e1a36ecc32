#include "cleanup/item_size.hpp"

#include "overview/folder_size.hpp"
#include "platform/dir_entries.hpp"
#include "platform/safe_remove.hpp"

namespace pelmora::cleanup {

ItemSize measure_item(int dir, const std::string& name, platform::FreedFiles* freed) {
    auto own = platform::stat_at(dir, name.c_str(), false);
    if (!own) return {};
    if (own->type != platform::EntryType::Directory) return {freed ? freed->bytes_freed_by(*own) : own->size, false};
    // Through the open folder: the same item, and no limit on the path's length.
    auto path = platform::path_through_descriptor(dir, name);
    return {freed ? overview::get_freed_size(path, *freed).bytes : overview::get_directory_size(path).bytes, true};
}

}  // namespace pelmora::cleanup
