#pragma once

// A real library on a fresh Medical folder for the assistant's tests: documents are saved and
// indexed as the pipeline would leave them; Apple Health, log and imaging rows go straight into
// their tables.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ZeltCore/library/Library.hpp"
#include "tests/support/RecordFixture.hpp"

namespace zelt::test {

struct AgentDocument {
    std::string id;  // 16 characters
    std::string path;
    std::string title;
    std::optional<std::string> date;
    std::vector<PageFile> pages;
    std::vector<ExtractedObservation> observations;
    std::string status = "processed";
    std::optional<std::string> aboutOther;
};

// Whether a statement of another connection reads the library at `path` within the patience
// (tests/support/Patience.hpp): so a test stops a statement while it runs.
bool waitForAReader(const std::filesystem::path& path);

// A reading of the `measurements` view that comes from a document.
ExtractedObservation reading(const std::string& name, const std::string& date, double value, const std::string& unit);

class AgentLibrary final {
public:
    Library& library() { return fixture_.library(); }
    Database& db() { return fixture_.db(); }

    void add(const AgentDocument& document);
    void healthType(const std::string& type, const std::string& name, const std::string& measurement,
                    const std::string& unit, std::int64_t samples, const std::string& first, const std::string& last);
    void healthSample(const std::string& type, const std::string& startAt, double value, const std::string& unit);
    void loggedReading(const std::string& name, const std::string& date, double value, const std::string& unit);

private:
    TestLibrary fixture_;
    std::int64_t nextKey_ = 1;
};

}  // namespace zelt::test
