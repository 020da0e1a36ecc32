#include "logging/filter.hpp"

#include <algorithm>
#include <cctype>

namespace pelmora::logging {
namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

std::optional<LevelLimit> parse_level(std::string_view text) {
    std::string lower;
    for (char c : text) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "trace") return LevelLimit{false, Level::Trace};
    if (lower == "debug") return LevelLimit{false, Level::Debug};
    if (lower == "info") return LevelLimit{false, Level::Info};
    if (lower == "warn" || lower == "warning") return LevelLimit{false, Level::Warn};
    if (lower == "error") return LevelLimit{false, Level::Error};
    if (lower == "off") return LevelLimit{true, Level::Error};
    return std::nullopt;
}

bool valid_target(std::string_view t) {
    if (t.empty()) return false;
    return std::all_of(t.begin(), t.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == ':' || c == '-';
    });
}

}  // namespace

bool Filter::allows(Level level, std::string_view target) const {
    const LevelLimit* best = &fallback;
    size_t best_len = 0;
    bool matched = false;
    for (const auto& d : directives) {
        if (target.starts_with(d.prefix) && (!matched || d.prefix.size() >= best_len)) {
            best = &d.limit;
            best_len = d.prefix.size();
            matched = true;
        }
    }
    return !best->off && level >= best->min;
}

Level Filter::most_verbose() const {
    Level v = fallback.off ? Level::Error : fallback.min;
    for (const auto& d : directives)
        if (!d.limit.off && d.limit.min < v) v = d.limit.min;
    return v;
}

std::optional<Filter> parse_filter(std::string_view text) {
    Filter f;
    bool any = false;
    size_t start = 0;
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        std::string_view part = trim(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        start = comma == std::string_view::npos ? text.size() + 1 : comma + 1;
        if (part.empty()) continue;
        size_t eq = part.find('=');
        if (eq == std::string_view::npos) {
            if (auto lvl = parse_level(part)) {
                f.fallback = *lvl;
            } else if (valid_target(part)) {
                // A bare target enables everything from it.
                f.directives.push_back({std::string(part), LevelLimit{false, Level::Trace}});
            } else {
                return std::nullopt;
            }
        } else {
            std::string_view target = trim(part.substr(0, eq));
            auto lvl = parse_level(trim(part.substr(eq + 1)));
            if (!lvl || !valid_target(target)) return std::nullopt;
            f.directives.push_back({std::string(target), *lvl});
        }
        any = true;
    }
    if (!any) return std::nullopt;
    return f;
}

}  // namespace pelmora::logging
