/*
 * Builds the SIGINT and SIGTERM set on each call, blocks it through the thread signal mask, and
 * takes pending signals synchronously with sigwait.
 */
#include "platform/stop_signals.hpp"

#include <pthread.h>
#include <signal.h>

namespace pelmora::platform {
namespace {

sigset_t stop_set() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

}  // namespace

void block_stop_signals() {
    sigset_t set = stop_set();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

int wait_stop_signal() {
    sigset_t set = stop_set();
    int signal = 0;
    // sigwait answers nonzero only on error, so the wait simply starts again.
    while (sigwait(&set, &signal) != 0) {
    }
    return signal;
}

}  // namespace pelmora::platform
