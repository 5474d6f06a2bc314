#pragma once

// libvips started once per process for every decoder in the core: no operation cache, the
// decoders it marks untrusted blocked (one exception: the JPEG 2000 buffer loader, which
// compressed DICOM frames need; callers accept loaders by name), warnings not printed, and no
// vector code compiled at run time (its code memory is not safe across threads).
// ready() may be called from any thread.

#include <memory>
#include <string>

typedef struct _VipsImage VipsImage;

namespace zelt::vips {

// False when libvips could not start; then nothing may be decoded.
bool ready();

struct ObjectRelease {
    void operator()(void* object) const;
};

using Image = std::unique_ptr<VipsImage, ObjectRelease>;

// libvips keeps one error text for the whole process. Where Zelt gives up on a picture it
// clears that text with keepError(), which keeps its words (when there are any) for the
// calling thread until takeKeptError() hands them on: they are libvips's, for the log file,
// never for the screen. With several pictures read at once the words may include another
// picture's, or be gone to another thread's clear.
void keepError();
// Keeps the words of a decoder beside libvips (libjpeg's) the same way, in place of libvips's.
void keepWords(std::string words);
std::string takeKeptError();

}  // namespace zelt::vips
