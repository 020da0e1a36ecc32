#pragma once
// Structured diagnostic records: level, target module, message and named
// fields, written to the daily log file and to a console copy.
//
// Use the LOG_* macros: they check the level limit first, so a record below
// the limit costs no formatting at all.
#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <fmt/format.h>

namespace pelmora::logging {

enum class Level { Trace = 0, Debug = 1, Info = 2, Warn = 3, Error = 4 };

// A named field; the value is already rendered as it appears in the line.
struct Field {
    std::string name;
    std::string value;

    Field(std::string n, std::string v) : name(std::move(n)), value(std::move(v)) {}
    Field(std::string n, const char* v) : name(std::move(n)), value(v) {}
    Field(std::string n, std::string_view v) : name(std::move(n)), value(v) {}
    Field(std::string n, bool v) : name(std::move(n)), value(v ? "true" : "false") {}
    template <class T>
        requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>)
    Field(std::string n, T v) : name(std::move(n)), value(fmt::to_string(v)) {}
};

// Debug form of an optional value, as span fields are recorded: Some(500) / None.
template <class T>
std::string debug_opt(const std::optional<T>& v) {
    return v ? fmt::format("Some({})", *v) : std::string("None");
}

// True when a record of this level from this target passes the filter.
bool enabled(Level level, std::string_view target);

// Formats and hands one record to the sink. Prefer the macros.
void write(Level level, std::string_view target, const char* file, int line, std::string message,
           std::vector<Field> fields);

// A span lasts for its scope on the current thread; records written on that
// thread inside it carry "name{fields}:" as context. Spans do not follow work
// to other threads.
class Span {
public:
    Span(std::string name, std::vector<Field> fields = {});
    ~Span();
    Span(const Span&) = delete;
    Span& operator=(const Span&) = delete;
};

}  // namespace pelmora::logging

namespace pelmora::logging {

// Where the project-relative part of a source path starts: at its last "src/"
// or "tests/" component. The compiler may be given an absolute path or, under
// a compiler cache that shares results between checkouts, one relative to the
// build folder; records name the file the same way either way.
constexpr std::size_t source_offset(std::string_view file) {
    std::size_t offset = 0;
    for (std::size_t i = 0; i < file.size(); ++i) {
        if (i > 0 && file[i - 1] != '/') continue;
        std::string_view rest = file.substr(i);
        if (rest.starts_with("src/") || rest.starts_with("tests/")) offset = i;
    }
    return offset;
}

}  // namespace pelmora::logging

#define PELMORA_LOG_AT(lvl, target, msg, ...)                                                    \
    do {                                                                                         \
        if (::pelmora::logging::enabled((lvl), (target)))                                        \
            ::pelmora::logging::write(                                                           \
                (lvl), (target),                                                                 \
                __FILE__ + std::integral_constant<std::size_t,                                   \
                                                  ::pelmora::logging::source_offset(__FILE__)>::value, \
                __LINE__, (msg), {__VA_ARGS__});                                                 \
    } while (0)

// LOG_INFO("pelmora_lib::junk", fmt::format("Found {} items", n), {"count", n});
#define LOG_TRACE(target, msg, ...) PELMORA_LOG_AT(::pelmora::logging::Level::Trace, target, msg, __VA_ARGS__)
#define LOG_DEBUG(target, msg, ...) PELMORA_LOG_AT(::pelmora::logging::Level::Debug, target, msg, __VA_ARGS__)
#define LOG_INFO(target, msg, ...) PELMORA_LOG_AT(::pelmora::logging::Level::Info, target, msg, __VA_ARGS__)
#define LOG_WARN(target, msg, ...) PELMORA_LOG_AT(::pelmora::logging::Level::Warn, target, msg, __VA_ARGS__)
#define LOG_ERROR(target, msg, ...) PELMORA_LOG_AT(::pelmora::logging::Level::Error, target, msg, __VA_ARGS__)
