// Decoding one frame of a DICOM file into grey values.

#include <algorithm>
#include <array>
#include <limits>

#include "ZeltCore/imaging/DICOMFile.hpp"
#include "ZeltCore/imaging/DICOMPixels.hpp"
#include "ZeltCore/imaging/FragmentDecoder.hpp"
#include "ZeltCore/imaging/JPEGFragmentDecoder.hpp"
#include "ZeltCore/imaging/SampleConversion.hpp"
#include "ZeltCore/platform/MappedFile.hpp"
#include "ZeltCore/util/Numbers.hpp"

namespace zelt {

namespace {

// No frame larger than this is decoded (8192 × 8192, 256 MiB of values; the largest
// radiographs are about 5000 × 6000): a header may claim up to 65535 × 65535 pixels, and a
// small compressed fragment may claim as many.
constexpr std::uint64_t maxFramePixels = std::uint64_t{1} << 26;

// Why a picture is damaged, in the words of DecodeError::damaged.
constexpr std::string_view endsEarly = "the file ends before its picture does";
constexpr std::string_view corruptData = "its picture data is cut short or corrupt";

// The transfer syntaxes of compressed pictures that no decoder Zelt carries reads: named
// before any decoder sees the bytes, whatever they begin with (a JPEG-LS fragment begins as a
// JPEG does).
constexpr std::array<std::string_view, 3> undecodedSyntaxes{
    "1.2.840.10008.1.2.5",     // RLE
    "1.2.840.10008.1.2.4.80",  // JPEG-LS lossless
    "1.2.840.10008.1.2.4.81",  // JPEG-LS near-lossless
};

std::string sizeText(std::int64_t columns, std::int64_t rows) {
    return numbers::integer(columns) + " \u00D7 " + numbers::integer(rows) + " pixels";
}

// value × (2^b − 1) / 65535 turns a 16-bit grey sample back into b stored bits. Stored bits
// of 0 or fewer (nothing stored) give a factor of 0, so every value is 0.
float fragmentFactor(std::int64_t bitsStored) {
    const std::int64_t bits = std::min<std::int64_t>(bitsStored, 16);
    if (bits <= 0) return 0.0f;
    return static_cast<float>((std::uint32_t{1} << bits) - 1) / 65535.0f;
}

// Native samples of two bytes.
samples::Extremes convertWords(const DICOMFile& file, const unsigned char* in, std::size_t n, samples::Affine affine,
                               float* out) {
    const std::int64_t stored = file.bitsStored();
    if (file.isSigned()) {
        // Sign extension from the top stored bit. More than 16 stored bits count as 16 (the
        // whole word is the signed number); none stored gives 0.
        if (stored <= 0) return samples::fromWords(in, n, 0, affine, out);
        const int shift = static_cast<int>(16 - std::min<std::int64_t>(stored, 16));
        return samples::fromSignedWords(in, n, shift, affine, out);
    }
    // The low stored bits; 16 or more keep the word whole, none stored gives 0.
    std::uint16_t mask = 0xFFFF;
    if (stored <= 0) {
        mask = 0;
    } else if (stored < 16) {
        mask = static_cast<std::uint16_t>((1u << stored) - 1);
    }
    return samples::fromWords(in, n, mask, affine, out);
}

}  // namespace

DICOMPixels DICOMFile::pixels(std::int64_t frame) const {
    if (!hasPixels()) throw DecodeError::noPixels();
    if (std::find(undecodedSyntaxes.begin(), undecodedSyntaxes.end(), transferSyntax) != undecodedSyntaxes.end()) {
        throw DecodeError::unsupported(syntaxName(transferSyntax));
    }
    const auto mapped = MappedFile::open(path);
    if (!mapped) throw DecodeError::noPixels();
    const std::string_view bytes = mapped->bytes();

    const std::int64_t height = rows();
    const std::int64_t width = columns();
    const bool tooLarge = static_cast<std::uint64_t>(width) > maxFramePixels ||
                          static_cast<std::uint64_t>(height) > maxFramePixels ||
                          static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > maxFramePixels;
    if (tooLarge) throw DecodeError::unsupported(sizeText(width, height));
    const auto n = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);

    samples::Affine affine{1.0f, static_cast<float>(slope()), static_cast<float>(intercept())};
    DICOMPixels result;
    result.width = static_cast<int>(width);
    result.height = static_cast<int>(height);
    samples::Extremes extremes;

    if (encapsulated) {
        // Frames other than the first are never located; the first fragment is decoded.
        const std::string storage = syntaxName(transferSyntax);
        const auto offset = static_cast<std::uint64_t>(pixelOffset);
        if (pixelOffset < 0 || offset >= bytes.size()) throw DecodeError::damaged(endsEarly);
        const std::string_view fragment = bytes.substr(offset, static_cast<std::uint64_t>(pixelLength));
        affine.factor = fragmentFactor(bitsStored());
        // Grey 8-bit JPEG, the common case, straight through libjpeg-turbo; colour JPEG and the
        // other kinds through the general decoder, which never sees a JPEG that libjpeg-turbo
        // refused.
        using JPEG = JPEGFragmentDecoder::Outcome;
        const JPEG jpeg = JPEGFragmentDecoder::decode(fragment, width, height, affine, result.values, extremes);
        if (jpeg == JPEG::damaged) throw DecodeError::damaged(corruptData);
        if (jpeg == JPEG::unsupported) throw DecodeError::unsupported(storage);
        if (jpeg == JPEG::otherKind) {
            const auto general = FragmentDecoder::decode(fragment, width, height, affine, result.values, extremes);
            if (general == FragmentDecoder::Outcome::damaged) throw DecodeError::damaged(corruptData);
            if (general != FragmentDecoder::Outcome::decoded) throw DecodeError::unsupported(storage);
        }
    } else {
        if (samplesPerPixel() != 1) throw DecodeError::unsupported("a colour image");
        const std::int64_t allocated = bitsAllocated();
        const std::int64_t sampleBytes = allocated / 8;
        const auto unreadable = DecodeError::unsupported(numbers::integer(allocated) + "-bit samples");
        if (sampleBytes != 1 && sampleBytes != 2) throw unreadable;
        // Only the file's end limits the frame; n ≤ 2^26 and frame < 2^31 keep this in range.
        const std::uint64_t frameBytes = n * static_cast<std::uint64_t>(sampleBytes);
        if (frame < 0 || frame > std::numeric_limits<std::int32_t>::max() || pixelOffset < 0) throw unreadable;
        const std::uint64_t start = static_cast<std::uint64_t>(pixelOffset) + static_cast<std::uint64_t>(frame) * frameBytes;
        // A frame the file ends before: the file was cut, or its header claims more than it holds.
        if (start > bytes.size() || frameBytes > bytes.size() - start) throw DecodeError::damaged(endsEarly);

        result.values.resize(n);
        const auto* in = reinterpret_cast<const unsigned char*>(bytes.data()) + start;
        extremes = sampleBytes == 1 ? samples::fromBytes(in, n, 1, affine, result.values.data())
                                    : convertWords(*this, in, n, affine, result.values.data());
    }
    result.minimum = extremes.minimum;
    result.maximum = extremes.maximum;
    const auto photometricText = tags.find(0x00280004);
    result.invertedByDefault = photometricText != tags.end() && photometricText->second == "MONOCHROME1";
    return result;
}

}  // namespace zelt
