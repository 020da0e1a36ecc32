#include "cleanup/image_preview.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "cleanup/base64.hpp"
#include "cleanup/image_mime.hpp"
#include "logging/log.hpp"
#include "platform/os_error.hpp"

namespace pelmora::cleanup {
namespace {

constexpr const char* kTarget = "pelmora_lib";

// The whole file, or the errno value of the failing step. A pipe or a device
// would block or never end, so only regular files (and folders, which fail
// at reading) get that far; the others answer EINVAL.
std::expected<std::string, int> read_whole_file(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return std::unexpected(errno);
    std::string data;
    struct stat st;
    int err = ::fstat(fd, &st) != 0 ? errno : (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) ? 0 : EINVAL;
    if (err != 0) {
        ::close(fd);
        return std::unexpected(err);
    }
    if (st.st_size > 0) data.reserve(static_cast<size_t>(st.st_size));
    char buf[1 << 16];
    while (true) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            data.append(buf, static_cast<size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            int err = errno;
            ::close(fd);
            return std::unexpected(err);
        }
    }
    ::close(fd);
    return data;
}

}  // namespace

Result<ImageFile> read_image_file(const std::string& path) {
    struct stat st;
    if (path.find('\0') != std::string::npos || ::stat(path.c_str(), &st) != 0) {
        LOG_WARN(kTarget, fmt::format("Image file does not exist: {}", path));
        return fail(fmt::format("File does not exist: {}", path));
    }
    auto bytes = read_whole_file(path);
    if (!bytes) {
        std::string text = platform::os_error_text(bytes.error());
        LOG_WARN(kTarget, fmt::format("Failed to read image file {}: {}", path, text));
        return fail(fmt::format("Failed to read file: {}", text));
    }
    return ImageFile{std::string(mime_for_path(path)), std::move(*bytes)};
}

Reply read_image_base64_command(const std::string& path) {
    LOG_DEBUG(kTarget, fmt::format("Reading image as base64: {}", path));
    auto image = read_image_file(path);
    if (!image) return fail(image.error());
    return fmt::format("data:{};base64,{}", image->mime, base64_encode(image->bytes));
}

}  // namespace pelmora::cleanup
