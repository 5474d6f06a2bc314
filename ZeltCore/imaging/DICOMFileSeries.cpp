// The picture files of a folder tree, grouped into series and put in display order.

#include <algorithm>
#include <system_error>
#include <unordered_map>

#include "ZeltCore/imaging/DICOMFile.hpp"
#include "ZeltCore/util/Numbers.hpp"

namespace zelt {

namespace {

constexpr std::int64_t unnumbered = 9999;

bool mayHoldPicture(const std::filesystem::directory_entry& entry) {
    std::string extension = entry.path().extension().string();
    if (!extension.empty()) extension.erase(0, 1);
    for (char& c : extension) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    if (!extension.empty() && extension != "dcm" && extension != "ima") return false;
    if (entry.path().filename() == "DICOMDIR") return false;
    std::error_code error;
    return entry.is_regular_file(error) && !error;
}

bool displayedBefore(const DICOMFile& a, const DICOMFile& b) {
    const auto instanceA = a.instanceNumber();
    const auto instanceB = b.instanceNumber();
    if (instanceA && instanceB && *instanceA != *instanceB) return *instanceA < *instanceB;
    const auto locationA = a.number(0x00201041);
    const auto locationB = b.number(0x00201041);
    if (locationA && locationB && *locationA != *locationB) return *locationA < *locationB;
    return a.path.native() < b.path.native();
}

}  // namespace

std::vector<DICOMFile::Series> DICOMFile::series(const std::filesystem::path& folder) { return listing(folder).series; }

DICOMFile::Listing DICOMFile::listing(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::recursive_directory_iterator entries(folder, std::filesystem::directory_options::skip_permission_denied,
                                                          error);
    if (error) return {};

    Listing listed;
    std::vector<Series>& result = listed.series;
    std::unordered_map<std::string, std::size_t> indexByUID;
    for (const std::filesystem::recursive_directory_iterator end; entries != end; entries.increment(error)) {
        if (error) break;
        if (!mayHoldPicture(*entries) || !isDICOM(entries->path())) continue;
        auto file = read(entries->path());
        if (!file) {
            // "DICM" stands where it belongs, but hardly anything after it.
            listed.cutShort.push_back(entries->path());
            continue;
        }
        if (!file->hasPixels()) {
            // A file with no picture (a dose report) is no series' own; one cut short before its
            // picture is said, never passed over.
            if (file->cutShort) listed.cutShort.push_back(entries->path());
            continue;
        }
        const std::string uid = file->seriesUID();
        const auto [slot, added] = indexByUID.try_emplace(uid, result.size());
        if (added) result.push_back(Series{.id = uid});
        result[slot->second].files.push_back(std::move(*file));
    }

    for (auto& series : result) {
        // Stable merge sort: the order mixes keys that some files lack, so it need not be a
        // strict weak order, and std::sort could then read outside the list.
        std::stable_sort(series.files.begin(), series.files.end(), displayedBefore);
        const DICOMFile& first = series.files.front();
        series.number = first.seriesNumber();
        series.description = first.seriesDescription();
        series.modality = first.modality();
    }
    std::stable_sort(result.begin(), result.end(), [](const Series& a, const Series& b) {
        const auto numberA = a.number.value_or(unnumbered);
        const auto numberB = b.number.value_or(unnumbered);
        if (numberA != numberB) return numberA < numberB;
        return a.description < b.description;
    });
    std::sort(listed.cutShort.begin(), listed.cutShort.end());
    return listed;
}

std::string DICOMFile::Series::title() const {
    std::string base = description;
    if (base.empty()) base = "Series " + (number ? numbers::integer(*number) : std::string());
    if (files.empty()) return base;
    const auto side = files.front().laterality();
    if (!side) return base;
    const auto lower = [](std::string text) {
        for (char& c : text) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        return text;
    };
    if (lower(base).find(lower(*side)) != std::string::npos) return base;
    return *side + " \u00B7 " + base;
}

}  // namespace zelt
