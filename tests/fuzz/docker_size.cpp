// The docker tool's output as the junk scan reads it: lines, the size before
// any "(reclaimable ...)" note, and the size text itself. Units are read
// whatever their case, so the text in capitals must give the same size.
#include "junk/docker_size.hpp"

#include <string>

#include "fuzz_check.hpp"
#include "junk/tool_text.hpp"

using pelmora::fuzz::require;
using namespace pelmora::junk;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto text = pelmora::fuzz::as_text(data, size);
    for (auto line : split_lines(text)) {
        auto field = trim(before_paren(trim(line)));
        require(trim(field) == field, "trimmed text has nothing left to trim");
        uint64_t bytes = parse_docker_size(field);
        std::string upper(field);
        for (char& c : upper) {
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        }
        require(parse_docker_size(upper) == bytes, "a unit reads the same in any case");
    }
    return 0;
}
