#pragma once
// Permission cases when the tests run as root: the code under test runs in a
// forked child that has dropped to the "nobody" account, where "permission
// denied" means something again.
#include <functional>
#include <optional>
#include <string>

namespace pelmora::test {

// Runs `body` in a forked child as uid/gid 65534 (nobody) and returns what it
// returned; nullopt when the privileges could not be dropped or the child
// failed. Only the calling thread exists in the child, so `body` must not
// rely on thread pools started before the fork.
std::optional<std::string> run_as_nobody(const std::function<std::string()>& body);

}  // namespace pelmora::test
