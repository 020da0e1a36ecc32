#include "shell/desktop_paths.hpp"

#include "platform/xdg_dirs.hpp"

namespace pelmora::shell {
namespace {

std::optional<std::filesystem::path> ours_in(platform::XdgBase base) {
    auto dir = platform::xdg_base_dir(base);
    if (!dir) return std::nullopt;
    return *dir / "pelmora";
}

}  // namespace

std::optional<std::filesystem::path> web_data_dir() {
    return ours_in(platform::XdgBase::Data);
}

std::optional<std::filesystem::path> web_cache_dir() {
    return ours_in(platform::XdgBase::Cache);
}

}  // namespace pelmora::shell
