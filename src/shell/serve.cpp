#include <cstdio>

#include "logging/sink.hpp"
#include "shell/browser_server.hpp"
#include "shell/shell.hpp"
#include "shell/token.hpp"

namespace pelmora::shell {

int run_server(int port) {
    auto token = random_token();
    if (!token) {
        std::fprintf(stderr, "pelmora: %s\n", token.error().c_str());
        return 1;
    }
    BrowserServer server(*token);
    auto bound = server.start(port);
    if (!bound) {
        std::fprintf(stderr, "pelmora: %s\n", bound.error().c_str());
        logging::flush_logging();
        return 1;
    }
    std::printf("Pelmora is running in browser mode. Open this address in a browser:\n%s\n",
                server.address().c_str());
    std::fflush(stdout);
    server.wait();
    logging::flush_logging();
    return 0;
}

}  // namespace pelmora::shell
