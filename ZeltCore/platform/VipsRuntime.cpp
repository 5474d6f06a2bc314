#include "ZeltCore/platform/VipsRuntime.hpp"

#include <vips/vips.h>

#include <mutex>

namespace zelt::vips {

namespace {

void dropLogMessage(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

}  // namespace

bool ready() {
    static std::once_flag once;
    static bool started = false;
    std::call_once(once, [] {
        started = vips_init("zelt") == 0;
        if (!started) return;
        // Each call opens its own source; the operation cache would only hold decoded
        // pictures (and stale ones when a file changes under the same name).
        vips_cache_set_max(0);
        vips_block_untrusted_set(TRUE);
        vips_operation_block_set("VipsForeignLoadJp2kBuffer", FALSE);
        // Damaged files are expected input; their warnings are not for the terminal.
        g_log_set_handler("VIPS", static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE),
                          dropLogMessage, nullptr);
    });
    return started;
}

void ObjectRelease::operator()(void* object) const {
    if (object) g_object_unref(object);
}

}  // namespace zelt::vips
