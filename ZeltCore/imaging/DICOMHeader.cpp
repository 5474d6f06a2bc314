#include "ZeltCore/imaging/DICOMHeader.hpp"

#include "ZeltCore/imaging/DICOMElement.hpp"
#include "ZeltCore/platform/MappedFile.hpp"

namespace zelt::DICOMHeader {

namespace {

using Element = DICOMElement;
constexpr std::uint16_t pixelDataGroup = 0x7FE0;

// Real data sets nest a handful of sequences; the bound keeps hostile nesting from
// exhausting the stack. Deeper nesting counts as a malformed walk.
constexpr int maxDepth = 64;

// Offsets are 64-bit, so a position plus any 32-bit length never wraps.
class Walk final {
public:
    Walk(std::string_view bytes, bool explicitVR) : bytes_(bytes), explicit_(explicitVR) {}

    std::uint64_t remaining(std::uint64_t offset) const { return Element::remaining(bytes_, offset); }
    std::uint16_t group(std::uint64_t offset) const { return Element::u16(bytes_, offset); }
    std::uint16_t elementNumber(std::uint64_t offset) const { return Element::u16(bytes_, offset + 2); }

    // Reads one data element at `offset` and records it into `into` (when given) if it
    // is at the top level and qualifies. Answers whether the walk may go on.
    bool element(std::uint64_t& offset, int depth, Tags* into, bool captureAll) const {
        if (depth > maxDepth) return false;
        const auto header = Element::at(bytes_, offset, explicit_);
        if (!header) return false;
        const std::uint32_t tag = header->tag;
        const std::uint64_t length = header->length;
        const std::uint64_t valueStart = header->valueOffset;
        // In implicit VR no element counts as a sequence by its representation.
        const bool isSequence = header->vr == "SQ";
        offset = valueStart;

        if (header->hasUndefinedLength()) return sequence(offset, depth + 1);

        const std::uint64_t valueEnd = valueStart + length;
        if (valueEnd > bytes_.size()) return false;

        if (isSequence) {
            skipDefinedSequence(valueStart, valueEnd, depth);
        } else if (depth == 0 && into && (captureAll || wanted().contains(tag))) {
            (*into)[tag] = valueText(valueStart, valueEnd);
        }
        offset = valueEnd;
        return true;
    }

    // Walks a value of undefined length: items up to a sequence delimitation.
    // Answers whether it was well formed.
    bool sequence(std::uint64_t& offset, int depth) const {
        if (depth > maxDepth) return false;
        while (true) {
            if (remaining(offset) < 8) return false;
            const std::uint16_t headerGroup = group(offset);
            const std::uint16_t headerElement = elementNumber(offset);
            const std::uint32_t length = Element::u32(bytes_, offset + 4);
            offset += 8;
            if (headerGroup != Element::itemGroup) return false;
            if (headerElement == Element::sequenceDelimitation) return true;
            if (headerElement != Element::item) continue;
            if (length != Element::undefinedLength) {
                if (length > remaining(offset)) return false;
                offset += length;
                continue;
            }
            if (!itemElements(offset, depth)) return false;
        }
    }

private:
    // The elements of an item of undefined length, into a scratch map that is dropped.
    // True when the item ended at its delimitation, which is skipped.
    bool itemElements(std::uint64_t& offset, int depth) const {
        while (true) {
            if (remaining(offset) < 8) return false;
            if (group(offset) == Element::itemGroup && elementNumber(offset) == Element::itemDelimitation) {
                offset += 8;
                return true;
            }
            if (group(offset) == pixelDataGroup) return false;
            if (!element(offset, depth, nullptr, false)) return false;
        }
    }

    // Items of a sequence of defined length. Whatever is malformed inside only ends the
    // item walk early: the caller resumes behind the sequence.
    void skipDefinedSequence(std::uint64_t valueStart, std::uint64_t valueEnd, int depth) const {
        std::uint64_t position = valueStart;
        while (position < valueEnd && valueEnd - position >= 8) {
            const std::uint32_t itemLength = Element::u32(bytes_, position + 4);
            position += 8;
            if (itemLength != Element::undefinedLength) {
                position += itemLength;
                continue;
            }
            if (!itemElements(position, depth + 1)) return;
        }
    }

    std::string valueText(std::uint64_t begin, std::uint64_t end) const {
        return Element::latin1Text(bytes_.substr(begin, end - begin));
    }

    std::string_view bytes_;
    bool explicit_;
};

}  // namespace

const std::set<std::uint32_t>& wanted() {
    static const std::set<std::uint32_t> tags{studyDate,         modality,         institutionName,
                                              studyDescription,  seriesDescription, bodyPartExamined,
                                              seriesInstanceUID, seriesNumber};
    return tags;
}

Tags readBytes(std::string_view bytes) noexcept {
    try {
        if (bytes.size() < Element::preambleAndMarker + 1 || bytes.substr(128, 4) != "DICM") return {};

        Tags meta;
        std::uint64_t offset = Element::preambleAndMarker;
        const Walk metaWalk(bytes, true);
        while (metaWalk.remaining(offset) >= 8 && metaWalk.group(offset) == 0x0002) {
            if (!metaWalk.element(offset, 0, &meta, true)) break;
        }

        const auto syntax = meta.find(Element::transferSyntaxUID);
        const bool implicitVR = syntax != meta.end() && syntax->second == Element::implicitLittleEndian;

        Tags result;
        const Walk walk(bytes, !implicitVR);
        while (walk.remaining(offset) >= 8) {
            const std::uint16_t headerGroup = walk.group(offset);
            if (headerGroup == Element::itemGroup && walk.elementNumber(offset) == Element::itemDelimitation) break;
            if (headerGroup == pixelDataGroup) break;
            if (!walk.element(offset, 0, &result, false)) break;
        }
        return result;
    } catch (...) {  // only allocation can fail here
        return {};
    }
}

Tags read(const std::filesystem::path& file) noexcept {
    // Mapped, so that only the pages of the first 256 KiB that the walk looks at are read;
    // a named pipe or a folder is refused without blocking.
    const auto mapped = MappedFile::open(file);
    if (!mapped || mapped->size() == 0) return {};
    return readBytes(mapped->bytes().substr(0, readLimit));
}

}  // namespace zelt::DICOMHeader
