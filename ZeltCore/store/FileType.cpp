/*
 * Turns a file type into its stored text and back. Both directions depend on the same set of
 * enumerators, one through a switch and one through a list.
 */
#include "ZeltCore/store/FileType.hpp"

#include <array>
#include <optional>

namespace zelt {

namespace {

// A new enumerator must be added here too: parse offers only these values to parseAmong, and the
// compiler does not notice one left out.
constexpr std::array types = {FileType::pdf, FileType::image, FileType::text, FileType::csv, FileType::office,
                              FileType::unsupported};

}  // namespace

std::string_view toString(FileType type) {
    switch (type) {
        case FileType::pdf: return "pdf";
        case FileType::image: return "image";
        case FileType::text: return "text";
        case FileType::csv: return "csv";
        case FileType::office: return "office";
        case FileType::unsupported: return "unsupported";
    }
    return "unsupported";
}

template <>
std::optional<FileType> parse<FileType>(std::string_view text) {
    return parseAmong(types, text);
}

}  // namespace zelt
