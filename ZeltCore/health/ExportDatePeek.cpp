#include "ZeltCore/health/ExportDatePeek.hpp"

#include <cstdint>
#include <system_error>

#include "ZeltCore/health/ExportText.hpp"
#include "ZeltCore/health/LineSplitter.hpp"
#include "ZeltCore/platform/ZipArchive.hpp"

namespace zelt::health {
namespace {

// The element sits after the document type and the opening tag, a few KiB in.
constexpr std::uint64_t peekBytes = 1024 * 1024;
constexpr std::string_view exportDateElement = "<ExportDate ";

}  // namespace

std::optional<std::string> statedExportDate(const std::filesystem::path& zip) {
    // A pipe or a device named like an export would hold the open up.
    std::error_code error;
    if (!std::filesystem::is_regular_file(zip, error)) return std::nullopt;
    std::optional<std::string> date;
    try {
        const ZipArchive archive(zip);
        if (!archive.contains(exportXMLEntry)) return std::nullopt;
        LineSplitter lines(
            [&](std::string_view line) {
                const std::size_t start = line.find_first_not_of(" \t");
                if (date || start == std::string_view::npos || !line.substr(start).starts_with(exportDateElement)) return;
                const auto values = attributes(line.substr(start));
                if (const auto value = values.find("value"); value != values.end()) date = value->second;
            },
            peekBytes);
        std::uint64_t seen = 0;
        archive.read(exportXMLEntry, [&](std::string_view piece) {
            lines.feed(piece);
            seen += piece.size();
            return !date && seen < peekBytes;
        });
    } catch (const ZipError&) {
        return std::nullopt;
    }
    return date;
}

}  // namespace zelt::health
