#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

#include "ZeltCore/health/Attributes.hpp"
#include "ZeltCore/health/ImportState.hpp"
#include "ZeltCore/health/TypeInfo.hpp"

namespace zelt::health {

// Turns the lines of export.xml that matter into entries of an ImportState. The export has
// one element per line, so each line is tested against a few element prefixes as bytes and
// only a matching line has its attributes read; nesting is followed only as far as which
// sample takes the following metadata and which workout the following statistics. Used by
// one thread.
class LineReader final {
public:
    explicit LineReader(ImportState& state) : state_(state) {}

    // One line without its line feed. What it does not know is skipped; it fails only with what
    // the state's hand-off throws.
    void processLine(std::string_view line);
    void handleRecord(const Attributes& attributes, bool selfClosing);

private:
    const TypeInfo& typeInfo(std::string_view type);
    void appendSample(SampleRow row, bool selfClosing);
    void addToAggregate(std::string_view day, std::string_view type, double value, std::string_view unit,
                        std::string_view source);
    void handleCategory(const Attributes& attributes, std::string_view type, std::string_view start,
                        std::string_view end, std::string_view source, bool selfClosing);
    void handleQuantity(const Attributes& attributes, std::string_view type, std::string_view start,
                        std::string_view end, std::string_view source, bool selfClosing);
    void handleWorkout(const Attributes& attributes, bool selfClosing);
    void handleStatistics(const Attributes& attributes);
    void handleExportDate(const Attributes& attributes);
    void handleMe(const Attributes& attributes);
    void handleMetadata(const Attributes& attributes);

    // A record's metadata stays in memory until its record ends; real records carry a few
    // hundred bytes. Entries past this many bytes of names and values are left out.
    static constexpr std::size_t maxMetadataBytes = 64 * 1024;

    ImportState& state_;
    Attributes scratch_;
    std::size_t metadataBytes_ = 0;  // of the record at state_.currentRecord
    std::string key_;  // reused aggregate key
    std::unordered_map<std::string, TypeInfo, TextHash, std::equal_to<>> types_;
};

}  // namespace zelt::health
