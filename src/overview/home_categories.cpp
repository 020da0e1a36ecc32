#include "overview/home_categories.hpp"

#include <array>
#include <string>

#include "platform/text.hpp"

namespace pelmora::overview {
namespace {

struct CategoryRule {
    std::array<std::string_view, 3> fragments;  // unused places stay empty
    HomeCategory category;
};

// Tested in this order; the first rule with a matching fragment decides.
const std::array<CategoryRule, 14> kRules{{
    {{"/applications"}, {"Applications", "#FF6B6B", "\U0001F4E6"}},
    {{"/library/caches", "/caches"}, {"Caches", "#4ECDC4", "\U0001F5C4\uFE0F"}},
    {{"/downloads"}, {"Downloads", "#45B7D1", "\u2B07\uFE0F"}},
    {{"/documents"}, {"Documents", "#96CEB4", "\U0001F4C4"}},
    {{"/desktop"}, {"Desktop", "#FFEAA7", "\U0001F5A5\uFE0F"}},
    {{"/movies", "/videos"}, {"Videos", "#DDA0DD", "\U0001F3AC"}},
    {{"/music"}, {"Music", "#98D8C8", "\U0001F3B5"}},
    {{"/pictures", "/photos"}, {"Photos", "#F7DC6F", "\U0001F4F7"}},
    {{"/library/logs", "/logs"}, {"Logs", "#BB8FCE", "\U0001F4CB"}},
    {{"/library"}, {"System & Library", "#85C1E9", "\u2699\uFE0F"}},
    {{"/.trash"}, {"Trash", "#E74C3C", "\U0001F5D1\uFE0F"}},
    {{"/developer", "/xcode"}, {"Developer", "#F39C12", "\U0001F527"}},
    {{"/node_modules", "/.npm", "/.cargo"}, {"Package Managers", "#9B59B6", "\U0001F4DA"}},
    {{}, {"Other", "#95A5A6", "\U0001F4C1"}},
}};

}  // namespace

const HomeCategory& home_category(std::string_view name) {
    for (const auto& rule : kRules)
        if (rule.category.name == name) return rule.category;
    return kRules.back().category;
}

const HomeCategory& classify_home_path(std::string_view path) {
    const std::string lower = platform::to_lower_unicode(path);
    for (const auto& rule : kRules)
        for (std::string_view fragment : rule.fragments)
            if (!fragment.empty() && lower.find(fragment) != std::string::npos) return rule.category;
    return kRules.back().category;
}

const HomeCategory& caches_category() {
    return home_category("Caches");
}
const HomeCategory& logs_category() {
    return home_category("Logs");
}
const HomeCategory& trash_category() {
    return home_category("Trash");
}

}  // namespace pelmora::overview
