#include "cleanup/delete_result.hpp"

namespace pelmora::cleanup {

void to_json(Json& j, const DeleteResult& r) {
    j = Json::object();
    j["deleted_count"] = r.deleted_count;
    j["deleted_size"] = r.deleted_size;
    j["failed"] = r.failed;
    j["trashed"] = r.trashed;
}

}  // namespace pelmora::cleanup
