/*
 * Supplies fixed lookup data and small string helpers for turning imaging codes, Slovak words and
 * picture file names into readable English. Each table function returns a reference to its own
 * function-local static, so the data is built on the first call, even one made while other globals
 * are being initialised, and callers share one copy. The helpers keep no state; the stem helper
 * builds on the file name helper, and both return views into the caller's text.
 */
#include "ZeltCore/imaging/ImagingTables.hpp"

#include "ZeltCore/util/Strings.hpp"

namespace zelt::imaging {

// Several codes share a name (DX, CR and RG all give "X-ray"), so a name can't be mapped back to
// one code. If a code is listed twice, the map keeps the first entry and silently drops the later
// one.
const WordTable& modalityNames() {
    static const WordTable table{
        {"MR", "MRI"},         {"CT", "CT"},          {"DX", "X-ray"},
        {"CR", "X-ray"},       {"RG", "X-ray"},       {"RF", "Fluoroscopy"},
        {"US", "Ultrasound"},  {"MG", "Mammogram"},   {"NM", "Nuclear medicine"},
        {"PT", "PET"},         {"XA", "Angiography"}, {"ECG", "ECG"},
        {"OT", "Imaging"},
    };
    return table;
}

const WordTable& bodyPartWords() {
    // Keys compare byte for byte, so "koleno" and "kolena", or "hrudnik" and "hrudník", each need
    // their own entry.
    static const WordTable table{
        {"rameno", "shoulder"},
        {"plece", "shoulder"},
        {"koleno", "knee"},
        {"kolena", "knee"},
        {"chrbtica", "spine"},
        {"chrbát", "back"},
        {"hlava", "head"},
        {"mozog", "brain"},
        {"krk", "neck"},
        {"hrudnik", "chest"},
        {"hrudník", "chest"},
        {"brucho", "abdomen"},
        {"panva", "pelvis"},
        {"bedro", "hip"},
        {"bedrový", "hip"},
        {"clenok", "ankle"},
        {"členok", "ankle"},
        {"zapastie", "wrist"},
        {"zápästie", "wrist"},
        {"laket", "elbow"},
        {"lakeť", "elbow"},
        {"ruka", "hand"},
        {"noha", "foot"},
        {"srdce", "heart"},
        {"pluca", "lungs"},
        {"pľúca", "lungs"},
        {"krcna", "cervical spine"},
        {"krčná", "cervical spine"},
        {"driekova", "lumbar spine"},
        {"drieková", "lumbar spine"},
        {"lbi", "skull"},
    };
    return table;
}

const std::vector<Region>& regions() {
    // Regions without a left and right repeat their name as bothSides: "knee" becomes "knees", but
    // "chest" stays "chest".
    static const std::vector<Region> table{
        {{"shoulder"}, "shoulder", "shoulders"},
        {{"c-spine", "cspine", "cervical"}, "cervical spine", "cervical spine"},
        {{"t-spine", "tspine", "thoracic"}, "thoracic spine", "thoracic spine"},
        {{"l-spine", "lspine", "lumbar"}, "lumbar spine", "lumbar spine"},
        {{"knee"}, "knee", "knees"},
        {{"hip"}, "hip", "hips"},
        {{"ankle"}, "ankle", "ankles"},
        {{"wrist"}, "wrist", "wrists"},
        {{"elbow"}, "elbow", "elbows"},
        {{"hand"}, "hand", "hands"},
        {{"foot", "feet"}, "foot", "feet"},
        {{"chest", "thorax"}, "chest", "chest"},
        {{"pelvis"}, "pelvis", "pelvis"},
        {{"skull", "head"}, "head", "head"},
        {{"abdomen"}, "abdomen", "abdomen"},
    };
    return table;
}

const std::vector<std::string>& institutionPrefixes() {
    // The trailing space is part of each prefix, so what follows it starts directly at the next
    // word.
    static const std::vector<std::string> table{
        "Poliklinika ", "Nemocnica ", "Klinika ", "Fakultná nemocnica ", "Univerzitná nemocnica ",
    };
    return table;
}

const WordTable& pictureTitleAbbreviations() {
    static const WordTable table{
        {"lat", "lateral"}, {"ap", "AP"},   {"pa", "PA"},     {"obl", "oblique"},
        {"ax", "axial"},    {"axial", "axial"}, {"l", "left"}, {"r", "right"},
        {"lt", "left"},     {"rt", "right"}, {"bilat", "bilateral"},
    };
    return table;
}

const text::Regex& sliceNamePattern() {
    // Anchored at both ends, so the whole stem must fit: "0012-3F" and "IMG_7" match, but "12" has
    // too few digits and "knee1" has no listed word.
    static const text::Regex pattern(R"(^(\d{3,}([-_ ][0-9A-Fa-f]+)?|(IM|IMG|slice|image)[-_ ]?\d+)$)", true);
    return pattern;
}

std::vector<std::string> splitList(std::string_view value) {
    std::vector<std::string> pieces;
    for (const std::string& piece : text::splitKeepingEmpty(value, ',')) {
        std::string trimmed = text::trimSpacesAndTabs(piece);
        // Tested after trimming, so a blank piece goes too: "a, ,b" gives "a" and "b". Order and
        // duplicates are kept.
        if (!trimmed.empty()) pieces.push_back(std::move(trimmed));
    }
    return pieces;
}

// A path ending in a slash gives an empty name. The view is valid only as long as the text behind
// `path`.
std::string_view fileName(std::string_view path) {
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view fileStem(std::string_view path) {
    // Directories are cut off first, so a dot in "a.b/c" isn't taken for an extension and the stem
    // is "c".
    const auto name = fileName(path);
    const auto dot = name.rfind('.');
    // A leading dot starts a hidden name, not an extension.
    if (dot == std::string_view::npos || dot == 0) return name;
    return name.substr(0, dot);
}

}  // namespace zelt::imaging
