#pragma once
// Runs a piece of test code under another user id in a forked child: for
// permission cases when the tests run as root, and for a user without an
// account entry.
#include <functional>
#include <optional>
#include <string>

namespace pelmora::test {

// Runs `body` in a forked child as the given uid and gid (no supplementary
// groups) and returns what it returned; nullopt when the ids could not be
// switched or the child failed. Only the calling thread exists in the child,
// so `body` must not rely on thread pools started before the fork.
std::optional<std::string> run_as_user(unsigned uid, const std::function<std::string()>& body);

// run_as_user with nobody (65534).
std::optional<std::string> run_body_as_nobody(const std::function<std::string()>& body);

}  // namespace pelmora::test
