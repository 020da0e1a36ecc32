// Where a request head ends and what its announced body is allowed to be,
// decided before the server reads anything of the body.
#include "shell/request_head.hpp"

#include <gtest/gtest.h>

#include <string>

namespace pelmora::shell {
namespace {

constexpr size_t npos = std::string_view::npos;

TEST(RequestHead, EndIsTheBlankLineWhateverTheLineEnds) {
    struct Case {
        const char* text;
        size_t from;
        size_t end;
    };
    const std::string crlf = "GET / HTTP/1.1\r\nHost: a\r\n\r\n";
    const Case cases[] = {
        {"GET / HTTP/1.1\r\nHost: a\r\n\r\n", 0, crlf.size()},
        {"GET / HTTP/1.1\r\nHost: a\r\n\r\nPOST /next", 0, crlf.size()},
        {"GET / HTTP/1.1\nHost: a\n\n", 0, 24},
        {"GET / HTTP/1.1\r\nHost: a\n\r\n", 0, 26},
        // A search resumed two bytes before the old end still finds a blank
        // line that straddles two reads.
        {"GET / HTTP/1.1\r\nHost: a\r\n\r\n", crlf.size() - 3, crlf.size()},
        {"GET / HTTP/1.1\r\nHost: a\r\n", 0, npos},
        {"GET / HTTP/1.1\r\nHost: a\r\n\r", 0, npos},
        {"GET / HTTP/1.1", 0, npos},
        {"", 0, npos},
    };
    for (const auto& c : cases) EXPECT_EQ(request_head_end(c.text, c.from), c.end) << c.text;
}

TEST(RequestHead, BodyIsCheckedAgainstTheLimitBeforeItIsRead) {
    struct Case {
        const char* what;
        std::string head;
        BodyCheck expected;
    };
    auto head = [](const std::string& headers) {
        return "POST /api/invoke/x HTTP/1.1\r\n" + headers + "\r\n";
    };
    const Case cases[] = {
        {"no body", head("Host: a\r\n"), BodyCheck::Fine},
        {"at the limit", head("Content-Length: 1000\r\n"), BodyCheck::Fine},
        {"name in any case, spaces around", head("cOnTeNt-LeNgTh:   1000  \r\n"), BodyCheck::Fine},
        {"one over", head("Content-Length: 1001\r\n"), BodyCheck::TooLarge},
        {"beyond 64 bits", head("Content-Length: 99999999999999999999999\r\n"), BodyCheck::TooLarge},
        {"a second, larger length", head("Content-Length: 5\r\nContent-Length: 5000\r\n"),
         BodyCheck::TooLarge},
        {"bare LF lines", "POST / HTTP/1.1\nContent-Length: 5000\n\n", BodyCheck::TooLarge},
        {"not a number", head("Content-Length: 12abc\r\n"), BodyCheck::BadLength},
        {"negative", head("Content-Length: -1\r\n"), BodyCheck::BadLength},
        {"empty", head("Content-Length:\r\n"), BodyCheck::BadLength},
        // A chunked body's size is only known as it is read; a length beside
        // it still counts.
        {"chunked", head("Transfer-Encoding: chunked\r\n"), BodyCheck::Fine},
        {"chunked beside a large length", head("Transfer-Encoding: chunked\r\nContent-Length: 5000\r\n"),
         BodyCheck::TooLarge},
        // Only a header's name counts, not text in the request line or a value.
        {"name in the target", "POST /Content-Length:9999 HTTP/1.1\r\n\r\n", BodyCheck::Fine},
        {"name in a value", head("X-Note: Content-Length: 9999\r\n"), BodyCheck::Fine},
    };
    for (const auto& c : cases) EXPECT_EQ(check_request_body(c.head, 1000), c.expected) << c.what;
}

}  // namespace
}  // namespace pelmora::shell
