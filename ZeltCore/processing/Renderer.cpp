#include "ZeltCore/processing/Renderer.hpp"

#include "ZeltCore/platform/OfficeText.hpp"
#include "ZeltCore/platform/VipsRuntime.hpp"
#include "ZeltCore/processing/DamagedPictureError.hpp"
#include "ZeltCore/processing/ImageFile.hpp"
#include "ZeltCore/processing/TextDecoder.hpp"
#include "ZeltCore/util/Log.hpp"
#include "ZeltCore/util/NotRegularFileError.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "ZeltCore/library/UnreadableWords.hpp"
#include "ZeltCore/util/RegularFile.hpp"
#include "ZeltCore/util/Strings.hpp"
#include "ZeltCore/util/Text.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <system_error>

namespace zelt {
namespace {

// A text file is sent whole in one request; one larger than this is no medical text.
constexpr std::uintmax_t maxTextFileBytes = 256 * 1024 * 1024;

std::string nameOf(const std::filesystem::path& file) { return file.filename().string(); }

std::string extensionOf(const std::filesystem::path& file) {
    std::string extension = file.extension().string();
    if (!extension.empty()) extension.erase(0, 1);
    return extension;
}

// A file a library (poppler, libvips, a zip reader) gave up on, with why where the file itself
// tells it: it may not be read, the disk reports an error reading it. Read whole once more only
// on this failure's path; without a why it was read and is not what its name says.
RenderError unreadableFile(const std::filesystem::path& file) {
    if (std::optional<std::string> why = unreadable::whyUnreadable(file))
        return RenderError::unreadable(nameOf(file), *why);
    return RenderError::unreadable(nameOf(file));
}

// A page of the file that could not be prepared. The document is then not processed: a page
// left out, or sent without its picture, would give a transcription and an extraction of less
// than the file holds, shown as whole. A file that can no longer be read says so; libvips's own
// words go to the log file.
// libvips's own words on a page it could not give, to the log file alone: one line however
// many lines libvips wrote.
void logLibraryWords(const std::string& name, int page, const std::string& libraryWords) {
    if (libraryWords.empty()) return;
    log::writeLibraryText("Preparing page " + numbers::integer(page) + " of " + name + ": " +
                          text::replaceAll(text::trim(libraryWords), "\n", "; "));
}

RenderError unpreparedPage(const std::filesystem::path& file, int page, const std::string& reason,
                           const std::string& libraryWords = {}) {
    const std::string name = nameOf(file);
    logLibraryWords(name, page, libraryWords);
    return RenderError::unreadablePage(name, page, unreadable::whyUnreadable(file).value_or(reason));
}

[[noreturn]] void throwReadError(const std::filesystem::path& file, int error) {
    throw std::filesystem::filesystem_error("Cannot read file", file, std::error_code(error, std::generic_category()));
}

// The whole file; the file system's error when it cannot be read, NotRegularFileError (one)
// when it is no regular file: a named pipe is refused, never waited on.
std::string readWhole(const std::filesystem::path& file) {
    const RegularFile opened = RegularFile::open(file);
    const int fd = opened.descriptor();
    if (static_cast<std::uintmax_t>(opened.size()) > maxTextFileBytes) throw RenderError::unreadable(nameOf(file));
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(opened.size()));
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            throwReadError(file, errno);
        }
        if (got == 0) return bytes;
        if (bytes.size() + static_cast<std::size_t>(got) > maxTextFileBytes) throw RenderError::unreadable(nameOf(file));
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

// The PDF, unlocked with the first candidate password that fits; `tellWhy`: an unreadable one
// says why where the file tells it (unreadableFile), for the document's status.
PDFDocument openedPDF(const std::filesystem::path& file, const Settings& settings, bool tellWhy) {
    std::optional<PDFDocument> pdf = PDFDocument::open(file);
    if (!pdf) throw tellWhy ? unreadableFile(file) : RenderError::unreadable(nameOf(file));
    if (!pdf->isLocked()) return std::move(*pdf);
    for (const std::string& password : Renderer::candidatePasswords(nameOf(file), settings)) {
        if (pdf->unlock(password)) return std::move(*pdf);
    }
    throw RenderError::locked(nameOf(file));
}

std::vector<PreparedPage> pdfPages(const std::filesystem::path& file, const Settings& settings) {
    const PDFDocument pdf = openedPDF(file, settings, true);
    std::vector<PreparedPage> pages;
    const int count = pdf.pageCount();
    for (int index = 0; index < count; ++index) {
        const std::optional<PDFDocument::PageGeometry> geometry = pdf.geometry(index);
        if (!geometry) throw unpreparedPage(file, index + 1, "the page could not be read");
        double width = geometry->width;
        double height = geometry->height;
        if (geometry->rotation % 180 != 0) std::swap(width, height);

        PreparedPage page;
        page.number = index + 1;
        const double longest = std::max(width, height);
        if (longest > 0 && std::isfinite(longest)) {
            const double scale = std::min(Renderer::longSide / longest, Renderer::largestScale);
            if (const std::optional<RGBImage> drawn = pdf.render(index, scale)) {
                page.jpeg = ImageFile::encodeJPEG(*drawn, Renderer::jpegQuality);
            }
        }
        if (!page.jpeg) throw unpreparedPage(file, page.number, "the page could not be drawn");
        if (const std::optional<std::string> layer = pdf.text(index)) {
            std::string trimmed = text::trim(*layer);
            if (!trimmed.empty()) page.textLayer = std::move(trimmed);
        }
        pages.push_back(std::move(page));
    }
    return pages;
}

std::vector<PreparedPage> imagePages(const std::filesystem::path& file) {
    const std::optional<ImageFile> image = ImageFile::open(file);
    if (!image) throw unreadableFile(file);
    std::vector<PreparedPage> pages;
    for (int index = 0; index < image->frameCount(); ++index) {
        ImageFile::Refusal refusal;
        std::optional<RGBImage> thumbnail;
        try {
            thumbnail = image->thumbnail(index, Renderer::longSide, &refusal);
        } catch (const DamagedPictureError&) {
            // A file the disk no longer reads whole is not the picture's damage.
            logLibraryWords(nameOf(file), index + 1, vips::takeKeptError());
            if (const std::optional<std::string> why = unreadable::whyUnreadable(file))
                throw RenderError::unreadablePage(nameOf(file), index + 1, *why);
            throw;
        }
        if (!thumbnail) throw unpreparedPage(file, index + 1, refusal.reason, refusal.libraryWords);
        PreparedPage page;
        page.number = index + 1;
        page.jpeg = ImageFile::encodeJPEG(*thumbnail, Renderer::jpegQuality);
        if (!page.jpeg) throw unpreparedPage(file, page.number, "the picture could not be encoded");
        pages.push_back(std::move(page));
    }
    return pages;
}

std::vector<PreparedPage> textPages(const std::filesystem::path& file) {
    std::optional<std::string> decoded = decodeDocumentText(readWhole(file));
    if (!decoded) throw RenderError::unreadable(nameOf(file));
    // Byte-order marks go wherever they stand (files glued together keep theirs).
    static const std::string byteOrderMark = "\xEF\xBB\xBF";
    std::string text;
    text.reserve(decoded->size());
    for (std::size_t from = 0;;) {
        const std::size_t at = decoded->find(byteOrderMark, from);
        text.append(*decoded, from, at == std::string::npos ? std::string::npos : at - from);
        if (at == std::string::npos) break;
        from = at + byteOrderMark.size();
    }
    PreparedPage page;
    page.number = 1;
    page.text = std::move(text);
    return {std::move(page)};
}

std::vector<PreparedPage> officePages(const std::filesystem::path& file, std::stop_token stop) {
    PreparedPage page;
    page.number = 1;
    try {
        page.text = OfficeText::extract(file, std::move(stop));
    } catch (const OfficeTextError& error) {
        if (error.kind() == OfficeTextError::Kind::unsupported) throw RenderError::unsupported(extensionOf(file));
        throw unreadableFile(file);
    }
    return {std::move(page)};
}

}  // namespace

