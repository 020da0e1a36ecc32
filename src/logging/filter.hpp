#pragma once
// Level filters: comma-separated directives, each either a bare level
// ("info") or "target-prefix=level" ("pelmora=debug"). The longest matching
// prefix decides; the bare level applies to everything else.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "logging/log.hpp"

namespace pelmora::logging {

// Level "off" disables a target entirely.
struct LevelLimit {
    bool off = false;
    Level min = Level::Info;
};

struct Filter {
    struct Directive {
        std::string prefix;
        LevelLimit limit;
    };
    LevelLimit fallback{true, Level::Error};  // with no bare level, unmatched targets are off
    std::vector<Directive> directives;

    bool allows(Level level, std::string_view target) const;
    // The most verbose level any directive lets through; a cheap first check.
    Level most_verbose() const;
};

// Parses a filter text; nullopt when any directive is malformed.
std::optional<Filter> parse_filter(std::string_view text);

}  // namespace pelmora::logging
