#pragma once
// The fields every scan answer carries about the folders it could not read:
// "unreadable_folder_count" and "unreadable_folders" (the first few paths).
#include "base/reply.hpp"
#include "base/unreadable_folders.hpp"

namespace pelmora::overview {

void add_unreadable_fields(Json& answer, const UnreadableSummary& unreadable);

}  // namespace pelmora::overview
