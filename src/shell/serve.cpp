#include <cstdio>

#include "logging/sink.hpp"
#include "platform/console.hpp"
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
    // The address alone on standard output, for whoever started the server;
    // a person at a terminal is also told what it is.
    if (platform::is_terminal(stderr))
        std::fputs("Pelmora is running in browser mode. Open this address in a browser (Ctrl+C stops it):\n",
                   stderr);
    std::printf("%s\n", server.address().c_str());
    std::fflush(stdout);
    server.wait();
    logging::flush_logging();
    return 0;
}

}  // namespace pelmora::shell
