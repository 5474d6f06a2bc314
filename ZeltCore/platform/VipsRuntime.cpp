#include "ZeltCore/platform/VipsRuntime.hpp"

#include <vips/vips.h>
// After vips.h: this header uses its types without including it.
#include <vips/vector.h>

#include <mutex>
#include <utility>

namespace zelt::vips {

namespace {

void dropLogMessage(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

// One failure's words at a time: a thread that never takes them holds no more than that.
thread_local std::string keptError;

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
        // No run-time compiled vector code (liborc): libvips compiles it under its lock but frees
        // it, when a pipeline that used it is freed, on any thread without one, and liborc's list
        // of code memory is not safe for that; pictures decoded on several threads at once then
        // damage the heap. libvips then resizes with its plain loops, more slowly.
        vips_vector_set_enabled(FALSE);
        vips_block_untrusted_set(TRUE);
        vips_operation_block_set("VipsForeignLoadJp2kBuffer", FALSE);
        // Damaged files are expected input; their warnings are not for the terminal.
        g_log_set_handler("VIPS", static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE),
                          dropLogMessage, nullptr);
    });
    return started;
}

void keepError() {
    // Taken and cleared in one step under libvips's own lock.
    char* words = vips_error_buffer_copy();
    if (words && *words) keptError = words;
    g_free(words);
}

void keepWords(std::string words) {
    vips_error_clear();
    keptError = std::move(words);
}

std::string takeKeptError() { return std::exchange(keptError, {}); }

void ObjectRelease::operator()(void* object) const {
    if (object) g_object_unref(object);
}

}  // namespace zelt::vips
