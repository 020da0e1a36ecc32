#include "app/args.hpp"

#include <limits>

#include <fmt/format.h>

namespace pelmora::args {
namespace {

std::unexpected<std::string> arg_error(const char* key, const char* command, const std::string& reason) {
    return fail(fmt::format("invalid args `{}` for command `{}`: {}", key, command, reason));
}

// How the decoder names an unexpected JSON value.
std::string describe(const Json& v) {
    switch (v.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return fmt::format("boolean `{}`", v.get<bool>() ? "true" : "false");
        case Json::value_t::number_unsigned: return fmt::format("integer `{}`", v.get<uint64_t>());
        case Json::value_t::number_integer: return fmt::format("integer `{}`", v.get<int64_t>());
        case Json::value_t::number_float: return fmt::format("floating point `{}`", v.get<double>());
        case Json::value_t::string: return fmt::format("string {}", Json(v).dump());
        case Json::value_t::array: return "sequence";
        case Json::value_t::object: return "map";
        default: return "value";
    }
}

std::string invalid_type(const Json& v, const char* expected) {
    return fmt::format("invalid type: {}, expected {}", describe(v), expected);
}

const Json* lookup(const Json& args, const char* key) {
    if (!args.is_object()) return nullptr;
    auto it = args.find(key);
    return it == args.end() ? nullptr : &*it;
}

std::unexpected<std::string> missing(const char* key, const char* command) {
    return arg_error(key, command, fmt::format("command {} missing required key {}", command, key));
}

// Unsigned integers: negative values and values beyond the maximum are
// out of range; a number beyond 2^64-1 arrives as a float.
template <class U>
Result<U> unsigned_value(const Json& v, const char* key, const char* command, const char* expected) {
    if (v.is_number_unsigned() || (v.is_number_integer() && v.get<int64_t>() >= 0)) {
        uint64_t x = v.get<uint64_t>();
        if (x > std::numeric_limits<U>::max())
            return arg_error(key, command, fmt::format("invalid value: integer `{}`, expected {}", x, expected));
        return static_cast<U>(x);
    }
    if (v.is_number_integer()) {
        return arg_error(key, command,
                         fmt::format("invalid value: integer `{}`, expected {}", v.get<int64_t>(), expected));
    }
    return arg_error(key, command, invalid_type(v, expected));
}

template <class T, class F>
Result<std::optional<T>> optional_of(const Json& args, const char* key, F decode) {
    const Json* v = lookup(args, key);
    if (!v || v->is_null()) return std::optional<T>{};
    auto r = decode(*v);
    if (!r) return fail(r.error());
    return std::optional<T>(std::move(*r));
}

template <class T, class F>
Result<T> required_of(const Json& args, const char* key, const char* command, F decode) {
    const Json* v = lookup(args, key);
    if (!v) return missing(key, command);
    return decode(*v);
}

auto u64_decoder(const char* key, const char* command) {
    return [=](const Json& v) { return unsigned_value<uint64_t>(v, key, command, "u64"); };
}
auto u32_decoder(const char* key, const char* command) {
    return [=](const Json& v) { return unsigned_value<uint32_t>(v, key, command, "u32"); };
}
auto bool_decoder(const char* key, const char* command) {
    return [=](const Json& v) -> Result<bool> {
        if (!v.is_boolean()) return arg_error(key, command, invalid_type(v, "a boolean"));
        return v.get<bool>();
    };
}
auto string_decoder(const char* key, const char* command) {
    return [=](const Json& v) -> Result<std::string> {
        if (!v.is_string()) return arg_error(key, command, invalid_type(v, "a string"));
        return v.get<std::string>();
    };
}
auto strings_decoder(const char* key, const char* command) {
    return [=](const Json& v) -> Result<std::vector<std::string>> {
        if (!v.is_array()) return arg_error(key, command, invalid_type(v, "a sequence"));
        std::vector<std::string> out;
        out.reserve(v.size());
        for (const auto& item : v) {
            if (!item.is_string()) return arg_error(key, command, invalid_type(item, "a string"));
            out.push_back(item.get<std::string>());
        }
        return out;
    };
}
auto f64_decoder(const char* key, const char* command) {
    return [=](const Json& v) -> Result<double> {
        if (!v.is_number()) return arg_error(key, command, invalid_type(v, "f64"));
        return v.get<double>();
    };
}

}  // namespace

Result<uint64_t> req_u64(const Json& a, const char* k, const char* c) {
    return required_of<uint64_t>(a, k, c, u64_decoder(k, c));
}
Result<uint32_t> req_u32(const Json& a, const char* k, const char* c) {
    return required_of<uint32_t>(a, k, c, u32_decoder(k, c));
}
Result<bool> req_bool(const Json& a, const char* k, const char* c) {
    return required_of<bool>(a, k, c, bool_decoder(k, c));
}
Result<std::string> req_string(const Json& a, const char* k, const char* c) {
    return required_of<std::string>(a, k, c, string_decoder(k, c));
}
Result<std::vector<std::string>> req_strings(const Json& a, const char* k, const char* c) {
    return required_of<std::vector<std::string>>(a, k, c, strings_decoder(k, c));
}

Result<std::optional<uint64_t>> opt_u64(const Json& a, const char* k, const char* c) {
    return optional_of<uint64_t>(a, k, u64_decoder(k, c));
}
Result<std::optional<uint32_t>> opt_u32(const Json& a, const char* k, const char* c) {
    return optional_of<uint32_t>(a, k, u32_decoder(k, c));
}
Result<std::optional<double>> opt_f64(const Json& a, const char* k, const char* c) {
    return optional_of<double>(a, k, f64_decoder(k, c));
}
Result<std::optional<bool>> opt_bool(const Json& a, const char* k, const char* c) {
    return optional_of<bool>(a, k, bool_decoder(k, c));
}
Result<std::optional<std::string>> opt_string(const Json& a, const char* k, const char* c) {
    return optional_of<std::string>(a, k, string_decoder(k, c));
}
Result<std::optional<std::vector<std::string>>> opt_strings(const Json& a, const char* k, const char* c) {
    return optional_of<std::vector<std::string>>(a, k, strings_decoder(k, c));
}

}  // namespace pelmora::args
