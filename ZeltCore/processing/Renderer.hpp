#pragma once

#include "ZeltCore/platform/PDFDocument.hpp"
#include "ZeltCore/processing/PreparedPage.hpp"
#include "ZeltCore/platform/RenderError.hpp"
#include "ZeltCore/store/FileType.hpp"
#include "ZeltCore/store/Settings.hpp"

#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace zelt {

// Page preparation: turns one file of the Medical folder into the pages sent to the model
// service. No state; reads the file only; any thread, several files at once. Of the settings
// only the saved PDF passwords (`pdfPasswords`, in the user's order) are read.
class Renderer final {
public:
    Renderer() = delete;

    // Long side of a rendered page or image, in pixels.
    static constexpr int longSide = 2048;
    // Pixels per PDF point at most, so that small pages are not blown up.
    static constexpr double largestScale = 3;
    // Lossy-compression quality of every page image (0.85).
    static constexpr int jpegQuality = 85;

    // The pages of the file, in page order, chosen by `fileType` (RenderError unsupported for
    // FileType::unsupported): every page the file holds (none for a PDF without pages), never
    // some of them. Throws RenderError, unreadable with why in words also where the file system
    // refuses the file or it is no regular file (a named pipe is refused, never waited on), and
    // naming the page where one page of a PDF or a picture could not be drawn or decoded
    // (libvips's words then go to the log file); DamagedPictureError for a photo or scan cut
    // short or corrupt; std::system_error when the office converter cannot be started;
    // Cancelled when `stop` ends an office conversion.
    static std::vector<PreparedPage> prepare(const std::filesystem::path& file, FileType fileType,
                                             const Settings& settings,
                                             std::stop_token stop = {});

    // The PDF, unlocked with the first candidate password that fits when it is protected.
    // Throws RenderError unreadable (no readable PDF) or locked (no candidate opens it).
    static PDFDocument openPDF(const std::filesystem::path& file, const Settings& settings);

    // Passwords to try on a protected PDF named `filename`, in order: the one written into
    // the name ("...password-is-Secret7...", any letter case), then the saved ones.
    static std::vector<std::string> candidatePasswords(std::string_view filename,
                                                       const Settings& settings);

    // The file's number of pages: a PDF's pages, an image's frames, 1 for every other type
    // (without reading the file). Nothing when it cannot be told. Never throws.
    static std::optional<int> pageCount(const std::filesystem::path& file, FileType fileType,
                                        const Settings& settings) noexcept;
};

}  // namespace zelt
