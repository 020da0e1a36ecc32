/*
 * Builds the one-line scan status from a scan_progress payload and redraws it in place on a
 * terminal. progress_text shows either the file count with the current folder or, once hashing has
 * begun, the bytes compared. tail_of trims a text to the width, keeping its end. ProgressLine
 * writes each line after a carriage return and an erase-line sequence, so every show overwrites
 * the last. clear removes the line before the caller prints anything else.
 */
#include "cli/progress_line.hpp"

#include "cli/table.hpp"
#include "overview/format_bytes.hpp"
#include "platform/console.hpp"

namespace pelmora::cli {
namespace {

// Used when the terminal's width cannot be read.
constexpr size_t kDefaultColumns = 80;

uint64_t number_at(const Json& payload, const char* key) {
    auto it = payload.find(key);
    return it != payload.end() && it->is_number_integer() && *it >= 0 ? it->get<uint64_t>() : 0;
}

// The last `width` characters of UTF-8 `text`, "…" first when cut.
std::string tail_of(const std::string& text, size_t width) {
    if (display_width(text) <= width) return text;
    if (width == 0) return {};
    // One column is held back for the "…" that replaces the cut beginning.
    size_t keep = width - 1;
    size_t start = text.size();
    // Walks back from the end, counting a character at each byte that is not a UTF-8 continuation
    // byte (10xxxxxx).
    while (start > 0 && keep > 0) {
        --start;
        if ((static_cast<unsigned char>(text[start]) & 0xC0) != 0x80) --keep;
    }
    while (start < text.size() && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) ++start;
    return "\u2026" + text.substr(start);
}

}  // namespace

std::string progress_text(const Json& payload, size_t columns) {
    const uint64_t files = number_at(payload, "files_scanned");
    std::string line = "Scanning: " + std::to_string(files) + (files == 1 ? " file" : " files");
    // While comparing, the folder of the walk says nothing about the work left.
    if (payload.contains("bytes_to_hash") && number_at(payload, "bytes_hashed") > 0) {
        line = "Comparing: " + overview::format_bytes(number_at(payload, "bytes_hashed")) + " of " +
               overview::format_bytes(number_at(payload, "bytes_to_hash")) + " (" + std::to_string(files) +
               " files seen)";
        return display_width(line) > columns ? tail_of(line, columns) : line;
    }
    std::string folder;
    if (auto it = payload.find("current_folder"); it != payload.end() && it->is_string())
        folder = shown(it->get<std::string>(), Output::Terminal);  // only ever shown on one
    if (display_width(line) >= columns) return tail_of(line, columns);
    if (folder.empty()) return line;
    const size_t room = columns - display_width(line);
    // With 4 columns or fewer left, two would go to the gap and at most two to the folder, so the
    // folder is left out.
    if (room <= 4) return line;
    return line + "  " + tail_of(folder, room - 2);
}

ProgressLine::ProgressLine(std::FILE* stream) : stream_(platform::is_terminal(stream) ? stream : nullptr) {}

void ProgressLine::show(const Json& payload) {
    if (!stream_) return;
    // One column spare: a line that fills the width would wrap on some terminals.
    const size_t columns = static_cast<size_t>(platform::terminal_columns(stream_).value_or(kDefaultColumns));
    // For example, an 80-column terminal gets lines of at most 79 columns.
    std::string text = progress_text(payload, columns > 1 ? columns - 1 : 1);
    // Only the write is locked, so events from several threads never interleave their escape
    // sequences and text.
    std::lock_guard lock(mu_);
    std::fprintf(stream_, "\r\033[K%s", text.c_str());
    std::fflush(stream_);
    shown_ = true;
}

void ProgressLine::clear() {
    if (!stream_) return;
    std::lock_guard lock(mu_);
    // Writes nothing when no line was drawn, so output to a terminal that never showed progress
    // gets no stray escape sequence.
    if (!shown_) return;
    std::fputs("\r\033[K", stream_);
    std::fflush(stream_);
    shown_ = false;
}

}  // namespace pelmora::cli
