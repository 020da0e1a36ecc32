#include "platform/file_manager.hpp"

#include <fmt/format.h>

#include "platform/opener.hpp"
#include "platform/process.hpp"

namespace pelmora::platform {
namespace {

bool unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~' || c == '/';
}

}  // namespace

std::string file_uri(const std::filesystem::path& absolute) {
    std::string uri = "file://";
    for (unsigned char c : absolute.native()) {
        if (unreserved(c))
            uri += static_cast<char>(c);
        else
            uri += fmt::format("%{:02X}", c);
    }
    return uri;
}

Result<void> show_in_file_manager(const std::filesystem::path& absolute,
                                  std::chrono::milliseconds answer_timeout) {
    auto shown =
        run_process({"gdbus", "call", "--session", "--dest", "org.freedesktop.FileManager1", "--object-path",
                     "/org/freedesktop/FileManager1", "--method", "org.freedesktop.FileManager1.ShowItems",
                     fmt::format("['{}']", file_uri(absolute)), ""},
                    answer_timeout);
    if (shown && shown->success()) return {};
    auto parent = absolute.parent_path();
    return open_with_default_app(parent.empty() ? std::string("/") : parent.string());
}

}  // namespace pelmora::platform
