#pragma once

// A phone's health export built from small texts: the lines of export.xml and the other
// entries of "export.zip" (ECG recordings), written as a zip for the import tests.

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zelt::test {

// One Record element. With metadata it spans several lines and ends with "</Record>".
struct HealthRecord {
    std::string type;
    std::string start;  // in the export's form, "yyyy-MM-dd HH:mm:ss +hhmm"
    std::optional<std::string> end;
    std::optional<std::string> value;
    std::optional<std::string> unit;
    std::string source = "Watch";
    std::vector<std::pair<std::string, std::string>> metadata;

    std::string xml() const;
};

struct HealthExport {
    std::optional<std::string> exportDate = "2026-05-20 08:00:00 +0200";  // none: no ExportDate element
    std::vector<std::string> body;                                         // lines inside HealthData
    std::vector<std::pair<std::string, std::string>> entries;              // further zip entries
    bool withExportXML = true;

    HealthExport& add(const HealthRecord& record);
    HealthExport& add(std::string line);
    std::string xml() const;
    // Writes the zip: "apple_health_export/export.xml" (when wanted), then the entries.
    void write(const std::filesystem::path& zip) const;
};

// An ECG recording file with the given header lines ("Name,Value") and samples.
std::string ecgCSV(const std::vector<std::string>& header, const std::vector<std::string>& samples);

}  // namespace zelt::test
