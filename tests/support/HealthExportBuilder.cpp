/*
 * Puts together the text of a health export and packs it into a zip. Records become lines of the
 * body, xml() wraps the body in the document's head and end, and write() adds the result to the
 * other entries. Nothing is built before xml() or write() is called, so the fields can be changed
 * until then.
 */
#include "tests/support/HealthExportBuilder.hpp"

#include "tests/support/DocumentFixtures.hpp"

namespace zelt::test {
namespace {

// An unset value leaves the attribute out altogether, while an empty one gives name="". The text
// goes in as it stands, so quotes and ampersands must come already escaped.
std::string attribute(const std::string& name, const std::optional<std::string>& value) {
    return value ? " " + name + "=\"" + *value + "\"" : std::string();
}

}  // namespace

std::string HealthRecord::xml() const {
    std::string line = " <Record" + attribute("type", type) + attribute("sourceName", source) + attribute("unit", unit) +
                       attribute("startDate", start) + attribute("endDate", end) + attribute("value", value);
    if (metadata.empty()) return line + "/>";
    line += ">\n";
    for (const auto& [key, entry] : metadata) {
        line += "  <MetadataEntry key=\"" + key + "\" value=\"" + entry + "\"/>\n";
    }
    return line + " </Record>";
}

HealthExport& HealthExport::add(const HealthRecord& record) { return add(record.xml()); }

// The line is not checked, which lets a test add other elements, or an element's opening and
// closing tags as separate lines.
HealthExport& HealthExport::add(std::string line) {
    body.push_back(std::move(line));
    return *this;
}

std::string HealthExport::xml() const {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<HealthData locale=\"en_SK\">\n";
    if (exportDate) text += " <ExportDate value=\"" + *exportDate + "\"/>\n";
    for (const std::string& line : body) text += line + "\n";
    return text + "</HealthData>\n";
}

void HealthExport::write(const std::filesystem::path& zip) const {
    std::vector<std::pair<std::string, std::string>> all;
    if (withExportXML) all.emplace_back("apple_health_export/export.xml", xml());
    all.insert(all.end(), entries.begin(), entries.end());
    writeZip(zip, all);
}

std::string ecgCSV(const std::vector<std::string>& header, const std::vector<std::string>& samples) {
    std::string text;
    for (const std::string& line : header) text += line + "\n";
    // The empty line marks where the header ends and the samples begin.
    text += "\n";
    for (const std::string& sample : samples) text += sample + "\n";
    return text;
}

}  // namespace zelt::test
