#include "shell/main_loop.hpp"

#include <glib.h>

namespace pelmora::shell {

void post_to_main(std::function<void()> job) {
    auto* boxed = new std::function<void()>(std::move(job));
    g_idle_add_full(
        G_PRIORITY_DEFAULT_IDLE,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        boxed, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

}  // namespace pelmora::shell
