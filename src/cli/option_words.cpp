#include "cli/option_words.hpp"

#include <filesystem>

namespace pelmora::cli {

// Mirrors how the parser classifies a word, so that exactly the words it
// would act on as options are checked.
bool reads_as_option(std::string_view word) {
    auto may_start_a_name = [](char c) { return c != '-' && c != '!' && c != ' ' && c != '\n'; };
    if (word.size() > 2 && word.starts_with("--")) return may_start_a_name(word[2]);
    if (word.size() > 1 && word[0] == '-')
        return may_start_a_name(word[1]) && !(word[1] >= '0' && word[1] <= '9');
    return false;
}

std::optional<std::string> option_naming_a_file(std::span<const std::string> words) {
    for (const std::string& word : words) {
        if (word == "--") break;
        if (!reads_as_option(word)) continue;
        std::error_code ec;
        if (std::filesystem::symlink_status(word, ec).type() != std::filesystem::file_type::not_found && !ec)
            return word;
    }
    return std::nullopt;
}

std::string option_file_refusal(std::string_view word) {
    const std::string w(word);
    return "'" + w + "' is also a file here: write ./" + w +
           " for the file, or put the options first and end them with --";
}

}  // namespace pelmora::cli
