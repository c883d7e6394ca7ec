#include "framework/host/linux/idle_heap.hpp"

#include "platform/heap.hpp"

#include <atomic>
#include <glib.h>

namespace orv::host::linux_gtk {
namespace {

// A save followed by a load, or a few in a row, come well within this of
// each other and keep reusing the memory; a user who looks at the task
// manager after a save sees it given back within 2 s.
constexpr gint64 IDLE_BEFORE_RELEASE_MS = 1200;
constexpr guint CHECK_EVERY_MS = 200;

std::atomic<gint64> last_large_us { 0 };
std::atomic<bool> release_pending { false };

gboolean release_when_idle(gpointer)
{
    if (g_get_monotonic_time() - last_large_us.load() < IDLE_BEFORE_RELEASE_MS * 1000)
        return G_SOURCE_CONTINUE;
    release_pending.store(false);
    // A transfer noted between the check and the store above schedules anew.
    platform::give_back_freed_memory();
    return G_SOURCE_REMOVE;
}

} // namespace

void note_large_transfer()
{
    last_large_us.store(g_get_monotonic_time());
    if (!release_pending.exchange(true))
        g_timeout_add(CHECK_EVERY_MS, release_when_idle, nullptr);
}

} // namespace orv::host::linux_gtk
