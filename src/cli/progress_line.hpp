#pragma once
// The one line on standard error that follows a running scan: files seen,
// bytes compared when hashing, and the folder being read, cut to the
// terminal's width. Only a terminal gets it; a pipe or a file never does.
#include <cstdio>
#include <mutex>
#include <string>

#include "base/reply.hpp"

namespace pelmora::cli {

// The line for one "scan_progress" payload, at most `columns` characters;
// the folder loses its beginning first ("…" in its place).
std::string progress_text(const Json& payload, size_t columns);

class ProgressLine {
public:
    // Shows nothing unless `stream` is a terminal.
    explicit ProgressLine(std::FILE* stream);
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // Replaces the line with the one for `payload`. Safe from any thread.
    void show(const Json& payload);
    // Erases the line, leaving the cursor where the line began.
    void clear();

private:
    std::FILE* stream_ = nullptr;  // nullptr: not a terminal
    std::mutex mu_;
    bool shown_ = false;  // guarded by mu_
};

}  // namespace pelmora::cli
