#pragma once

// The few header values the imaging study index needs from a DICOM file (preamble, "DICM"
// and file meta group), read from the first 256 KiB without decoding pixel data. Malformed, truncated or
// hostile files give fewer values or none; nothing here throws.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace zelt::DICOMHeader {

// Tag number (group << 16 | element) to the value text.
using Tags = std::map<std::uint32_t, std::string>;

inline constexpr std::uint32_t studyDate = 0x00080020;
inline constexpr std::uint32_t modality = 0x00080060;
inline constexpr std::uint32_t institutionName = 0x00080080;
inline constexpr std::uint32_t studyDescription = 0x00081030;
inline constexpr std::uint32_t seriesDescription = 0x0008103E;
inline constexpr std::uint32_t bodyPartExamined = 0x00180015;
inline constexpr std::uint32_t seriesInstanceUID = 0x0020000E;
inline constexpr std::uint32_t seriesNumber = 0x00200011;

// How much of a file is read.
inline constexpr std::size_t readLimit = 262144;

// The eight tags whose values are returned.
const std::set<std::uint32_t>& wanted();

// The wanted top-level values of the file's data set: value bytes as ISO 8859-1 (given
// back as UTF-8) without leading and trailing spaces and NULs. Empty for a file that
// cannot be read, is not a regular file, is too short or lacks the "DICM" marker.
Tags read(const std::filesystem::path& file) noexcept;

// The same walk over bytes already read from the start of a file.
Tags readBytes(std::string_view bytes) noexcept;

}  // namespace zelt::DICOMHeader
