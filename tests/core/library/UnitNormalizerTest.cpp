/*
 * Pins down, mostly through tables, how lab results are brought to a common form: unit spellings
 * to one key, values to one unit per test, names to one name, and reference bounds to the unit of
 * their value. Where a unit is missing, the size of the value decides which one was meant, and a
 * value that fits no expected range gives no result.
 */
#include <gtest/gtest.h>

#include "ZeltCore/library/UnitKey.hpp"
#include "ZeltCore/library/UnitNormalizer.hpp"

using namespace zelt;
using UnitNormalizer::Normalized;

namespace {
// Also stands for a missing original name in the CanonicalName table.
const std::optional<std::string> noUnit;
const std::optional<Normalized> nothing;
}  // namespace

TEST(UnitKey, SpellingsShareOneKey) {
    // Spellings may share a key only if the number needs no conversion: 1 K/uL is 1000 per
    // microlitre, which is 10^9 per litre. So ml/s keeps a key apart from ml/min, which differs by
    // a factor of 60. Both the micro sign and the Greek mu become a plain u.
    const std::pair<std::optional<std::string>, const char*> cases[] = {
        {"\u00D710\u2079/L", "10^9/l"}, {"x10^9/l", "10^9/l"}, {"10e9/l", "10^9/l"}, {"K/uL", "10^9/l"},
        {"thou/\u00B5L", "10^9/l"},     {"x10\u00B9\u00B2/L", "10^12/l"},              {"\u00B5IU/mL", "miu/l"},
        {"uIU/ml", "miu/l"},            {"mU/L", "miu/l"},  {"mmol/L.", "mmol/l"},      {"IU/L", "u/l"},
        {"mL/min/1,73 m2", "ml/min"},   {"ml/s/1.73m\u00B2", "ml/s"},                   {"feet", "ft"},
        {"\u2032", "ft"},               {"\u03BCmol/l", "umol/l"},                      {noUnit, ""},
    };
    for (const auto& [unit, key] : cases) EXPECT_EQ(UnitKey::of(unit), key) << unit.value_or("(none)");
}

TEST(UnitNormalizer, Normalize) {
    // Bare glucose shows the inference: 5.4 is taken as mmol/L, 120 as mg/dL and converted to
    // 6.66, and 0.9 fits neither. Creatinine 15 likewise falls between its two ranges. Names match
    // by word, so "s-ALT" counts as ALT but "salt" doesn't, and urine glucose isn't converted like
    // glucose.
    const struct {
        const char* name;
        std::optional<double> value;
        std::optional<std::string> unit;
        // Nothing means the value can't be interpreted; an empty unit is a valid result, as for
        // ratios. An unknown unit such as furlongs is kept as written.
        std::optional<Normalized> expected;
    } cases[] = {
        {"Glucose", 99, "mg/dL", Normalized{5.5, "mmol/L"}},
        {"Glucose", 5.4, noUnit, Normalized{5.4, "mmol/L"}},
        {"Glucose", 120, noUnit, Normalized{6.66, "mmol/L"}},
        {"Glucose", 0.9, noUnit, nothing},
        {"Glucose", std::nullopt, "mg/dL", nothing},
        {"Urine glucose", 15, "mg/dL", Normalized{15, "mg/dL"}},
        {"Total cholesterol", 200, "mg/dl", Normalized{5.17, "mmol/L"}},
        {"LDL", 3.1, "mmol/L", Normalized{3.1, "mmol/L"}},
        {"LDL", 130, noUnit, Normalized{3.36, "mmol/L"}},
        {"Total cholesterol", 165, noUnit, Normalized{4.27, "mmol/L"}},
        {"Creatinine", 1.1, noUnit, Normalized{97.26, "\u00B5mol/L"}},
        {"Creatinine", 85, noUnit, Normalized{85, "\u00B5mol/L"}},
        {"Creatinine", 15, noUnit, nothing},
        {"HbA1c", 48, "mmol/mol", Normalized{6.54, "% DCCT"}},
        {"HbA1c", 6.1, "%", Normalized{6.1, "% DCCT"}},
        {"eGFR", 1.2, "mL/s", Normalized{72, "mL/min/1.73 m\u00B2"}},
        {"eGFR", 88, "mL/min/1,73 m2", Normalized{88, "mL/min/1.73 m\u00B2"}},
        {"ALT", 0.5, "\u00B5kat/L", Normalized{30, "U/L"}},
        {"ALT", 0.5, noUnit, Normalized{30, "U/L"}},
        {"s-ALT", 0.5, noUnit, Normalized{30, "U/L"}},
        {"salt", 0.5, noUnit, nothing},
        {"Temperature", 98.6, noUnit, Normalized{37, "\u00B0C"}},
        {"Temperature", 36.6, "\u00B0C", Normalized{36.6, "\u00B0C"}},
        {"Temperature", 120, noUnit, nothing},
        {"Weight", 165, noUnit, Normalized{74.84, "kg"}},
        {"Weight", 80, noUnit, Normalized{80, "kg"}},
        {"Height", 5.9, "ft", Normalized{179.8, "cm"}},
        {"Height", 1.75, noUnit, Normalized{175, "cm"}},
        {"INR ratio", 1.1, noUnit, Normalized{1.1, ""}},
        {"Albumin/creatinine ratio", 2.4, "mg/mmol", Normalized{2.4, ""}},
        {"Ferritin", 40, "UMOL/L", Normalized{40, "\u00B5mol/L"}},
        {"Ferritin", 40, "furlongs", Normalized{40, "furlongs"}},
        {"Ferritin", 40, noUnit, nothing},
        {"Absolute neutrophils", 3.2, noUnit, Normalized{3.2, "\u00D710\u2079/L"}},
        {"Hematocrit", 0.42, "l/l", Normalized{42, "%"}},
        {"QTc", 0.41, "s", Normalized{410, "ms"}},
        {"Blood pressure systolic", 128, noUnit, Normalized{128, "mmHg"}},
        {"Sodium", 140, noUnit, Normalized{140, "mmol/L"}},
        {"Sodium", 200, noUnit, nothing},
    };
    for (const auto& c : cases) {
        // The -1 only stands for a missing value in the failure message and takes no part in the
        // comparison.
        EXPECT_EQ(UnitNormalizer::normalize(c.name, c.value, c.unit), c.expected)
            << c.name << " " << c.value.value_or(-1) << " " << c.unit.value_or("(none)");
    }
}

