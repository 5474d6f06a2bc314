#pragma once

// The thread pool that decodes the screens' pictures (thumbnails), beside the global pool of
// every other background job.
//
// Qt's raster engine splits a large fill or a scaled picture into pieces that it runs on the
// global pool, and the window's thread waits for them while it paints. Decodes queued there (a
// study's gallery of large photos) would hold every paint of the window until they had ended;
// on a pool of their own they never stand in the way of a paint.
//
// Threads: the pool is made on first use, from any thread, and ends after main() with the
// program's other statics, waiting for its last job (which then hands nothing over).

#include <QThreadPool>

namespace zeltara {

inline QThreadPool& picturePool() {
    static QThreadPool pool;
    static const bool named = [] {
        pool.setObjectName(QStringLiteral("zelt.pictures"));
        return true;
    }();
    (void)named;
    return pool;
}

}  // namespace zeltara