std::vector<PreparedPage> Renderer::prepare(const std::filesystem::path& file, FileType fileType,
                                            const Settings& settings, std::stop_token stop) {
    // The file system's own text ("filesystem error: cannot open: …") is not for the document's
    // status and the activity log: a file that cannot be read is told so, with why, in words.
    try {
        switch (fileType) {
            case FileType::pdf: return pdfPages(file, settings);
            case FileType::image: return imagePages(file);
            case FileType::text:
            case FileType::csv: return textPages(file);
            case FileType::office: return officePages(file, std::move(stop));
            case FileType::unsupported: break;
        }
    } catch (const NotRegularFileError&) {
        throw unreadableFile(file);
    } catch (const std::filesystem::filesystem_error& error) {
        throw RenderError::unreadable(nameOf(file), unreadable::reasonFor(error.code()));
    }
    throw RenderError::unsupported(extensionOf(file));
}

PDFDocument Renderer::openPDF(const std::filesystem::path& file, const Settings& settings) {
    return openedPDF(file, settings, false);
}

std::vector<std::string> Renderer::candidatePasswords(std::string_view filename,
                                                      const Settings& settings) {
    static const text::Regex pattern("password-(?:is-)?([A-Za-z0-9]+)", true);
    std::vector<std::string> candidates;
    const std::string name = text::toValidUTF8(filename);
    const std::size_t dot = name.rfind('.');
    const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    if (const auto match = pattern.firstMatch(stem)) {
        // The last piece of the matched text between hyphens: the password as written.
        const std::string matched = stem.substr(match->begin(), match->end() - match->begin());
        std::string last;
        std::size_t from = 0;
        while (from <= matched.size()) {
            const std::size_t hyphen = std::min(matched.find('-', from), matched.size());
            if (hyphen > from) last = matched.substr(from, hyphen - from);
            from = hyphen + 1;
        }
        if (!last.empty()) candidates.push_back(std::move(last));
    }
    candidates.insert(candidates.end(), settings.pdfPasswords.begin(), settings.pdfPasswords.end());
    return candidates;
}

std::optional<int> Renderer::pageCount(const std::filesystem::path& file, FileType fileType,
                                       const Settings& settings) noexcept {
    try {
        if (fileType == FileType::pdf) return openPDF(file, settings).pageCount();
        if (fileType == FileType::image) {
            const std::optional<ImageFile> image = ImageFile::open(file);
            if (!image) return std::nullopt;
            return image->frameCount();
        }
        return 1;
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace zelt
