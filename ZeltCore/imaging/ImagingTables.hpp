#pragma once

// The fixed word tables behind the imaging records' reader-friendly texts, and the
// small text helpers those records share. Tables are built once on first use and
// are read-only afterwards, so any thread may read them.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "ZeltCore/util/Text.hpp"

namespace zelt::imaging {

using WordTable = std::map<std::string, std::string, std::less<>>;

// DICOM modality code (upper case) to its plain-language name.
const WordTable& modalityNames();

// A lower-case word of a study description (Slovak, with and without diacritics, in NFC)
// to an English body part.
const WordTable& bodyPartWords();

// A body region recognised in picture file names.
struct Region {
    std::vector<std::string> keywords;
    std::string name;       // when one side appears
    std::string bothSides;  // when "left" and "right" both appear
};
// In the order their names are listed.
const std::vector<Region>& regions();

// Generic words removed from the front of an institution name, in the order tried.
const std::vector<std::string>& institutionPrefixes();

// A lower-case word of a picture name to the word shown in its title.
const WordTable& pictureTitleAbbreviations();

// Names of numbered slice pictures (stem only, case ignored).
const text::Regex& sliceNamePattern();

// A ", "-joined list value split at every ",", each piece trimmed of spaces and tabs,
// empty pieces dropped.
std::vector<std::string> splitList(std::string_view value);

// The last component of a slash-separated path.
std::string_view fileName(std::string_view path);
// The last component without its extension ("a/b.c.png" gives "b.c"; ".png" stays).
std::string_view fileStem(std::string_view path);

}  // namespace zelt::imaging
