#pragma once
// The value every command answers with: a JSON value on success, or one
// human-readable error string. Errors are values here; nothing is thrown
// across the command bridge.
#include <expected>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

namespace pelmora {

// Keys keep their declared order, so records serialise field by field.
using Json = nlohmann::ordered_json;

// Internal results of command bodies: the value, or the error string.
template <class T>
using Result = std::expected<T, std::string>;

inline std::unexpected<std::string> fail(std::string message) {
    return std::unexpected<std::string>(std::move(message));
}

using Reply = Result<Json>;

// Converts a body's record result into a reply through the record's to_json.
template <class T>
Reply to_reply(const Result<T>& result) {
    if (!result) return fail(result.error());
    return Json(*result);
}

// As above for a result that is dropped afterwards: a record with a to_json
// for values about to go gives its text up instead of copying it.
template <class T>
Reply to_reply(Result<T>&& result) {
    if (!result) return fail(std::move(result.error()));
    return Json(std::move(*result));
}

}  // namespace pelmora
