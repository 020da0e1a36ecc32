#include "shell/request_head.hpp"

#include <charconv>
#include <cstdint>

namespace pelmora::shell {
namespace {

bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char c = a[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != b[i]) return false;
    }
    return true;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// Calls `visit(name, value)` for every header line of a complete head (the
// first line is the request line) until it answers false.
template <class Visit>
void for_each_header(std::string_view head, Visit visit) {
    size_t line_start = head.find('\n');
    while (line_start != std::string_view::npos && line_start + 1 < head.size()) {
        size_t begin = line_start + 1;
        size_t end = head.find('\n', begin);
        std::string_view line = head.substr(begin, end == std::string_view::npos ? end : end - begin);
        line_start = end;
        size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        if (!visit(line.substr(0, colon), trimmed(line.substr(colon + 1)))) return;
    }
}

}  // namespace

size_t request_head_end(std::string_view text, size_t from) {
    for (size_t i = from; i < text.size(); ++i) {
        if (text[i] != '\n') continue;
        if (i + 1 < text.size() && text[i + 1] == '\n') return i + 2;
        if (i + 2 < text.size() && text[i + 1] == '\r' && text[i + 2] == '\n') return i + 3;
    }
    return std::string_view::npos;
}

BodyCheck check_request_body(std::string_view head, size_t max_body) {
    // Every Content-Length counts, so a second, larger one cannot slip past.
    BodyCheck check = BodyCheck::Fine;
    for_each_header(head, [&](std::string_view name, std::string_view value) {
        if (!same_name(name, "content-length")) return true;
        uint64_t length = 0;
        auto [rest, error] = std::from_chars(value.data(), value.data() + value.size(), length);
        if (error == std::errc::result_out_of_range)
            check = BodyCheck::TooLarge;
        else if (error != std::errc() || rest != value.data() + value.size())
            check = BodyCheck::BadLength;
        else if (length > max_body)
            check = BodyCheck::TooLarge;
        return check == BodyCheck::Fine;
    });
    return check;
}

bool announces_body(std::string_view head) {
    bool announced = false;
    for_each_header(head, [&](std::string_view name, std::string_view) {
        announced = same_name(name, "content-length") || same_name(name, "transfer-encoding");
        return !announced;
    });
    return announced;
}

size_t head_blank_line(std::string_view head) {
    return head.ends_with("\r\n") ? head.size() - 2 : head.size() - 1;
}

}  // namespace pelmora::shell
