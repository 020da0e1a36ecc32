#include "shell/preview_route.hpp"

#include <httplib.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

#include "cleanup/image_preview.hpp"
#include "logging/log.hpp"
#include "shell/http_errors.hpp"
#include "shell/log_target.hpp"

namespace pelmora::shell {
namespace {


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
    auto image = cleanup::open_image_file(path);
    if (!image) {
        refuse(res, 404, image.error());
        return;
    }
    res.status = 200;
    res.set_header("X-Content-Type-Options", "nosniff");
    if (image->size == 0) {
        // The library takes a provider of no length for one without a length.
        res.set_content("", image->mime);
        return;
    }
    // Sent from the descriptor a block at a time: the file is never held in
    // memory, and the answer is the length the file had when it was opened.
    auto fd = std::make_shared<platform::UniqueFd>(std::move(image->fd));
    res.set_content_provider(
        static_cast<size_t>(image->size), image->mime,
        [fd](size_t offset, size_t length, httplib::DataSink& sink) {
            char block[64 * 1024];
            ssize_t n = ::pread(fd->get(), block, std::min(length, sizeof block), static_cast<off_t>(offset));
            // A file that shrank or failed leaves the answer short: end the
            // connection rather than send a length the bytes do not fill.
            return n > 0 && sink.write(block, static_cast<size_t>(n));
        },
        [fd](bool) { fd->reset(); });
}

}  // namespace pelmora::shell
