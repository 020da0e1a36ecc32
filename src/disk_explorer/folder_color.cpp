#include "disk_explorer/folder_color.hpp"

#include <array>

#include "platform/text.hpp"

namespace pelmora::disk_explorer {
namespace {

struct ColorRule {
    std::array<std::string_view, 2> fragments;  // unused slots stay empty
    std::string_view color;
};

// Order matters: the first rule with a matching fragment wins.
const std::array<ColorRule, 10> kRules = {{
    {{"/applications"}, "#5B7FBF"},
    {{"/documents"}, "#4A9A7C"},
    {{"/downloads"}, "#C97B3A"},
    {{"/desktop"}, "#8B7BB8"},
    {{"/pictures", "/photos"}, "#B86B8A"},
    {{"/movies", "/videos"}, "#B85C5C"},
    {{"/music"}, "#5A9EA8"},
    {{"/library"}, "#7A7DB8"},
    {{"/.", "/cache"}, "#6B7280"},
    {{"/developer", "/xcode"}, "#D97B4A"},
}};

constexpr std::string_view kOtherColor = "#525A6B";

}  // namespace

std::string get_folder_color(std::string_view path) {
    const std::string lower = platform::to_lower_unicode(path);
    for (const auto& rule : kRules)
        for (auto fragment : rule.fragments)
            if (!fragment.empty() && lower.find(fragment) != std::string::npos)
                return std::string(rule.color);
    return std::string(kOtherColor);
}

}  // namespace pelmora::disk_explorer
