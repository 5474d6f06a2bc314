#include "ZeltCore/health/ECGRecordings.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <map>

#include <unistd.h>

#include "ZeltCore/health/ExportText.hpp"
#include "ZeltCore/platform/ZipArchive.hpp"
#include "ZeltCore/store/LibraryPaths.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "ZeltCore/util/Cancelled.hpp"
#include "ZeltCore/util/Log.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "ZeltCore/util/RegularFile.hpp"
#include "ZeltCore/util/Strings.hpp"
#include "ZeltCore/util/Text.hpp"

namespace zelt::health {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view ecgPrefix = "apple_health_export/electrocardiograms/";
// A recording of 30 s at 512 Hz is about 150 kB; anything far larger is no recording.
constexpr std::uint64_t maxRecordingBytes = 64ULL * 1024 * 1024;
constexpr std::size_t headerBytes = 4096;
constexpr std::size_t headerLines = 20;

// Lines split at line feeds, empty ones kept.
std::vector<std::string_view> lines(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t feed = text.find('\n', start);
        if (feed == std::string_view::npos) {
            out.push_back(text.substr(start));
            return out;
        }
        out.push_back(text.substr(start, feed - start));
        start = feed + 1;
    }
}

// A rate that the viewer can step by: positive and finite, else nothing.
std::optional<double> usableRate(std::optional<double> rate) {
    if (rate && std::isfinite(*rate) && *rate > 0) return rate;
    return std::nullopt;
}

// The first word of "512 hertz" read as a number.
std::optional<double> leadingNumber(std::string_view text) {
    const std::vector<std::string> words = text::split(text, " ");
    if (words.empty()) return std::nullopt;
    return numbers::parseDouble(words.front());
}

// A sample that is not finite cannot be drawn, so it reads as no sample.
std::optional<double> decimal(std::string_view line) {
    const auto sample = numbers::parseDouble(text::replaceAll(text::trim(line), ",", "."));
    if (sample && std::isfinite(*sample)) return sample;
    return std::nullopt;
}

std::optional<std::string> headerValue(const std::map<std::string, std::string>& header, const std::string& name) {
    const auto found = header.find(name);
    if (found == header.end() || found->second.empty()) return std::nullopt;
    return found->second;
}

}  // namespace

fs::path ecgFolder(const LibraryPaths& paths) { return paths.dataDir() / "apple-health" / "ecg"; }

std::optional<std::string> ecgFileName(std::string_view entryName) {
    const std::size_t slash = entryName.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? entryName : entryName.substr(slash + 1);
    if (name.empty() || name == "." || name == ".." || name.find('\0') != std::string_view::npos) return std::nullopt;
    return std::string(name);
}

void removeStaleECGTemporaries(const LibraryPaths& paths) {
    // An import killed while it wrote a recording left its temporary file. A recording is
    // written in one go in well under a second, so one untouched for a minute belongs to no
    // write under way. Only temporaries of our own naming go; nothing else is touched.
    removeStaleTemporaries(ecgFolder(paths), {}, std::chrono::minutes(1));
}

std::string leftOutRecording(const std::string& file) {
    return "Apple Health: the ECG recording " + text::toValidUTF8(file) +
           " could not be read from the export or saved, so it was left out.";
}

std::vector<ECG> extractECGs(const ZipArchive& zip, const LibraryPaths& paths, std::stop_token stop) {
    const fs::path folder = ecgFolder(paths);
    fs::create_directories(folder);
    removeStaleECGTemporaries(paths);

    for (const ZipArchive::Entry& entry : zip.entries()) {
        throwIfCancelled(stop);
        if (entry.isDirectory || !entry.name.starts_with(ecgPrefix)) continue;
        const auto name = ecgFileName(entry.name);
        if (!name) continue;
        try {
            writeFileAtomically(folder / *name, zip.read(entry.name, maxRecordingBytes));
        } catch (const Error& failure) {
            // A damaged or oversized recording is left out, as the rest of the export is not;
            // the import says which, so its list of recordings is not taken for the export's.
            log::writeLibraryText("Apple Health: ECG recording " + text::toValidUTF8(entry.name) + ": " +
                                  failure.what());
            log::write(leftOutRecording(*name));
        }
    }

    // By name: a folder's listing order differs from one folder to the next, and the order of
    // the records gives their rows' ids.
    std::vector<fs::path> files;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (text::lower(it->path().extension().string()) == ".csv") files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    std::vector<ECG> records;
    for (const fs::path& file : files) {
        if (auto record = readECGHeader(file, paths)) records.push_back(std::move(*record));
    }
    return records;
}

std::optional<ECG> readECGHeader(const fs::path& file, const LibraryPaths& paths) {
    // A named pipe in the export's folder is no recording; it is never waited on.
    const std::optional<RegularFile> opened = RegularFile::tryOpen(file);
    if (!opened) return std::nullopt;
    std::string bytes(headerBytes, '\0');
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = ::read(opened->descriptor(), bytes.data() + filled, bytes.size() - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    bytes.resize(filled);
    const std::string text = text::toValidUTF8(bytes);

    std::map<std::string, std::string> header;
    const std::vector<std::string_view> all = lines(text);
    for (std::size_t i = 0; i < all.size() && i < headerLines; ++i) {
        const std::string line = text::trim(all[i]);
        if (line.empty()) break;
        const std::size_t comma = line.find(',');
        if (comma == std::string::npos) continue;
        header[line.substr(0, comma)] = text::trimCharacters(line.substr(comma + 1), "\" ");
    }

    ECG record;
    record.file = file.filename().string();
    if (const auto recorded = header.find("Recorded Date"); recorded != header.end()) {
        record.recorded = isoString(recorded->second);
    }
    record.classification = headerValue(header, "Classification");
    record.symptoms = headerValue(header, "Symptoms");
    if (const auto rate = header.find("Sample Rate"); rate != header.end()) {
        record.sampleRate = usableRate(leadingNumber(rate->second));
    }
    if (const auto device = header.find("Device"); device != header.end()) record.device = device->second;
    record.path = paths.relative(file);
    return record;
}

ECGSamples ecgSamples(const fs::path& file) {
    ECGSamples result;
    const std::optional<std::string> bytes = readFile(file);
    if (!bytes) return result;
    const std::string text = text::toValidUTF8(*bytes);
    bool sampling = false;
    for (const std::string_view line : lines(text)) {
        if (sampling) {
            if (const auto sample = decimal(line)) result.samples.push_back(*sample);
            continue;
        }
        const std::string trimmed = text::trim(line);
        if (trimmed.starts_with("Sample Rate")) {
            const std::vector<std::string> fields = text::split(trimmed, ",");
            if (!fields.empty()) {
                // Quotes trimmed as the header reader trims them, so both read the same rate.
                const std::string field = text::trimCharacters(fields.back(), "\" ");
                if (const auto rate = usableRate(leadingNumber(field))) result.rate = *rate;
            }
        }
        if (const auto first = decimal(trimmed)) {
            result.samples.push_back(*first);
            sampling = true;
        }
    }
    return result;
}

}  // namespace zelt::health
