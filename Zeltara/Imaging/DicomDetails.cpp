/*
 * Turns the tags of a DICOM file into label and text rows. rows() walks the tag list that
 * DICOMFile::display() gives, in its order, and has value() write each text; then it adds rows
 * that come from no single tag. value() tries the special forms first and falls back to the stored
 * text when none fits.
 */
#include "Zeltara/Imaging/DicomDetails.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "ZeltCore/imaging/DICOMHeader.hpp"
#include "Zeltara/Shared/Fmt.hpp"

namespace zeltara::dicomdetails {
namespace {

// Group number in the high 16 bits, element number in the low 16: 0x00080020 is tag (0008,0020).
constexpr std::uint32_t studyDateTag = 0x00080020;
constexpr std::uint32_t studyTimeTag = 0x00080030;
constexpr std::uint32_t pixelSpacingTag = 0x00280030;
constexpr std::uint32_t imagerSpacingTag = 0x00181164;

// Accepts a text only when the whole of it is one finite number. "12.5mm" is refused because
// reading stops before the end, and "inf" and "nan", which from_chars does read, fail the last
// test.
std::optional<double> parsed(std::string_view text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

double roundedTo(double value, double scale) { return std::round(value * scale) / scale; }

bool hidden(const std::string& value) { return value == "U" || value == "Not defined" || value == "UNKNOWN"; }

}  // namespace

std::string value(const zelt::DICOMFile& file, std::uint32_t tag) {
    const std::string v = file.string(tag).value_or("");
    // "20240131" goes to Fmt::date as "2024-01-31"; a date of any other length is shown by the
    // general path below.
    if (tag == studyDateTag && v.size() == 8)
        return Fmt::date(v.substr(0, 4) + "-" + v.substr(4, 2) + "-" + v.substr(6, 2));
    // Seconds are dropped: "142530" gives "14:25".
    if (tag == studyTimeTag && v.size() > 3) return v.substr(0, 2) + ":" + v.substr(2, 2);
    if (tag == pixelSpacingTag || tag == imagerSpacingTag) {
        std::string joined;
        std::string_view rest = v;
        while (true) {
            const auto slash = rest.find('\\');
            // Each part between backslashes is rounded to three decimals, so 0.48828125 becomes
            // 0.488. A part that is no number is left out, along with its "×".
            if (const auto number = parsed(rest.substr(0, slash))) {
                if (!joined.empty()) joined += " × ";
                joined += Fmt::number(roundedTo(*number, 1000));
            }
            if (slash == std::string_view::npos) break;
            rest.remove_prefix(slash + 1);
        }
        return joined;
    }
    // Only long decimals are rounded: "1.234567" becomes 1.23, while "1.2345" has six characters
    // and stays as stored. A dotted identifier such as "1.2.840" fails to parse and stays whole.
    if (v.find('.') != std::string::npos && v.size() >= 7) {
        if (const auto number = parsed(v)) return Fmt::number(roundedTo(*number, 100));
    }
    std::string shown;
    for (const char c : v) {
        if (c == '\\') shown += " / ";
        else shown += c;
    }
    return shown;
}

std::vector<Row> rows(const zelt::DICOMFile& file, const zelt::DICOMPixels* pixels) {
    std::vector<Row> made;
    for (const auto& [tag, label] : zelt::DICOMFile::display()) {
        const auto stored = file.string(tag);
        // Absent tags and the placeholder texts in hidden() get no row at all.
        if (!stored || hidden(*stored)) continue;
        made.push_back({std::string(label), value(file, tag), true});
    }
    static constexpr std::array sided{"CR", "DX", "MG"};
    const std::string modality = file.string(zelt::DICOMHeader::modality).value_or("");
    // The note appears just for these modalities, and only when the file gives no laterality.
    if (!file.laterality() && std::find(sided.begin(), sided.end(), modality) != sided.end())
        made.push_back({"Side of the body", "not recorded in the file", false});
    made.push_back({"Stored as", zelt::DICOMFile::syntaxName(file.transferSyntax), false});
    if (pixels)
        made.push_back({"Values in this image",
                        Fmt::number(pixels->minimum) + " – " + Fmt::number(pixels->maximum), false});
    return made;
}

}  // namespace zeltara::dicomdetails
