#include <cstdio>

#include "shell/shell.hpp"

namespace pelmora::shell {

std::optional<int> run_window() { return std::nullopt; }

int run_server(int) {
    std::fprintf(stderr, "pelmora: browser mode is not available yet\n");
    return 1;
}

}  // namespace pelmora::shell
