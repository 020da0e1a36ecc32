#include "platform/open_files.hpp"

#include <sys/resource.h>

#include <limits>

namespace pelmora::platform {

uint64_t open_file_limit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1024;
    if (limit.rlim_cur == RLIM_INFINITY) return std::numeric_limits<uint64_t>::max();
    return limit.rlim_cur;
}

}  // namespace pelmora::platform
