#include "ZeltCore/imaging/DICOMHeader.hpp"

#include <array>
#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelt::DICOMHeader {

namespace {

constexpr std::uint32_t undefinedLength = 0xFFFFFFFF;
constexpr std::uint16_t itemGroup = 0xFFFE;
constexpr std::uint16_t itemElement = 0xE000;
constexpr std::uint16_t itemDelimitation = 0xE00D;
constexpr std::uint16_t sequenceDelimitation = 0xE0DD;
constexpr std::uint16_t pixelDataGroup = 0x7FE0;
constexpr std::uint32_t transferSyntaxUID = 0x00020010;
constexpr std::string_view implicitLittleEndian = "1.2.840.10008.1.2";
constexpr std::size_t preambleAndMarker = 132;

// Real data sets nest a handful of sequences; the bound keeps hostile nesting from
// exhausting the stack. Deeper nesting counts as a malformed walk.
constexpr int maxDepth = 64;

constexpr std::array<std::string_view, 13> longLengthVRs{"OB", "OD", "OF", "OL", "OW", "SQ", "UC",
                                                         "UR", "UT", "UN", "OV", "SV", "UV"};

// Little-endian numbers; callers have checked that the bytes are there.
std::uint32_t u32(std::string_view bytes, std::uint64_t position) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + position;
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
           (std::uint32_t{p[3]} << 24);
}

std::uint16_t u16(std::string_view bytes, std::uint64_t position) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + position;
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// Offsets are 64-bit, so a position plus any 32-bit length never wraps.
class Walk final {
public:
    Walk(std::string_view bytes, bool explicitVR) : bytes_(bytes), explicit_(explicitVR) {}

    std::uint64_t remaining(std::uint64_t offset) const { return offset < bytes_.size() ? bytes_.size() - offset : 0; }
    std::uint16_t group(std::uint64_t offset) const { return u16(bytes_, offset); }
    std::uint16_t elementNumber(std::uint64_t offset) const { return u16(bytes_, offset + 2); }

    // Reads one data element at `offset` and records it into `into` (when given) if it
    // is at the top level and qualifies. Answers whether the walk may go on.
    bool element(std::uint64_t& offset, int depth, Tags* into, bool captureAll) const {
        if (depth > maxDepth || remaining(offset) < 8) return false;
        const std::uint64_t start = offset;
        const std::uint32_t tag = (std::uint32_t{group(start)} << 16) | elementNumber(start);
        std::uint64_t length = 0;
        std::uint64_t valueStart = 0;
        bool isSequence = false;
        if (explicit_) {
            const std::string_view vr = bytes_.substr(start + 4, 2);
            if (isLongLength(vr)) {
                if (remaining(start) < 12) return false;
                length = u32(bytes_, start + 8);
                valueStart = start + 12;
                isSequence = vr == "SQ";
            } else {
                length = u16(bytes_, start + 6);
                valueStart = start + 8;
            }
        } else {
            length = u32(bytes_, start + 4);
            valueStart = start + 8;
        }
        offset = valueStart;

        if (length == undefinedLength) return sequence(offset, depth + 1);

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
            const std::uint32_t length = u32(bytes_, offset + 4);
            offset += 8;
            if (headerGroup != itemGroup) return false;
            if (headerElement == sequenceDelimitation) return true;
            if (headerElement != itemElement) continue;
            if (length != undefinedLength) {
                if (length > remaining(offset)) return false;
                offset += length;
                continue;
            }
            if (!itemElements(offset, depth)) return false;
        }
    }

private:
    static bool isLongLength(std::string_view vr) {
        for (const auto candidate : longLengthVRs) {
            if (vr == candidate) return true;
        }
        return false;
    }

    // The elements of an item of undefined length, into a scratch map that is dropped.
    // True when the item ended at its delimitation, which is skipped.
    bool itemElements(std::uint64_t& offset, int depth) const {
        while (true) {
            if (remaining(offset) < 8) return false;
            if (group(offset) == itemGroup && elementNumber(offset) == itemDelimitation) {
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
            const std::uint32_t itemLength = u32(bytes_, position + 4);
            position += 8;
            if (itemLength != undefinedLength) {
                position += itemLength;
                continue;
            }
            if (!itemElements(position, depth + 1)) return;
        }
    }

    std::string valueText(std::uint64_t begin, std::uint64_t end) const {
        while (begin < end && (bytes_[begin] == ' ' || bytes_[begin] == '\0')) ++begin;
        while (end > begin && (bytes_[end - 1] == ' ' || bytes_[end - 1] == '\0')) --end;
        std::string text;
        text.reserve(static_cast<std::size_t>(end - begin));
        for (std::uint64_t i = begin; i < end; ++i) {
            const auto byte = static_cast<unsigned char>(bytes_[i]);
            if (byte < 0x80) {
                text.push_back(static_cast<char>(byte));
            } else {  // ISO 8859-1 maps every byte to the code point of the same number
                text.push_back(static_cast<char>(0xC0 | (byte >> 6)));
                text.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
            }
        }
        return text;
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
        if (bytes.size() < preambleAndMarker + 1 || bytes.substr(128, 4) != "DICM") return {};

        Tags meta;
        std::uint64_t offset = preambleAndMarker;
        const Walk metaWalk(bytes, true);
        while (metaWalk.remaining(offset) >= 8 && metaWalk.group(offset) == 0x0002) {
            if (!metaWalk.element(offset, 0, &meta, true)) break;
        }

        const auto syntax = meta.find(transferSyntaxUID);
        const bool implicitVR = syntax != meta.end() && syntax->second == implicitLittleEndian;

        Tags result;
        const Walk walk(bytes, !implicitVR);
        while (walk.remaining(offset) >= 8) {
            const std::uint16_t headerGroup = walk.group(offset);
            if (headerGroup == itemGroup && walk.elementNumber(offset) == itemDelimitation) break;
            if (headerGroup == pixelDataGroup) break;
            if (!walk.element(offset, 0, &result, false)) break;
        }
        return result;
    } catch (...) {  // only allocation can fail here
        return {};
    }
}

Tags read(const std::filesystem::path& file) noexcept {
    // Non-blocking, so that a named pipe in the folder cannot stall the scan; only
    // regular files are read.
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (descriptor < 0) return {};
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return {};
    }
    std::vector<char> buffer;
    try {
        buffer.resize(readLimit);
    } catch (...) {
        ::close(descriptor);
        return {};
    }
    std::size_t filled = 0;
    bool failed = false;
    while (filled < buffer.size()) {
        const ssize_t got = ::read(descriptor, buffer.data() + filled, buffer.size() - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            failed = true;
            break;
        }
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    ::close(descriptor);
    if (failed || filled == 0) return {};
    return readBytes(std::string_view(buffer.data(), filled));
}

}  // namespace zelt::DICOMHeader
