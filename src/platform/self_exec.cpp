#include "platform/self_exec.hpp"

#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>

namespace pelmora::platform {
namespace {

// Kernels from 6.3 on want an explicit choice of executable memory files;
// older ones refuse the unknown flag, so it is tried first and then left out.
constexpr unsigned kMemfdExec = 0x0010U;

int memory_file(const char* name) {
    int fd = ::memfd_create(name, MFD_CLOEXEC | kMemfdExec);
    if (fd < 0 && errno == EINVAL) fd = ::memfd_create(name, MFD_CLOEXEC);
    return fd;
}

}  // namespace

int exec_image(std::span<const unsigned char> image, const char* name, char* const argv[]) {
    const int fd = memory_file(name);
    if (fd < 0) return errno;
    for (size_t done = 0; done < image.size();) {
        const ssize_t n = ::write(fd, image.data() + done, image.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : EIO;
            ::close(fd);
            return error;
        }
        done += static_cast<size_t>(n);
    }
    ::fexecve(fd, argv, environ);
    const int error = errno;
    ::close(fd);
    return error;
}

void name_process(const char* name) { ::prctl(PR_SET_NAME, name, 0, 0, 0); }

}  // namespace pelmora::platform
