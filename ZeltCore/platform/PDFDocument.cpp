#include "ZeltCore/platform/PDFDocument.hpp"

#include "ZeltCore/util/RegularFile.hpp"
#include "ZeltCore/util/Text.hpp"

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>

namespace zelt {
namespace {

// Larger renderings are refused: callers ask for at most 2048 pixels on the long side.
constexpr double maxRenderPixels = 64.0 * 1024 * 1024;

void dropPopplerMessage(const std::string&, void*) {}

void quietPoppler() {
    // Damaged and protected files are expected input; poppler would report them on stderr.
    static std::once_flag once;
    std::call_once(once, [] { poppler::set_debug_error_function(dropPopplerMessage, nullptr); });
}

}  // namespace

struct PDFDocument::Impl {
    // Held open while the document lives: poppler opens the file again by its name to unlock it.
    std::optional<RegularFile> file;
    std::unique_ptr<poppler::document> document;

    std::unique_ptr<poppler::page> page(int index) const {
        // pages() and create_page() on a locked document crash inside poppler.
        if (document->is_locked() || index < 0 || index >= document->pages()) return nullptr;
        return std::unique_ptr<poppler::page>(document->create_page(index));
    }
};

PDFDocument::PDFDocument(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
PDFDocument::PDFDocument(PDFDocument&&) noexcept = default;
PDFDocument& PDFDocument::operator=(PDFDocument&&) noexcept = default;
PDFDocument::~PDFDocument() = default;

std::optional<PDFDocument> PDFDocument::open(const std::filesystem::path& file) {
    quietPoppler();
    // poppler opens by name: it is given a name of the checked file (RegularFile), so that a
    // named pipe is refused, never waited on, also one put in the file's place meanwhile.
    auto impl = std::make_unique<Impl>();
    impl->file = RegularFile::tryOpen(file);
    if (!impl->file) return std::nullopt;
    impl->document.reset(poppler::document::load_from_file(impl->file->reopenablePath().string()));
    if (!impl->document) return std::nullopt;
    return PDFDocument(std::move(impl));
}

bool PDFDocument::isLocked() const { return impl_->document->is_locked(); }

bool PDFDocument::unlock(const std::string& password) {
    if (!impl_->document->is_locked()) return true;
    // unlock() answers whether the document is still locked.
    if (impl_->document->unlock(password, password)) return false;
    password_ = password;
    return true;
}

int PDFDocument::pageCount() const {
    if (impl_->document->is_locked()) return 0;
    return std::max(0, impl_->document->pages());
}

std::optional<PDFDocument::PageGeometry> PDFDocument::geometry(int index) const {
    const auto page = impl_->page(index);
    if (!page) return std::nullopt;
    const poppler::rectf box = page->page_rect(poppler::media_box);
    PageGeometry geometry;
    geometry.width = std::abs(box.width());
    geometry.height = std::abs(box.height());
    switch (page->orientation()) {
        case poppler::page::portrait: geometry.rotation = 0; break;
        case poppler::page::landscape: geometry.rotation = 90; break;
        case poppler::page::upside_down: geometry.rotation = 180; break;
        case poppler::page::seascape: geometry.rotation = 270; break;
    }
    return geometry;
}

std::optional<std::string> PDFDocument::text(int index) const {
    const auto page = impl_->page(index);
    if (!page) return std::nullopt;
    const poppler::byte_array bytes = page->text().to_utf8();
    if (bytes.empty()) return std::nullopt;
    return text::toValidUTF8(std::string_view(bytes.data(), bytes.size()));
}

std::optional<RGBImage> PDFDocument::render(int index, double scale) const {
    const auto page = impl_->page(index);
    if (!page || !(scale > 0) || !std::isfinite(scale)) return std::nullopt;
    // poppler draws the crop box, which it keeps inside the media box.
    const poppler::rectf box = page->page_rect(poppler::media_box);
    if (std::abs(box.width()) * scale * std::abs(box.height()) * scale > maxRenderPixels) return std::nullopt;

    poppler::page_renderer renderer;
    renderer.set_render_hint(poppler::page_renderer::antialiasing);
    renderer.set_render_hint(poppler::page_renderer::text_antialiasing);
    renderer.set_paper_color(0xffffffff);
    renderer.set_image_format(poppler::image::format_argb32);
    const poppler::image drawn = renderer.render_page(page.get(), 72.0 * scale, 72.0 * scale);
    if (!drawn.is_valid() || drawn.width() <= 0 || drawn.height() <= 0 ||
        drawn.format() != poppler::image::format_argb32) {
        return std::nullopt;
    }

    RGBImage image;
    image.width = drawn.width();
    image.height = drawn.height();
    image.pixels.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3);
    const char* rows = drawn.const_data();
    std::uint8_t* out = image.pixels.data();
    for (int y = 0; y < image.height; ++y) {
        const char* row = rows + static_cast<std::size_t>(y) * static_cast<std::size_t>(drawn.bytes_per_row());
        for (int x = 0; x < image.width; ++x) {
            // Each pixel is one native 32-bit 0xAARRGGBB word, drawn over an opaque page.
            std::uint32_t argb = 0;
            std::memcpy(&argb, row + static_cast<std::size_t>(x) * 4, 4);
            *out++ = static_cast<std::uint8_t>(argb >> 16);
            *out++ = static_cast<std::uint8_t>(argb >> 8);
            *out++ = static_cast<std::uint8_t>(argb);
        }
    }
    return image;
}

}  // namespace zelt
