#include "shell/http_errors.hpp"

#include <httplib.h>

#include "base/reply.hpp"

namespace pelmora::shell {

std::string error_body(const std::string& why) {
    return Json{{"ok", false}, {"error", why}}.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void refuse(httplib::Response& res, int status, const std::string& why) {
    res.status = status;
    res.set_header("Cache-Control", "no-store");
    res.set_content(error_body(why), "application/json");
}

const char* status_phrase(int status) {
    switch (status) {
        case 400:
            return "Bad Request";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 408:
            return "Request Timeout";
        case 413:
            return "Payload Too Large";
        case 414:
            return "URI Too Long";
        case 416:
            return "Range Not Satisfiable";
        case 431:
            return "Request Header Fields Too Large";
        case 500:
            return "Internal Server Error";
        case 503:
            return "Service Unavailable";
        default:
            return status < 500 ? "Bad Request" : "Internal Server Error";
    }
}

std::string default_refusal(int status) {
    switch (status) {
        case 400:
            return "Bad request: the request is not valid HTTP";
        case 404:
            return "Not found";
        case 408:
            return "Request timeout: the request head did not arrive in time";
        case 413:
            return "Payload too large: the request body is over the limit";
        case 414:
            return "URI too long";
        case 431:
            return "Request header fields too large";
        default:
            return status_phrase(status);
    }
}

std::string body_too_large(size_t max_body) {
    return "Payload too large: a request body may hold at most " + std::to_string(max_body) + " bytes";
}

}  // namespace pelmora::shell
