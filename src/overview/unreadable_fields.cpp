#include "overview/unreadable_fields.hpp"

#include "base/json_write.hpp"
#include "platform/text.hpp"

namespace pelmora::overview {

void add_unreadable_fields(Json& answer, const UnreadableSummary& unreadable) {
    Json paths = Json::array();
    for (const std::string& path : unreadable.paths) paths.push_back(platform::lossy_utf8(path));
    set_member(answer, "unreadable_folder_count", unreadable.count);
    set_member(answer, "unreadable_folders", std::move(paths));
}

}  // namespace pelmora::overview
