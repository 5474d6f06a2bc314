#pragma once

// A DICOM picture file as the viewer reads it: the short values of its data set as text, typed
// accessors with fixed defaults, and where its pixel data lies. Only little-endian data sets are
// understood (the file meta group explicit VR, the data set implicit VR for
// "1.2.840.10008.1.2", explicit VR otherwise); nothing is byte-swapped. Reading never fails:
// what cannot be parsed is absent. Plain values; every operation is a pure function of its
// arguments and the files it reads and may run on any thread.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ZeltCore/util/Error.hpp"

namespace zelt {

struct DICOMPixels;

struct DICOMFile {
    // The error of pixels(): how the picture is stored when Zelt cannot decode it, that the
    // file has no picture at all, or that its picture is damaged (cut short or corrupt).
    class DecodeError final : public Error {
    public:
        enum class Kind { unsupported, noPixels, damaged };

        static DecodeError unsupported(const std::string& storage);
        static DecodeError noPixels();
        // `why`: "its picture data is cut short".
        static DecodeError damaged(std::string_view why);

        Kind kind() const { return kind_; }
        // How the picture is stored (unsupported only).
        const std::string& storage() const { return storage_; }

    private:
        DecodeError(Kind kind, std::string storage, const std::string& message)
            : Error(message), kind_(kind), storage_(std::move(storage)) {}

        Kind kind_;
        std::string storage_;
    };

    // The picture files of one series, in display order.
    struct Series {
        std::string id;  // series instance UID; empty for files without one
        std::optional<std::int64_t> number;
        std::string description;
        std::string modality;
        std::vector<DICOMFile> files;

        // The description, or "Series " and the number; led by the laterality of the first file
        // when the description does not already name it ("Right · Knee").
        std::string title() const;

        bool operator==(const Series&) const = default;
    };

    std::filesystem::path path;
    std::string transferSyntax = "1.2.840.10008.1.2";
    // Tag (group << 16 | element) to the kept value: Latin-1 text (as UTF-8) trimmed of spaces
    // and NULs, or the decimal text of the first 16-bit number for the binary size tags and US.
    std::map<std::uint32_t, std::string> tags;
    // Where the pixel bytes (native) or the first fragment's bytes (encapsulated) start in the
    // file, and how many there are (never more than the file holds); 0 when none were found.
    std::int64_t pixelOffset = 0;
    std::int64_t pixelLength = 0;
    bool encapsulated = false;
    // The data set ends inside an element before any pixel data: the file was cut short.
    bool cutShort = false;

    bool operator==(const DICOMFile&) const = default;

    // The parsed file; nothing when it cannot be read, is 140 bytes or shorter or lacks "DICM"
    // at byte 128. The file is mapped, not copied, and the walk stops at the pixel data.
    static std::optional<DICOMFile> read(const std::filesystem::path& file);
    // The same parse over bytes already in memory.
    static std::optional<DICOMFile> parse(std::string_view bytes, std::filesystem::path file = {});

    // Whether the first 132 bytes end in "DICM"; reads no more than those.
    static bool isDICOM(const std::filesystem::path& file);

    // The readable name of a transfer syntax UID ("JPEG", "RLE-compressed data", ...).
    static std::string syntaxName(std::string_view uid);

    // The (tag, label) pairs of the details panel, in display order.
    static const std::vector<std::pair<std::uint32_t, std::string_view>>& display();

    // What a folder tree holds: its picture files grouped by series instance UID, series
    // ordered by number (none counts as 9999) and description; and the DICOM files cut short
    // before their picture, which no series can hold (what they were is lost with their end),
    // in path order. Empty when the folder cannot be listed.
    struct Listing {
        std::vector<Series> series;
        std::vector<std::filesystem::path> cutShort;
    };
    static Listing listing(const std::filesystem::path& folder);
    // The series of listing().
    static std::vector<Series> series(const std::filesystem::path& folder);

    std::string id() const { return path.string(); }

    // The kept value, absent when missing or empty.
    std::optional<std::string> string(std::uint32_t tag) const;
    // The first non-empty backslash-separated value, trimmed of horizontal white space, as a
    // whole signed decimal integer or a C-locale number; absent otherwise.
    std::optional<std::int64_t> integer(std::uint32_t tag) const;
    std::optional<double> number(std::uint32_t tag) const;

    std::int64_t rows() const;
    std::int64_t columns() const;
    std::int64_t bitsAllocated() const;
    std::int64_t bitsStored() const;
    bool isSigned() const;
    std::int64_t samplesPerPixel() const;
    std::string photometric() const;
    std::int64_t frames() const;
    double slope() const;
    double intercept() const;
    std::optional<double> windowCenter() const;
    std::optional<double> windowWidth() const;
    std::string seriesUID() const;
    std::optional<std::int64_t> seriesNumber() const;
    std::optional<std::int64_t> instanceNumber() const;
    std::string seriesDescription() const;
    std::string modality() const;
    // "Left", "Right" or "Both sides" from the (image) laterality; absent for anything else.
    std::optional<std::string> laterality() const;
    bool hasPixels() const;

    // One grey frame (0-based) in the modality's units. Maps the file again. Throws
    // DecodeError when the file has no picture, stores it in a way Zelt cannot decode, or its
    // picture is cut short or corrupt.
    DICOMPixels pixels(std::int64_t frame) const;
};

}  // namespace zelt
