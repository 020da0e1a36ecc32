#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/identity.hpp"
#include "app/startup.hpp"
#include "cli/call.hpp"
#include "cli/fronts.hpp"
#include "cli/stop_signals.hpp"
#include "cli/trash_fronts.hpp"
#include "logging/log.hpp"
#include "logging/sink.hpp"
#include "platform/console.hpp"
#ifdef PELMORA_HAVE_SHELL
#include "shell/shell.hpp"
#endif
#ifdef PELMORA_WINDOW_PROGRAM
#include <cerrno>

#include "platform/os_error.hpp"
#include "shell/launch/window_launch.hpp"
#endif
#ifdef PELMORA_HAVE_WINDOW
#include "platform/self_exec.hpp"
#endif

int main(int argc, char** argv) {
    CLI::App cli{"Pelmora: find what takes space and clean it up"};
    cli.require_subcommand(0, 1);
    cli.set_version_flag("--version", std::string("pelmora ") + pelmora::kVersion);
    // Options of the program as a whole are accepted after the subcommand too.
    cli.fallthrough();
    bool verbose = false;
    cli.add_flag("-v,--verbose", verbose, "Copy the diagnostic log's records to standard error (not only "
                                          "warnings and errors)");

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

    pelmora::cli::Fronts fronts(cli);
    pelmora::cli::TrashFronts trash_fronts(cli);
    call->footer("Example:\n  pelmora call format_size '{\"bytes\": 1500}'\n"
                 "  pelmora call scan_large_files '{\"minSizeMb\": 500}' --events");
    serve->footer("Example:\n  pelmora serve --port 8080");
    // After the subcommands, which would otherwise inherit it.
    cli.footer("Run without a subcommand to open the window (or browser mode when there is no display).\n"
               "See `pelmora SUBCOMMAND --help` and man pelmora.");

    // Before parsing, which would already act on such a word as an option.
    if (auto refused = fronts.refuse_options_naming_files(std::vector<std::string>(argv + 1, argv + argc)))
        return *refused;
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help and --version end here with 0; every wrong use is a usage error (2).
        return cli.exit(e) == 0 ? 0 : 2;
    }

    // Standard output carries only what was asked for (the answer, the
    // browser-mode address); standard error only what needs attention, unless
    // asked for more. The window program, started with the same arguments,
    // does the same.
    // `clean` and `restore` name every path that failed, and why, in one
    // message each; the log's records of the same failures stay in its file.
    const std::string subcommand =
        cli.get_subcommands().empty() ? std::string() : cli.get_subcommands().front()->get_name();
    const bool reports_own_failures = subcommand == "clean" || subcommand == "restore";
    pelmora::logging::set_console_stream(reports_own_failures && !verbose ? nullptr : stderr);
    pelmora::logging::set_console_level(verbose ? pelmora::logging::Level::Trace
                                                : pelmora::logging::Level::Warn);
    if (!cli.get_subcommands().empty() && !serve->parsed()) {
        pelmora::cli::catch_stop_signals([] {
            if (pelmora::platform::is_terminal(stderr)) std::fputs("\r\033[K", stderr);
        });
        pelmora::app::start_up();
        int code = call->parsed() ? pelmora::cli::run_call(command, json_args, events)
                                  : fronts.run().or_else([&] { return trash_fronts.run(); }).value_or(2);
        pelmora::logging::flush_logging();
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(code);
    }
#ifdef PELMORA_WINDOW_PROGRAM
    // Before anything is set up: the window program starts the log itself.
    if (!serve->parsed()) {
        const int error = pelmora::shell::exec_window_program(argv);
        if (error == ENOENT)
            std::fprintf(stderr, "pelmora: the desktop window is not installed (on Debian it comes with the "
                                 "package pelmora); starting browser mode instead\n");
        else
            std::fprintf(stderr,
                         "pelmora: the window could not be started (%s); starting browser mode instead\n",
                         pelmora::platform::os_error_text(error).c_str());
    }
#endif
#ifdef PELMORA_HAVE_WINDOW
    pelmora::platform::name_process("pelmora");
#endif
    pelmora::app::start_up();
#ifdef PELMORA_HAVE_SHELL
    int code = 0;
    if (serve->parsed()) {
        code = pelmora::shell::run_server(port);
#ifdef PELMORA_HAVE_WINDOW
    } else if (auto window_code = pelmora::shell::run_window()) {
        code = *window_code;
    } else {
        std::fprintf(stderr, "pelmora: no display could be opened; starting browser mode instead\n");
        code = pelmora::shell::run_server(port);
#else
    } else {
        code = pelmora::shell::run_server(port);
#endif
    }
    // Scans that the user left behind may still run on their own threads;
    // end the process without tearing down objects they might still use.
    pelmora::logging::flush_logging();
    std::fflush(stdout);
    std::_Exit(code);
#else
    std::fprintf(stderr, "pelmora: this build has no window and no browser mode; use `pelmora call`\n");
    return 2;
#endif
}
