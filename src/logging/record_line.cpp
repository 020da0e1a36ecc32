#include "logging/record_line.hpp"

#include <fmt/format.h>

#include <atomic>
#include <ctime>

#include "base/control_escape.hpp"

namespace pelmora::logging {

std::string_view level_name(Level level) {
    switch (level) {
        case Level::Trace: return "TRACE";
        case Level::Debug: return "DEBUG";
        case Level::Info: return "INFO";
        case Level::Warn: return "WARN";
        case Level::Error: return "ERROR";
    }
    return "INFO";
}

namespace {

std::string_view level_colour(Level level) {
    switch (level) {
        case Level::Trace: return "\x1b[35m";
        case Level::Debug: return "\x1b[34m";
        case Level::Info: return "\x1b[32m";
        case Level::Warn: return "\x1b[33m";
        case Level::Error: return "\x1b[31m";
    }
    return "";
}

constexpr std::string_view kDim = "\x1b[2m";
constexpr std::string_view kBold = "\x1b[1m";
constexpr std::string_view kItalic = "\x1b[3m";
constexpr std::string_view kReset = "\x1b[0m";

std::tm utc_tm(std::chrono::system_clock::time_point t) {
    std::time_t secs = std::chrono::system_clock::to_time_t(
        std::chrono::floor<std::chrono::seconds>(t));
    std::tm tm{};
    gmtime_r(&secs, &tm);
    return tm;
}

void append_fields(std::string& out, const std::vector<Field>& fields, bool color) {
    for (const auto& f : fields) {
        out += ' ';
        if (color) out += kItalic;
        out += f.name;
        if (color) out += kReset;
        out += color ? fmt::format("{}={}", kDim, kReset) : std::string("=");
        append_escaped(out, f.value);
    }
}

}  // namespace

std::string rfc3339_micros(std::chrono::system_clock::time_point t) {
    auto tm = utc_tm(t);
    auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                      t - std::chrono::floor<std::chrono::seconds>(t))
                      .count();
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:06}Z", tm.tm_year + 1900,
                       tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, micros);
}

std::string utc_date(std::chrono::system_clock::time_point t) {
    auto tm = utc_tm(t);
    return fmt::format("{:04}-{:02}-{:02}", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

std::string format_record(const Record& r, bool color) {
    std::string out;
    out.reserve(160 + r.message.size());
    if (color) out += kDim;
    out += rfc3339_micros(r.time);
    if (color) out += kReset;
    out += ' ';
    if (color) out += level_colour(r.level);
    out += fmt::format("{:>5}", level_name(r.level));
    if (color) out += kReset;
    out += fmt::format(" ThreadId({:02}) ", r.thread_id);
    if (r.spans) {
        for (const auto& s : *r.spans) {
            if (color) out += kBold;
            out += s.name;
            if (!s.fields.empty()) {
                if (color) out += kReset;
                out += '{';
                bool first = true;
                for (const auto& f : s.fields) {
                    if (!first) out += ' ';
                    first = false;
                    out += f.name + "=";
                    append_escaped(out, f.value);
                }
                out += '}';
                if (color) out += kBold;
            }
            out += ':';
            if (color) out += kReset;
            out += ' ';
        }
    }
    if (color) out += kDim;
    out += fmt::format("{}: {}:{}:", r.target, r.file, r.line);
    if (color) out += kReset;
    out += ' ';
    append_escaped(out, r.message);
    if (r.fields) append_fields(out, *r.fields, color);
    return out;
}

unsigned current_thread_number() {
    static std::atomic<unsigned> next{1};
    thread_local unsigned mine = next.fetch_add(1);
    return mine;
}

}  // namespace pelmora::logging
