#pragma once
// The display categories of the home-folder breakdown: which category a
// measured location falls under, with its colour and icon.
#include <string_view>

namespace pelmora::overview {

struct HomeCategory {
    std::string_view name;
    std::string_view color;
    std::string_view icon;
};

// The first category one of whose fragments occurs anywhere in the
// lower-cased path ("Other" when none does).
const HomeCategory& classify_home_path(std::string_view path);

// The category of that name ("Other" for an unknown name).
const HomeCategory& home_category(std::string_view name);

// The categories fed directly by extra locations.
const HomeCategory& caches_category();
const HomeCategory& logs_category();
const HomeCategory& trash_category();

}  // namespace pelmora::overview
