#pragma once

// Fixed word tables for reading medication names. All keys are lower case.

#include <map>
#include <set>
#include <string>

namespace zelt::Clinical {

struct SpellingFix {
    std::string base;
    std::string display;

    bool operator==(const SpellingFix&) const = default;
};

// Brand name to generic name; a generic of two drugs is written with "/".
const std::map<std::string, std::string>& knownGenerics();
// A misspelt base to its corrected base and display form.
const std::map<std::string, SpellingFix>& spellingFixes();
// A misspelt word to its correction.
const std::map<std::string, std::string>& wordFixes();
const std::set<std::string>& formWords();
const std::set<std::string>& saltWords();
const std::set<std::string>& unitWords();
// Words that show that a parenthesised text is a remark, not a generic name.
const std::set<std::string>& notGeneric();

}  // namespace zelt::Clinical