TEST(UnitNormalizer, CanonicalName) {
    // The unit tells a percentage from an absolute count for the same cell type, though band
    // neutrophils keep their name even with %. For eGFR the original wording decides, and
    // "non-black" must not be caught by a search for "black".
    const struct {
        const char* name;
        std::optional<std::string> original;
        std::optional<std::string> unit;
        const char* expected;
    } cases[] = {
        {"neutrophils %", noUnit, noUnit, "Neutrophils (%)"},
        {"Lymphocytes", noUnit, "%", "Lymphocytes (%)"},
        {"Monocytes", noUnit, "10^9/L", "Absolute monocytes"},
        {"Neutrophil count", noUnit, noUnit, "Absolute neutrophils"},
        {"Immature granulocytes", noUnit, "%", "Immature granulocytes (%)"},
        {"Band neutrophils", noUnit, "%", "Band neutrophils"},
        {"Mean corpuscular volume", noUnit, noUnit, "MCV"},
        {"RDW-CV", noUnit, noUnit, "RDW"},
        {"eGFR", "eGFR non-black", noUnit, "eGFR"},
        {"eGFR", "eGFR if African American", noUnit, "eGFR (if African-American)"},
        {"eGFR", "eGFR black", noUnit, "eGFR (if African-American)"},
        {"Hemoglobin", noUnit, noUnit, "Hemoglobin"},
    };
    for (const auto& c : cases) EXPECT_EQ(UnitNormalizer::canonicalName(c.name, c.original, c.unit), c.expected) << c.name;
}

// A bound judged by its own size could end up in a different unit from its value, so the value,
// passed last, decides.
TEST(UnitNormalizer, BoundFollowsTheValuesInferredUnit) {
    // 95 can only be mg/dL, so the bound 70 is converted as mg/dL too.
    EXPECT_EQ(UnitNormalizer::normalizeBound("Glucose", 70, noUnit, 95), 3.88);
    EXPECT_EQ(UnitNormalizer::normalizeBound("Temperature", 97, noUnit, 98.6), 36.1);
    // A stated unit wins over what the value 95 would suggest.
    EXPECT_EQ(UnitNormalizer::normalizeBound("Glucose", 3.9, "mmol/L", 95), 3.9);
    // Ferritin has no unit to infer from a bare number, so its bound is dropped, as its value is
    // in the table above.
    EXPECT_EQ(UnitNormalizer::normalizeBound("Ferritin", 30, noUnit, 40), std::nullopt);
}
