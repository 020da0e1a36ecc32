/*
 * Chooses escaped or exact text by whether the stream is a terminal, and applies that choice to a
 * string.
 */
#include "cli/terminal_text.hpp"

#include "base/control_escape.hpp"
#include "platform/console.hpp"

namespace pelmora::cli {

Output output_of(std::FILE* stream) {
    return platform::is_terminal(stream) ? Output::Terminal : Output::Exact;
}

std::string shown(std::string_view text, Output output) {
    return output == Output::Terminal ? escape_controls(text) : std::string(text);
}

}  // namespace pelmora::cli
