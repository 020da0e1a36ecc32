#include "cleanup/trash_info_file.hpp"

#include <time.h>

#include <ctime>

namespace pelmora::cleanup {
namespace {

bool is_kept(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.' || c == '~' || c == '/';
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

}  // namespace

std::string percent_encode_path(std::string_view path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(path.size());
    for (unsigned char c : path) {
        if (is_kept(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

std::optional<std::string> percent_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        int high = i + 1 < text.size() ? hex_value(text[i + 1]) : -1;
        int low = i + 2 < text.size() ? hex_value(text[i + 2]) : -1;
        if (high < 0 || low < 0) return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

std::string trash_info_text(std::string_view path, std::string_view deletion_date) {
    std::string text = "[Trash Info]\nPath=";
    text += percent_encode_path(path);
    text += "\nDeletionDate=";
    text += deletion_date;
    text += '\n';
    return text;
}

std::optional<TrashInfo> parse_trash_info(std::string_view text) {
    bool in_group = false;
    std::optional<std::string> path;
    std::optional<std::string> date;
    while (!text.empty()) {
        auto end = text.find('\n');
        std::string_view line = trim(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            if (in_group) break;  // only the first [Trash Info] group counts
            in_group = line == "[Trash Info]";
            continue;
        }
        if (!in_group) continue;
        auto eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        auto key = trim(line.substr(0, eq));
        auto value = trim(line.substr(eq + 1));
        if (key == "Path" && !path) {
            auto decoded = percent_decode(value);
            if (!decoded || decoded->empty() || decoded->find('\0') != std::string::npos) return std::nullopt;
            path = std::move(*decoded);
        } else if (key == "DeletionDate" && !date) {
            date = std::string(value);
        }
    }
    if (!path) return std::nullopt;
    return TrashInfo{.path = std::move(*path), .deletion_date = date.value_or("")};
}

std::string deletion_date(std::chrono::system_clock::time_point when) {
    time_t t = std::chrono::system_clock::to_time_t(when);
    struct tm local {};
    ::localtime_r(&t, &local);
    char buf[64];
    size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &local);
    return std::string(buf, n);
}

}  // namespace pelmora::cleanup
