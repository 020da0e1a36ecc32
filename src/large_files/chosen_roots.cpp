#include "large_files/chosen_roots.hpp"

#include "platform/dir_entries.hpp"

namespace pelmora::large_files {

Result<std::vector<std::string>> existing_roots(const std::vector<std::string>& roots) {
    for (const std::string& root : roots)
        if (!platform::stat_path(root, true, platform::StatDetail::None))
            return fail("Path does not exist: " + root);
    return roots;
}

}  // namespace pelmora::large_files
