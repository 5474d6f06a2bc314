/*
 * Reads the header values of a DICOM file and finds where its pixel data lies, without decoding
 * any pixels. parse checks the marker and lets parseElements walk the top-level elements, which
 * fills tags with short texts and sets the pixel offset and length. Numbers are kept as text too,
 * and the accessors parse them again on each call, supplying a default where a tag is missing. The
 * transfer syntax has to be read before the first element outside group 0002, because it decides
 * how the rest of the headers are laid out.
 */
#include "ZeltCore/imaging/DICOMFile.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <set>

#include "ZeltCore/imaging/DICOMElement.hpp"
#include "ZeltCore/platform/MappedFile.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "ZeltCore/util/RegularFile.hpp"

#include <unistd.h>

namespace zelt {

namespace {

using Element = DICOMElement;

// Values longer than this are never kept (overlays, private blobs, long texts).
constexpr std::uint64_t maxKeptLength = 512;

// The bytes of these are not text, so keptValue drops them unless the tag is one of binaryShort.
constexpr std::array<std::string_view, 9> binaryVRs{"OB", "OW", "UN", "FL", "FD", "SL", "UL", "SS", "AT"};

// Size and sample format: always the first 16-bit number, whatever VR the header names.
constexpr std::array<std::uint32_t, 8> binaryShort{0x00280002, 0x00280010, 0x00280011, 0x00280100,
                                                   0x00280101, 0x00280102, 0x00280103, 0x00280006};

template <std::size_t N, typename T>
bool contains(const std::array<T, N>& values, const T& value) {
    for (const auto& candidate : values) {
        if (candidate == value) return true;
    }
    return false;
}

// A real data set keeps a few hundred values; one of millions of tiny elements with distinct
// tags would hold them all as map entries. Past this many, only the values that the accessors
// and the details panel read are still kept.
constexpr std::size_t maxKeptValues = 4096;

// The set is built once, on the first call, from binaryShort, the rows of display() and the tags
// listed here. An accessor for a further tag needs that tag in one of the three, or it may find
// nothing in a file with more than maxKeptValues values.
bool readByTheViewer(std::uint32_t tag) {
    static const std::set<std::uint32_t> tags = [] {
        std::set<std::uint32_t> read(binaryShort.begin(), binaryShort.end());
        for (const auto& [shown, label] : DICOMFile::display()) read.insert(shown);
        // Transfer syntax, frames, series identity and order, laterality.
        for (const std::uint32_t tag : {0x00020010u, 0x00280008u, 0x0020000Eu, 0x00200013u, 0x00201041u,
                                        0x00200062u, 0x00200060u, 0x0008103Eu, 0x00181030u}) {
            read.insert(tag);
        }
        return read;
    }();
    return tags.contains(tag);
}

// Skips a value of undefined length: items (entered when they have undefined length) and
// nested elements of undefined length up to the sequence delimitation that closes it. Answers
// the position after that delimitation, or where fewer than 8 bytes remain. The depth is a
// counter, not recursion, so hostile nesting costs no stack.
std::uint64_t skipUndefined(std::string_view bytes, std::uint64_t position, bool explicitVR) {
    // Starts at 1 for the value the caller has already entered. A nested sequence makes it 2, its
    // delimitation 1 again, and the outer delimitation 0, which ends the skip.
    std::uint64_t depth = 1;
    while (Element::remaining(bytes, position) >= 8) {
        // Items and delimitations have no VR even in explicit VR, only a tag and a 32-bit length.
        // They must be taken before Element::at, which would read their length as a VR.
        if (Element::u16(bytes, position) == Element::itemGroup) {
            const std::uint16_t number = Element::u16(bytes, position + 2);
            const std::uint32_t length = Element::u32(bytes, position + 4);
            position += 8;
            // An item of known length is jumped over whole. One of undefined length is entered by
            // passing its header alone, and its own delimitation is passed the same way, so items
            // do not count in depth. The jump may land beyond the end; remaining is 0 there and
            // the loop stops.
            if (number == Element::item && length != Element::undefinedLength) {
                position += length;
            } else if (number == Element::sequenceDelimitation && --depth == 0) {
                return position;
            }
            continue;
        }
        const auto element = Element::at(bytes, position, explicitVR);
        // The loop has checked for 8 bytes, so this happens only for a long-length VR with 8 to 11
        // left.
        if (!element) return position;
        if (element->hasUndefinedLength()) {
            ++depth;
            position = element->valueOffset;
        } else {
            position = element->valueEnd();
        }
    }
    return position;
}

// The first fragment of encapsulated pixel data that starts at `position`: the basic offset
// table item is passed over whatever its length, the next item is the fragment.
void locateFirstFragment(DICOMFile& file, std::string_view bytes, std::uint64_t position) {
    // Set before the search, so the file counts as encapsulated even when no fragment is found.
    file.encapsulated = true;
    const auto isItem = [&](std::uint64_t at) {
        return Element::remaining(bytes, at) >= 8 && Element::u16(bytes, at) == Element::itemGroup &&
               Element::u16(bytes, at + 2) == Element::item;
    };
    // With the value at 1000 and an offset table of 4 bytes, the next item is at 1012 and its
    // fragment at 1020.
    if (isItem(position)) position += 8 + std::uint64_t{Element::u32(bytes, position + 4)};
    if (!isItem(position)) return;
    const std::uint64_t length = Element::u32(bytes, position + 4);
    position += 8;
    file.pixelOffset = static_cast<std::int64_t>(position);
    // Limited to the bytes present, so that offset plus length stays within the file when the
    // fragment is cut off.
    file.pixelLength = static_cast<std::int64_t>(std::min(length, Element::remaining(bytes, position)));
}

// What the parser keeps of a value of defined length that lies within the bytes.
std::optional<std::string> keptValue(const Element& element, std::string_view value) {
    // The items inside a sequence are not looked into, so a nested element cannot overwrite a
    // top-level value of the same tag.
    if (element.vr == "SQ") return std::nullopt;
    if (value.empty() || value.size() > maxKeptLength) return std::nullopt;
    // In implicit VR the VR is empty, so the image's size and format can be known as numbers only
    // by their tags. The bytes 00 02 are kept as "512"; of several numbers only the first is kept.
    if (value.size() >= 2 && (contains(binaryShort, element.tag) || element.vr == "US")) {
        return numbers::integer(Element::u16(value, 0));
    }
    if (contains(binaryVRs, element.vr)) return std::nullopt;
    return Element::latin1Text(value);
}

// Walks the top-level elements and stops at the pixel data, so values after it are not seen. A
// header or value that runs past the end stops the walk as well, and the tags read until then
// stay.
void parseElements(DICOMFile& file, std::string_view bytes) {
    std::uint64_t position = Element::preambleAndMarker;
    bool readingMeta = true;
    bool explicitVR = true;
    // Any way out but the end of the bytes between two elements, or the pixel data, is a cut.
    file.cutShort = true;
    while (Element::remaining(bytes, position) >= 8) {
        const std::uint16_t group = Element::u16(bytes, position);
        // Group 0002 is written in explicit VR whatever the transfer syntax. The first element of
        // another group switches, once, to the layout that the syntax names; anything but implicit
        // little-endian is read as explicit.
        if (readingMeta && group != 0x0002) {
            readingMeta = false;
            explicitVR = file.transferSyntax != Element::implicitLittleEndian;
        }
        const auto element = Element::at(bytes, position, explicitVR);
        if (!element) return;
        if (element->tag == Element::pixelData) {
            // Reaching the pixel data clears the flag even when the pixels themselves are
            // incomplete. That shows only in pixelLength: 500000 bytes declared with 300000
            // present gives 300000.
            file.cutShort = false;
            if (element->hasUndefinedLength()) {
                locateFirstFragment(file, bytes, element->valueOffset);
            } else {
                file.pixelOffset = static_cast<std::int64_t>(element->valueOffset);
                file.pixelLength = static_cast<std::int64_t>(
                    std::min<std::uint64_t>(element->length, Element::remaining(bytes, element->valueOffset)));
            }
            return;
        }
        if (element->hasUndefinedLength()) {
            position = skipUndefined(bytes, element->valueOffset, explicitVR);
            continue;
        }
        // substr would quietly shorten such a value, and a half-read text would be kept. In 1000
        // bytes, a value at 990 with length 20 ends at 1010, so the walk stops with cutShort still
        // set.
        if (element->valueEnd() > bytes.size()) return;
        const auto value = bytes.substr(element->valueOffset, element->length);
        if (auto kept = keptValue(*element, value)) {
            // A tag already held is replaced and adds no entry, so it is let through when the map
            // is full, and the last kept value of a repeated tag wins.
            if (file.tags.size() < maxKeptValues || readByTheViewer(element->tag) || file.tags.contains(element->tag)) {
                file.tags[element->tag] = std::move(*kept);
            }
        }
        // Taken from the kept text and not from the raw value, because UIDs are padded with a NUL
        // to an even length. The implicit little-endian UID has 17 characters and is stored as 18
        // bytes, which would not compare equal.
        if (element->tag == Element::transferSyntaxUID) {
            if (const auto syntax = file.tags.find(element->tag); syntax != file.tags.end()) {
                file.transferSyntax = syntax->second;
            }
        }
        position = element->valueEnd();
    }
    // A tail of 1 to 7 bytes is too short for a header and counts as a cut.
    file.cutShort = Element::remaining(bytes, position) != 0;
}

// Latin-1 horizontal white space, as UTF-8: tab, space and the no-break space.
std::string_view trimmedHorizontalSpace(std::string_view text) {
    const auto spaceAt = [&](std::size_t i) -> std::size_t {  // length of a space at i, or 0
        if (text[i] == ' ' || text[i] == '\t') return 1;
        // latin1Text turns the single byte 0xA0 into these two, so they must be removed together;
        // taking one would leave broken UTF-8.
        if (text.substr(i, 2) == "\xC2\xA0") return 2;
        return 0;
    };
    const auto spaceBefore = [&](std::size_t end) -> std::size_t {
        // Reads the byte before end, so end must be at least 1; the loop below calls it only while
        // text is left.
        if (text[end - 1] == ' ' || text[end - 1] == '\t') return 1;
        if (end >= 2 && text.substr(end - 2, 2) == "\xC2\xA0") return 2;
        return 0;
    };
    while (!text.empty()) {
        const std::size_t n = spaceAt(0);
        if (n == 0) break;
        text.remove_prefix(n);
    }
    while (!text.empty()) {
        const std::size_t n = spaceBefore(text.size());
        if (n == 0) break;
        text.remove_suffix(n);
    }
    return text;
}

// The first non-empty value of a multi-valued text, trimmed.
std::string_view firstValue(std::string_view value) {
    // A backslash separates the values. "40\400" gives "40", and "\40" gives "40" as well, because
    // the empty first value is passed over. A value of spaces alone is not empty: it is chosen and
    // trimmed to nothing.
    while (!value.empty()) {
        const auto cut = value.find('\\');
        const auto single = value.substr(0, cut);
        if (!single.empty()) return trimmedHorizontalSpace(single);
        if (cut == std::string_view::npos) break;
        value.remove_prefix(cut + 1);
    }
    return {};
}

}  // namespace

// The storage phrase is placed in the middle of the sentence and also passed on separately, so it
// should read well after "stored as".
DICOMFile::DecodeError DICOMFile::DecodeError::unsupported(const std::string& storage) {
    return DecodeError(Kind::unsupported, storage,
                       "This image is stored as " + storage +
                           ", which Zelt cannot decode. The PNG copy shows the same picture.");
}

DICOMFile::DecodeError DICOMFile::DecodeError::noPixels() {
    return DecodeError(Kind::noPixels, {}, "This file has no image (for example a dose report).");
}

// The reason follows a colon and gets a full stop here, so it should come without one.
DICOMFile::DecodeError DICOMFile::DecodeError::damaged(std::string_view why) {
    return DecodeError(Kind::damaged, {}, "This image is damaged: " + std::string(why) + ".");
}

std::optional<DICOMFile> DICOMFile::parse(std::string_view bytes, std::filesystem::path file) {
    // The size is tested first because substr throws when it starts beyond the end. 140 is the
    // preamble and marker plus one 8-byte header, and a file must be longer than that. A file that
    // passes is answered even if the walk ends early; cutShort then tells.
    if (bytes.size() <= 140 || bytes.substr(128, 4) != "DICM") return std::nullopt;
    DICOMFile parsed;
    parsed.path = std::move(file);
    parseElements(parsed, bytes);
    return parsed;
}

std::optional<DICOMFile> DICOMFile::read(const std::filesystem::path& file) {
    const auto mapped = MappedFile::open(file);
    if (!mapped) return std::nullopt;
    // The mapping ends with this function. The parsed file holds copied texts and byte offsets, so
    // the pixels have to be read from the path again.
    return parse(mapped->bytes(), file);
}

// Looks at the first 132 bytes only, which makes it cheaper than read but weaker: a file of
// exactly that size answers true here, while parse refuses it.
bool DICOMFile::isDICOM(const std::filesystem::path& file) {
    // A named pipe answers false instead of waiting for a writer.
    const std::optional<RegularFile> opened = RegularFile::tryOpen(file);
    if (!opened) return false;
    std::array<char, Element::preambleAndMarker> head{};
    std::size_t filled = 0;
    // One read may return less than asked for, or be interrupted by a signal, so it repeats until
    // the head is full. A shorter file ends the loop with 0 and fails the size test below.
    while (filled < head.size()) {
        const ssize_t got = ::read(opened->descriptor(), head.data() + filled, head.size() - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        filled += static_cast<std::size_t>(got);
    }
    return filled == head.size() && std::string_view(head.data() + 128, 4) == "DICM";
}

// The names are phrased to follow "stored as" in the message of DecodeError::unsupported. The UID
// must match exactly, without padding; one not listed is answered by its number.
std::string DICOMFile::syntaxName(std::string_view uid) {
    static const std::array<std::pair<std::string_view, std::string_view>, 12> names{{
        {"1.2.840.10008.1.2", "uncompressed (implicit VR)"},
        {"1.2.840.10008.1.2.1", "uncompressed (explicit VR)"},
        {"1.2.840.10008.1.2.2", "uncompressed big-endian data"},
        {"1.2.840.10008.1.2.5", "RLE-compressed data"},
        {"1.2.840.10008.1.2.4.50", "JPEG"},
        {"1.2.840.10008.1.2.4.51", "JPEG"},
        {"1.2.840.10008.1.2.4.57", "lossless JPEG"},
        {"1.2.840.10008.1.2.4.70", "lossless JPEG"},
        {"1.2.840.10008.1.2.4.80", "JPEG-LS"},
        {"1.2.840.10008.1.2.4.81", "JPEG-LS"},
        {"1.2.840.10008.1.2.4.90", "JPEG 2000"},
        {"1.2.840.10008.1.2.4.91", "JPEG 2000"},
    }};
    for (const auto& [known, name] : names) {
        if (known == uid) return std::string(name);
    }
    return "transfer syntax " + std::string(uid);
}

// These tags also feed readByTheViewer, so a row added here is kept past maxKeptValues too.
const std::vector<std::pair<std::uint32_t, std::string_view>>& DICOMFile::display() {
    static const std::vector<std::pair<std::uint32_t, std::string_view>> rows{
        {0x00080060, "Modality"},
        {0x00080020, "Study date"},
        {0x00080030, "Study time"},
        {0x00081030, "Study"},
        {0x0008103E, "Series"},
        {0x00181030, "Protocol"},
        {0x00180015, "Body part"},
        {0x00200062, "Image laterality"},
        {0x00200060, "Laterality"},
        {0x00185101, "View"},
        {0x00185100, "Patient position"},
        {0x00080080, "Institution"},
        {0x00080070, "Manufacturer"},
        {0x00081090, "Model"},
        {0x00180087, "Field strength (T)"},
        {0x00180024, "Sequence"},
        {0x00180080, "Repetition time (ms)"},
        {0x00180081, "Echo time (ms)"},
        {0x00180050, "Slice thickness (mm)"},
        {0x00180088, "Slice spacing (mm)"},
        {0x00201041, "Slice location (mm)"},
        {0x00280030, "Pixel spacing (mm)"},
        {0x00181164, "Detector pixel spacing (mm)"},
        {0x00180060, "Tube voltage (kV)"},
        {0x00181152, "Exposure (mAs)"},
        {0x00200011, "Series number"},
        {0x00200013, "Image number"},
        {0x00280010, "Rows"},
        {0x00280011, "Columns"},
        {0x00280101, "Bits stored"},
        {0x00280004, "Photometric interpretation"},
        {0x00281050, "Stored window center"},
        {0x00281051, "Stored window width"},
        {0x00281052, "Rescale intercept"},
        {0x00281053, "Rescale slope"},
    };
    return rows;
}

std::optional<std::string> DICOMFile::string(std::uint32_t tag) const {
    const auto found = tags.find(tag);
    // A value of only spaces or NULs is kept as an empty text, so an empty one counts as missing
    // and callers fall back to their default.
    if (found == tags.end() || found->second.empty()) return std::nullopt;
    return found->second;
}

std::optional<std::int64_t> DICOMFile::integer(std::uint32_t tag) const {
    const auto found = tags.find(tag);
    if (found == tags.end()) return std::nullopt;
    // Only the first of several values is parsed, here and in number.
    return numbers::parseInteger(firstValue(found->second));
}

std::optional<double> DICOMFile::number(std::uint32_t tag) const {
    const auto found = tags.find(tag);
    if (found == tags.end()) return std::nullopt;
    return numbers::parseDouble(firstValue(found->second));
}

// A missing size answers 0, which makes hasPixels false.
std::int64_t DICOMFile::rows() const { return integer(0x00280010).value_or(0); }
std::int64_t DICOMFile::columns() const { return integer(0x00280011).value_or(0); }
std::int64_t DICOMFile::bitsAllocated() const { return integer(0x00280100).value_or(16); }
// Falls back in two steps: 8 bits allocated with none stored gives 8, and neither gives 16.
std::int64_t DICOMFile::bitsStored() const { return integer(0x00280101).value_or(bitsAllocated()); }
// A missing tag is not equal to 1, so samples count as unsigned unless the file says otherwise.
bool DICOMFile::isSigned() const { return integer(0x00280103) == 1; }
std::int64_t DICOMFile::samplesPerPixel() const { return integer(0x00280002).value_or(1); }
std::string DICOMFile::photometric() const { return string(0x00280004).value_or("MONOCHROME2"); }
std::int64_t DICOMFile::frames() const { return integer(0x00280008).value_or(1); }
// The defaults of 1 and 0 leave the stored sample values unchanged by the rescale.
double DICOMFile::slope() const { return number(0x00281053).value_or(1.0); }
double DICOMFile::intercept() const { return number(0x00281052).value_or(0.0); }
std::optional<double> DICOMFile::windowCenter() const { return number(0x00281050); }
std::optional<double> DICOMFile::windowWidth() const { return number(0x00281051); }
std::string DICOMFile::seriesUID() const { return string(0x0020000E).value_or(""); }
std::optional<std::int64_t> DICOMFile::seriesNumber() const { return integer(0x00200011); }
std::optional<std::int64_t> DICOMFile::instanceNumber() const { return integer(0x00200013); }
std::string DICOMFile::modality() const { return string(0x00080060).value_or(""); }

std::string DICOMFile::seriesDescription() const {
    // A blank description counts as missing, so the protocol name takes its place as well.
    if (auto description = string(0x0008103E)) return *description;
    return string(0x00181030).value_or("");
}

std::optional<std::string> DICOMFile::laterality() const {
    // The laterality of the image goes before that of the series. Padding is already gone, so "l "
    // is held as "l", raised to "L" and answered as "Left"; other codes answer nothing.
    std::string side = string(0x00200062).value_or(string(0x00200060).value_or(""));
    for (char& c : side) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    if (side == "L") return "Left";
    if (side == "R") return "Right";
    if (side == "B") return "Both sides";
    return std::nullopt;
}

// pixelLength counts the bytes really present, so a file cut right after the pixel data header has
// no pixels, whatever length it declares.
bool DICOMFile::hasPixels() const { return pixelLength > 0 && rows() > 0 && columns() > 0; }

}  // namespace zelt
