#include <cstdio>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "app/cli.hpp"
#include "app/startup.hpp"
#include "logging/sink.hpp"
#ifdef PELMORA_HAVE_SHELL
#include "shell/shell.hpp"
#endif

int main(int argc, char** argv) {
    CLI::App cli{"Pelmora: find what takes space and clean it up"};
    cli.require_subcommand(0, 1);

    auto* call = cli.add_subcommand("call", "Run one command and print its JSON answer");
    std::string command;
    std::optional<std::string> json_args;
    bool events = false;
    call->add_option("command", command, "Command name")->required();
    call->add_option("args", json_args, "Arguments as one JSON object");
    call->add_flag("--events", events, "Write events as JSON lines to standard error");

    auto* serve = cli.add_subcommand("serve", "Serve the interface to a browser on 127.0.0.1");
    int port = 0;
    serve->add_option("--port", port, "Port to listen on (default: any free port)")
        ->check(CLI::Range(0, 65535));

    CLI11_PARSE(cli, argc, argv);

    if (call->parsed()) {
        // Standard output carries only the answer.
        pelmora::logging::set_console_stream(stderr);
        pelmora::app::start_up();
        return pelmora::app::run_call(command, json_args, events);
    }
    pelmora::app::start_up();
#ifdef PELMORA_HAVE_SHELL
    if (serve->parsed()) return pelmora::shell::run_server(port);
    if (auto code = pelmora::shell::run_window()) return *code;
    std::fprintf(stderr, "pelmora: no display could be opened; starting browser mode instead\n");
    return pelmora::shell::run_server(port);
#else
    std::fprintf(stderr, "pelmora: this build has no window and no browser mode; use `pelmora call`\n");
    return 2;
#endif
}
