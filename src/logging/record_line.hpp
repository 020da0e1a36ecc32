#pragma once
// The one-line text form of a record, shared by the file and the console.
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "logging/log.hpp"

namespace pelmora::logging {

struct SpanFrame {
    std::string name;
    std::vector<Field> fields;
};

struct Record {
    std::chrono::system_clock::time_point time;
    Level level = Level::Info;
    unsigned thread_id = 0;
    const std::vector<SpanFrame>* spans = nullptr;
    std::string_view target;
    std::string_view file;
    int line = 0;
    std::string_view message;
    const std::vector<Field>* fields = nullptr;
};

std::string_view level_name(Level level);

// 2025-03-07T14:05:09.123456Z
std::string rfc3339_micros(std::chrono::system_clock::time_point t);

// YYYY-MM-DD of the UTC date.
std::string utc_date(std::chrono::system_clock::time_point t);

// The record line without a trailing newline; ANSI colours when `color`.
// The message and every field value show control characters escaped (see
// base/control_escape.hpp): what a record carries, a message from the
// interface included, can never end the line or write one of its own.
std::string format_record(const Record& r, bool color);

// Small sequential number of the calling thread, stable for its life.
unsigned current_thread_number();

}  // namespace pelmora::logging
