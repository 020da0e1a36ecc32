// Paths given for deletion, checked against the refusal rules. The text alone
// (normalisation and the rules) touches no disk; a path that stays inside a
// small fixture is also pinned, which resolves its parent folder's links.
// Whatever the text, a home folder and every folder holding it are refused,
// by their own name and through a link.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "cleanup/deletion_target.hpp"
#include "cleanup/protected_paths.hpp"
#include "fuzz_check.hpp"

namespace fs = std::filesystem;
using namespace pelmora::cleanup;
using pelmora::fuzz::require;

namespace {

// <root>/home/ann is the home; links inside lead to it, to its folder and to
// themselves, and none leads out of the fixture.
std::string fixture_root;
std::vector<std::string> homes;

void remove_fixture() {
    std::error_code ec;
    fs::remove_all(fixture_root, ec);
}

void make_fixture() {
    std::string pattern = (fs::temp_directory_path() / "pelmora-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    fixture_root = fs::canonical(pattern).string();
    std::atexit(remove_fixture);
    fs::path root(fixture_root);
    fs::create_directories(root / "home/ann/Documents");
    fs::create_directories(root / "data");
    fs::create_symlink("home", root / "to_home");
    fs::create_symlink("home/ann", root / "to_ann");
    fs::create_symlink("../..", root / "home/ann/Documents/up");
    fs::create_symlink("loop", root / "loop");
    fs::create_symlink(".", root / "here");
    homes = {"/home/ann", fixture_root + "/home/ann"};
}

bool holds_or_is(const std::string& path, const std::string& home) {
    return path == home || (home.starts_with(path) && (path == "/" || home[path.size()] == '/'));
}

bool holds_a_home(const std::string& normalised) {
    for (const auto& home : homes) {
        if (holds_or_is(normalised, home)) return true;
    }
    return false;
}

void check_text(std::string_view path) {
    auto normal = normalise_absolute(path);
    require(normal.has_value() == (!path.empty() && path.front() == '/'), "only absolute paths normalise");
    auto refusal = protected_path_refusal(path, homes);
    if (!normal) {
        require(refusal == Refusal::SystemPath, "a relative path is refused");
        return;
    }
    const std::string& n = *normal;
    require(n.front() == '/' && (n == "/" || n.back() != '/'), "normal form: absolute, no trailing slash");
    require(n.find("//") == std::string::npos, "normal form: no empty names");
    require((n + "/").find("/./") == std::string::npos && (n + "/").find("/../") == std::string::npos,
            "normal form: no . or .. names");
    require(normalise_absolute(n) == n, "normalising twice changes nothing");
    require(protected_path_refusal(n, homes) == refusal, "a path and its normal form are judged alike");
    if (holds_a_home(n)) require(refusal.has_value(), "a home and the folders holding it are refused");
}

void check_pinned(std::string_view path) {
    std::string inside = fixture_root + "/" + std::string(path);
    auto normal = normalise_absolute(inside);
    // ".." may lead out of the fixture; such paths are only checked as text.
    if (!normal || !(*normal + "/").starts_with(fixture_root + "/")) return;
    DeletionTarget target = pin_target(inside);
    auto refusal = target_refusal(target, homes);
    if (holds_a_home(*normal)) require(refusal.has_value(), "a home is refused by name");
    if (target.parent && holds_a_home(normalise_absolute(target.resolved_text()).value_or("/"))) {
        require(refusal.has_value(), "a home is refused through a link");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    make_fixture();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto path = pelmora::fuzz::as_text(data, size);
    check_text(path);
    check_pinned(path);
    return 0;
}
