#pragma once
// The process-wide log sink: level filter, then the file (through the lossy
// queue and its writer thread) and the console copy.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "logging/file_writer.hpp"
#include "logging/filter.hpp"
#include "logging/record_line.hpp"

namespace pelmora::logging {

inline constexpr size_t kQueueCapacity = 128000;
inline constexpr const char* kDefaultFilter = "info";
inline constexpr const char* kDebugFilter = "pelmora=debug,info";
inline constexpr const char* kFilterEnvVar = "PELMORA_LOG";

struct SinkConfig {
    std::filesystem::path dir;
    std::string file_prefix = "pelmora.log";
    Filter filter;
    std::FILE* console = stdout;         // nullptr: no console copy
    Level console_level = Level::Trace;  // the console copy leaves out records below this
    bool color = false;
    std::function<std::chrono::system_clock::time_point()> clock = std::chrono::system_clock::now;
    size_t queue_capacity = kQueueCapacity;
};

class Sink {
public:
    explicit Sink(SinkConfig config);
    bool enabled(Level level, std::string_view target) const;
    void write(Level level, std::string_view target, std::string_view file, int line,
               std::string_view message, const std::vector<Field>& fields);
    void flush() { writer_.flush(); }
    const SinkConfig& config() const { return config_; }

private:
    SinkConfig config_;
    Level most_verbose_;
    DailyFile file_;
    bool file_failed_ = false;  // touched only by the writer thread
    AsyncLineWriter writer_;
};

// Console stream for the copy of every record; the CLI sends it to stderr so
// standard output carries only the answer. Call before init.
void set_console_stream(std::FILE* stream);

// The least severe level the console copy shows (the file keeps everything
// the filter lets through). Call before init.
void set_console_level(Level level);

// Colour codes only for a terminal, and never when NO_COLOR is set.
bool console_colour(std::FILE* console);

// The filter text of a mode, unless PELMORA_LOG holds a valid filter.
Filter filter_for_mode(bool debug);

// Log set-up, at most once per process; later calls do nothing.
void init_logging_with_level(bool debug);

// Installs a sink directly (tests); replaces any previous one.
void install_sink(std::unique_ptr<Sink> sink);

// Waits until every queued line reached the file.
void flush_logging();

}  // namespace pelmora::logging
