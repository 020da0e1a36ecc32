#include "shell/preview_route.hpp"

#include <httplib.h>

#include "cleanup/image_preview.hpp"
#include "logging/log.hpp"
#include "shell/http_errors.hpp"

namespace pelmora::shell {
namespace {

constexpr const char* kTarget = "pelmora_lib::shell";

}  // namespace

void answer_preview(const httplib::Request& req, httplib::Response& res) {
    // A file's bytes may change between two looks at it; nothing may keep them.
    res.set_header("Cache-Control", "no-store");
    if (!req.has_param("path")) {
        refuse(res, 400, "Bad request: the picture must be named by a path query value");
        return;
    }
    std::string path = req.get_param_value("path");
    LOG_DEBUG(kTarget, "Browser-mode picture preview", {"path", path});
    auto image = cleanup::read_image_file(path);
    if (!image) {
        refuse(res, 404, image.error());
        return;
    }
    res.status = 200;
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_content(image->bytes, image->mime);
}

}  // namespace pelmora::shell
