// Runs a fuzz target over saved inputs, without libFuzzer: every file in the
// folders (or the files) named on the command line, in name order. A crash
// ends the process as it would under the fuzzer; the input being run is
// printed first so the failing file is known.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> inputs_in(const fs::path& place) {
    std::vector<fs::path> found;
    std::error_code ec;
    if (fs::is_regular_file(place, ec)) return {place};
    for (const auto& entry : fs::directory_iterator(place, ec)) {
        if (entry.is_regular_file(ec)) found.push_back(entry.path());
    }
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace

int main(int argc, char** argv) {
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    size_t ran = 0;
    for (int i = 1; i < argc; ++i) {
        // A target with no regressions yet has no folder for them.
        for (const auto& input : inputs_in(argv[i])) {
            std::ifstream in(input, std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            std::fprintf(stderr, "replaying %s\n", input.c_str());
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
            ++ran;
        }
    }
    std::fprintf(stderr, "%zu inputs replayed\n", ran);
    // No inputs at all means the corpus went missing, not that all is well.
    return ran > 0 ? 0 : 1;
}
