#pragma once

// libvips started once per process for every decoder in the core: no operation cache, the
// decoders it marks untrusted blocked (one exception: the JPEG 2000 buffer loader, which
// compressed DICOM frames need; callers accept loaders by name), warnings not printed.
// ready() may be called from any thread.

#include <memory>

typedef struct _VipsImage VipsImage;

namespace zelt::vips {

// False when libvips could not start; then nothing may be decoded.
bool ready();

struct ObjectRelease {
    void operator()(void* object) const;
};

using Image = std::unique_ptr<VipsImage, ObjectRelease>;

}  // namespace zelt::vips
