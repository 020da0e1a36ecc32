#pragma once
// Browser mode's picture previews as plain bytes:
//
//   GET /api/preview?path=<path>      header X-Pelmora-Token
//
// answers the file with its image MIME type. A data URL inside JSON (what the
// window's bridge carries) is a third larger and makes the browser decode
// base64 before it can start on the picture: seconds for a large photo.
// Failures answer 400 (no path) or 404 with the JSON refusal body and the
// same error text as `read_image_base64`.

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace pelmora::shell {

inline constexpr const char* kPreviewPath = "/api/preview";

void answer_preview(const httplib::Request& req, httplib::Response& res);

}  // namespace pelmora::shell
