#include "cleanup/image_preview.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <utility>

#include "cleanup/base64.hpp"
#include "cleanup/image_mime.hpp"
#include "cleanup/log_target.hpp"
#include "logging/log.hpp"
#include "platform/os_error.hpp"
#include "platform/synthetic_fs.hpp"

namespace pelmora::cleanup {
namespace {


Result<ImageSource> read_failure(const std::string& path, const std::string& why) {
    LOG_WARN(kTarget, fmt::format("Failed to read image file {}: {}", path, why));
    return fail(fmt::format("Failed to read file: {}", why));
}

// Whatever the descriptor is, or why it is no file to preview. A pipe or a
// device would block or never end; a file of the kernel's own file systems
// has a size that says nothing of its content.
std::optional<std::string> why_not_previewed(int fd, const struct stat& st) {
    if (S_ISDIR(st.st_mode)) return platform::os_error_text(EISDIR);
    if (!S_ISREG(st.st_mode)) return platform::os_error_text(EINVAL);
    if (platform::on_synthetic_file_system(fd)) return std::string("not a file stored on a disk");
    if (static_cast<uint64_t>(st.st_size) > kMaxPreviewBytes)
        return fmt::format("too large to preview (more than {} MiB)", kMaxPreviewBytes >> 20);
    return std::nullopt;
}

}  // namespace

Result<ImageSource> open_image_file(const std::string& path) {
    struct stat st;
    if (path.find('\0') != std::string::npos || ::stat(path.c_str(), &st) != 0) {
        LOG_WARN(kTarget, fmt::format("Image file does not exist: {}", path));
        return fail(fmt::format("File does not exist: {}", path));
    }
    platform::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!fd || ::fstat(fd.get(), &st) != 0) return read_failure(path, platform::os_error_text(errno));
    if (auto why = why_not_previewed(fd.get(), st)) return read_failure(path, *why);
    return ImageSource{std::string(mime_for_path(path)), std::move(fd), static_cast<uint64_t>(st.st_size)};
}

Result<ImageFile> read_image_file(const std::string& path) {
    auto source = open_image_file(path);
    if (!source) return fail(source.error());
    std::string data(source->size, '\0');
    size_t filled = 0;
    while (filled < data.size()) {
        ssize_t n = ::read(source->fd.get(), data.data() + filled, data.size() - filled);
        if (n > 0) {
            filled += static_cast<size_t>(n);
        } else if (n == 0) {
            break;  // the file shrank since it was opened
        } else if (errno != EINTR) {
            auto failed = read_failure(path, platform::os_error_text(errno));
            return fail(failed.error());
        }
    }
    data.resize(filled);
    return ImageFile{std::move(source->mime), std::move(data)};
}

Reply read_image_base64_command(const std::string& path) {
    LOG_DEBUG(kTarget, fmt::format("Reading image as base64: {}", path));
    auto image = read_image_file(path);
    if (!image) return fail(image.error());
    std::string url = fmt::format("data:{};base64,", image->mime);
    base64_append(image->bytes, url);
    return Json(std::move(url));
}

}  // namespace pelmora::cleanup
