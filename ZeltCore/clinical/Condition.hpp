#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ZeltCore/clinical/Mention.hpp"
#include "ZeltCore/clinical/Source.hpp"

namespace zelt::Clinical {

// One condition: the grouped mentions of a diagnosis across documents.
struct Condition {
    std::string id;  // the newest mention's name as extracted
    std::string name;
    std::vector<std::string> names;  // distinct extracted names, newest mention first
    std::optional<std::string> icd10;
    std::string status;
    std::optional<std::string> firstDate;
    std::optional<std::string> onset;
    std::optional<std::string> firstMentioned;
    std::optional<std::string> lastDate;
    std::int64_t mentions = 0;
    std::int64_t documents = 0;
    Source source;
    std::vector<Mention> mentionList;
    std::optional<std::string> region;
    std::int64_t weight = 0;
    bool isActive = false;
    bool messagesOnly = false;

    bool operator==(const Condition&) const = default;
};

}  // namespace zelt::Clinical
