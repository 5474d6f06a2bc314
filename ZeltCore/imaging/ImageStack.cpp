/*
 * Sorts folders of exported pictures into numbered slices and single pictures, and makes readable
 * names from folder and file names. A picture title is built in steps: a leading date is cut off,
 * the rest is split at underscores and spaces, then at hyphens, and each piece becomes a word.
 * JSON goes through the struct's field list, and the hash covers the members that equality
 * compares.
 */
#include "ZeltCore/imaging/ImageStack.hpp"

#include <algorithm>

#include "ZeltCore/imaging/ImagingTables.hpp"
#include "ZeltCore/util/JSONRecord.hpp"
#include "ZeltCore/imaging/RecordHash.hpp"
#include "ZeltCore/util/Strings.hpp"
#include "ZeltCore/util/Text.hpp"

namespace zelt {

namespace {

// Empty pieces are dropped, so "a__b" split at "_" gives "a" and "b". The pieces are views into
// `text`, which must outlive them.
std::vector<std::string_view> splitAt(std::string_view text, std::string_view separators) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find_first_of(separators, start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

// One word of a picture title from one "-"-separated piece of its name.
std::string titleWord(std::string_view piece) {
    const std::string lowered = text::lower(piece);
    const auto& abbreviations = imaging::pictureTitleAbbreviations();
    // The table is asked first, by the lowered piece, so an abbreviation matches in any case and
    // wins over the capitals rule below.
    if (const auto found = abbreviations.find(lowered); found != abbreviations.end()) return found->second;
    if (text::upper(piece) != piece) return lowered;
    // All capitals or no letters: short codes such as "AP" or "KNEE" keep their form.
    return text::graphemeCount(piece) <= 4 ? std::string(piece) : lowered;
}

}  // namespace

bool ImageStack::isSliceSeries() const {
    // all_of is true for an empty list, so without this check a stack with no files would count as
    // slices.
    if (files.size() < 2) return false;
    const auto& pattern = imaging::sliceNamePattern();
    return std::all_of(files.begin(), files.end(),
                       [&](const std::string& file) { return pattern.search(imaging::fileStem(file)); });
}

std::string ImageStack::displayName() const {
    static const text::Regex copySuffix(R"(\s*--.*$)");
    static const text::Regex hashSuffix(R"(_-[0-9a-f]{6,}$)");
    // The "--" suffix goes first because the hexadecimal run is matched only at the end:
    // "Knee_-0a1b2c -- 2" becomes "Knee_-0a1b2c", then "Knee".
    return hashSuffix.replaceAll(copySuffix.replaceAll(name, ""), "");
}

std::string ImageStack::imageTitle(std::string_view path) {
    static const text::Regex leadingDate(R"(^\d{4}[-_]?\d{2}[-_]?\d{2}[-_ ]*)");
    std::string_view rest = imaging::fileStem(path);
    if (const auto date = leadingDate.firstMatch(rest)) rest.remove_prefix(date->end());

    std::vector<std::string> words;
    for (const auto part : splitAt(rest, "_ ")) {
        const auto pieces = splitAt(part, "-");
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            // A single character before "spine" is joined to it, so "2024-03-05_c-spine" loses its
            // date and becomes "C-spine" instead of "c spine". The extra step of `i` skips the
            // "spine" piece already used.
            if (text::graphemeCount(pieces[i]) == 1 && i + 1 < pieces.size() &&
                text::lower(pieces[i + 1]) == "spine") {
                words.push_back(text::upper(pieces[i]) + "-spine");
                ++i;
                continue;
            }
            words.push_back(titleWord(pieces[i]));
        }
    }
    // A name with nothing left after the date, such as a bare "20240305", falls back to the whole
    // file name.
    if (words.empty()) return std::string(imaging::fileName(path));
    return text::upperFirst(text::join(words, " "));
}

nlohmann::json ImageStack::toJSON() const { return jsonRecord::encode(*this); }

std::optional<ImageStack> ImageStack::fromJSON(const nlohmann::json& value) { return jsonRecord::tryDecode<ImageStack>(value); }

}  // namespace zelt

std::size_t std::hash<zelt::ImageStack>::operator()(const zelt::ImageStack& stack) const noexcept {
    return zelt::imaging::hashAll(stack.name, stack.folder, stack.files);
}
