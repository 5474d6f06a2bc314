/*
 * Reads the JSON description lying beside exported pictures and turns a picture's entry into a
 * short caption. read() loads the file and hands its text to parse(), whose entries are keyed by
 * file name; metadataLine() looks a picture up there, and fitted() shortens the line to the room
 * available. Missing or unusable information leads to empty entries or an empty line, not to an
 * error.
 */
#include "Zeltara/Imaging/ExportInfo.hpp"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <system_error>

#include <unistd.h>

#include "ZeltCore/util/BoundedJSON.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "ZeltCore/util/RegularFile.hpp"

namespace zeltara::exportinfo {

Entries parse(const std::string& text) {
    const auto json = zelt::tryParseBoundedJSON(text);
    if (!json || !json->is_object()) return {};
    const auto files = json->find("files");
    if (files == json->end() || !files->is_array()) return {};
    for (const auto& entry : *files) {
        // One element that is not an object discards the whole list, so this check runs before any
        // entry is stored.
        if (!entry.is_object()) return {};
    }
    Entries entries;
    for (const auto& entry : *files) {
        const auto file = entry.find("file");
        if (file == entry.end() || !file->is_string()) continue;
        // Each entry is copied into its own shared object and so outlives the parsed document; a
        // repeated file name keeps the last entry.
        entries[file->get<std::string>()] = std::make_shared<const nlohmann::json>(entry);
    }
    return entries;
}

Entries read(const std::filesystem::path& root, const std::vector<std::string>& files) {
    if (files.empty()) return {};
    // Only the folder of the first file is consulted: "a/b.png" leads to "a/PNG-export.json" below
    // the root.
    const std::filesystem::path file = (root / files.front()).parent_path() / "PNG-export.json";
    // A named pipe in the file's place is no export information; it is never waited on.
    const std::optional<zelt::RegularFile> opened = zelt::RegularFile::tryOpen(file);
    if (!opened || opened->size() > std::int64_t(maxFileBytes)) return {};
    std::string text(std::size_t(opened->size()), '\0');
    std::size_t filled = 0;
    while (filled < text.size()) {
        const ssize_t got = ::pread(opened->descriptor(), text.data() + filled, text.size() - filled, off_t(filled));
        // An interrupted read is repeated at the same offset; end of file or another error ends
        // the loop, and the text is then cut to the bytes received.
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        filled += std::size_t(got);
    }
    text.resize(filled);
    return parse(text);
}

std::int64_t truncatedWindow(const nlohmann::json& value) {
    // The value must be a number, which callers check first. Unsigned is tested before integer
    // because the JSON library counts unsigned values as integers too. Fractions are dropped
    // toward zero, so -2.7 becomes -2, and values out of range stop at the nearest limit, since
    // converting them directly would be undefined.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        return number > std::uint64_t(std::numeric_limits<std::int64_t>::max()) ? std::numeric_limits<std::int64_t>::max()
                                                                                : std::int64_t(number);
    }
    if (value.is_number_integer()) return value.get<std::int64_t>();
    const double number = std::trunc(value.get<double>());
    // 2^63 is the first double beyond the range.
    if (number >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
    if (number <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return std::int64_t(number);
}

std::string metadataLine(const Entries& entries, const std::string& picturePath) {
    // Only the file name is compared, so the picture's folder plays no part.
    const auto found = entries.find(std::filesystem::path(picturePath).filename().string());
    if (found == entries.end()) return {};
    const nlohmann::json& entry = *found->second;
    std::vector<std::string> parts;
    if (const auto dimensions = entry.find("dimensions");
        dimensions != entry.end() && dimensions->is_array() && dimensions->size() == 2 &&
        (*dimensions)[0].is_number_integer() && (*dimensions)[1].is_number_integer()) {
        parts.push_back(zelt::numbers::integer(truncatedWindow((*dimensions)[0])) + " × " +
                        zelt::numbers::integer(truncatedWindow((*dimensions)[1])) + " px");
    }
    const auto centre = entry.find("window_center");
    const auto width = entry.find("window_width");
    // Centre and width appear only together; dimensions and window are otherwise independent, and
    // either may be missing.
    if (centre != entry.end() && width != entry.end() && centre->is_number() && width->is_number()) {
        parts.push_back("DICOM window C " + zelt::numbers::integer(truncatedWindow(*centre)) + " / W " +
                        zelt::numbers::integer(truncatedWindow(*width)));
    }
    std::string line;
    for (const auto& part : parts) line += (line.empty() ? "" : " · ") + part;
    return line;
}

std::string fitted(const std::string& line, const std::function<bool(const std::string&)>& fits) {
    if (line.empty() || fits(line)) return line;
    // The first part alone is the only shorter form tried, so the window is given up before the
    // dimensions; if that is still too long, nothing is shown.
    const auto cut = line.find(" · ");
    if (cut != std::string::npos && fits(line.substr(0, cut))) return line.substr(0, cut);
    return {};
}

}  // namespace zeltara::exportinfo
