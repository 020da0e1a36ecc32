#include "logging/sink.hpp"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "logging/paths.hpp"
#include "platform/console.hpp"
#include "platform/text.hpp"

namespace pelmora::logging {
namespace {

std::atomic<Sink*> g_sink{nullptr};
std::unique_ptr<Sink> g_owned;  // keeps the installed sink alive for the process
std::mutex g_install_mu;
std::once_flag INIT_LOGGING;
std::FILE* g_console = stdout;
Level g_console_level = Level::Trace;

thread_local std::vector<SpanFrame> t_spans;

}  // namespace

Sink::Sink(SinkConfig config)
    : config_(std::move(config)),
      most_verbose_(config_.filter.most_verbose()),
      file_(config_.dir, config_.file_prefix),
      writer_(config_.queue_capacity, [this](const QueuedLine& line) {
          if (file_.write(line)) return;
          if (!file_failed_) {
              file_failed_ = true;
              std::fprintf(stderr, "pelmora: cannot write the log file %s (%s); logging to the console only\n",
                           file_.path_for(line.date).c_str(), std::strerror(file_.last_error()));
          }
      }) {}

bool Sink::enabled(Level level, std::string_view target) const {
    return level >= most_verbose_ && config_.filter.allows(level, target);
}

void Sink::write(Level level, std::string_view target, std::string_view file, int line,
                 std::string_view message, const std::vector<Field>& fields) {
    Record r;
    r.time = config_.clock();
    r.level = level;
    r.thread_id = current_thread_number();
    r.spans = t_spans.empty() ? nullptr : &t_spans;
    r.target = target;
    r.file = file;
    r.line = line;
    r.message = message;
    r.fields = &fields;
    std::string plain = format_record(r, false);
    if (config_.console && level >= config_.console_level) {
        std::string shown = config_.color ? format_record(r, true) : plain;
        shown += '\n';
        std::fwrite(shown.data(), 1, shown.size(), config_.console);
    }
    plain += '\n';
    writer_.submit(QueuedLine{utc_date(r.time), std::move(plain)});
}

bool enabled(Level level, std::string_view target) {
    Sink* s = g_sink.load(std::memory_order_acquire);
    return s && s->enabled(level, target);
}

void write(Level level, std::string_view target, const char* file, int line, std::string message,
           std::vector<Field> fields) {
    Sink* s = g_sink.load(std::memory_order_acquire);
    if (s) s->write(level, target, file, line, message, fields);
}

Span::Span(std::string name, std::vector<Field> fields) {
    t_spans.push_back(SpanFrame{std::move(name), std::move(fields)});
}

Span::~Span() { t_spans.pop_back(); }

void set_console_stream(std::FILE* stream) { g_console = stream; }

void set_console_level(Level level) { g_console_level = level; }

bool console_colour(std::FILE* console) {
    const char* no_color = std::getenv("NO_COLOR");
    if (no_color && *no_color) return false;
    return platform::is_terminal(console);
}

Filter filter_for_mode(bool debug) {
    if (const char* env = std::getenv(kFilterEnvVar); env && *env) {
        if (auto f = parse_filter(env)) return *f;
    }
    return *parse_filter(debug ? kDebugFilter : kDefaultFilter);
}

void install_sink(std::unique_ptr<Sink> sink) {
    std::lock_guard lock(g_install_mu);
    g_sink.store(sink.get(), std::memory_order_release);
    // The previous sink may still be used by a thread that loaded it; keep it
    // alive (tests only install a handful).
    static std::vector<std::unique_ptr<Sink>> retired;
    if (g_owned) retired.push_back(std::move(g_owned));
    g_owned = std::move(sink);
}

void init_logging_with_level(bool debug) {
    std::call_once(INIT_LOGGING, [debug] {
        auto dir = log_dir();
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);  // a failure shows when the file is opened

        SinkConfig cfg;
        cfg.dir = dir;
        cfg.file_prefix = debug ? "pelmora-debug.log" : "pelmora.log";
        cfg.filter = filter_for_mode(debug);
        cfg.console = g_console;
        cfg.console_level = g_console_level;
        cfg.color = console_colour(g_console);
        install_sink(std::make_unique<Sink>(std::move(cfg)));

        std::string dir_text = platform::lossy_utf8(dir);
        if (debug) {
            LOG_INFO("pelmora_lib::logging",
                     "Pelmora DEBUG logging initialized - file paths will be logged",
                     {"log_dir", dir_text});
        } else {
            LOG_INFO("pelmora_lib::logging", "Pelmora logging initialized", {"log_dir", dir_text});
        }
    });
}

void flush_logging() {
    Sink* s = g_sink.load(std::memory_order_acquire);
    if (s) s->flush();
    if (g_console) std::fflush(g_console);
}

}  // namespace pelmora::logging
