/*
 * Brings readings to a common unit for each analyte it has a rule for. normalize lowers the name,
 * makes a UnitKey of the unit and tries the rules in order; a reading that no rule takes keeps its
 * value under a tidied unit, or gives nothing when it has no unit. Where the unit is missing, many
 * rules infer it from the size of the number and leave doubtful sizes undecided. normalizeBound
 * sends range limits the same way, guided by the reading they belong to, and canonicalName merges
 * the spellings of analyte names, some of which the rules know only in their short form.
 */
#include "ZeltCore/library/UnitNormalizer.hpp"

#include <algorithm>
#include <initializer_list>
#include <map>
#include <string_view>
#include <vector>

#include "ZeltCore/library/UnitKey.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "ZeltCore/util/Strings.hpp"
#include "ZeltCore/util/Text.hpp"

namespace zelt::UnitNormalizer {
namespace {

using std::string_view;
using text::contains;

bool isAny(string_view value, std::initializer_list<string_view> options) {
    return std::find(options.begin(), options.end(), value) != options.end();
}
bool containsAny(string_view value, std::initializer_list<string_view> parts) {
    return std::any_of(parts.begin(), parts.end(), [&](string_view p) { return contains(value, p); });
}

// A word test: pieces between characters that are not letters.
bool hasWord(string_view name, std::initializer_list<string_view> options) {
    // Whole words matter for short names: "ratio" also lies inside "concentration" and
    // "saturation", and "ast" inside "fasting".
    for (const std::string& word : text::splitRuns(name, text::isLetter)) {
        if (isAny(word, options)) return true;
    }
    return false;
}

Normalized rounded(double value, int decimals, std::string unit) {
    return {numbers::roundHalfAway(value, decimals), std::move(unit)};
}

// The analyte rules in order; nothing when no rule's name test and condition hold.
std::optional<Normalized> applyRules(const std::string& n, const std::string& k, double v) {
    const bool noUnit = k.empty();
    // A bare cholesterol of 200 counts as mg/dL and becomes 200 / 38.67 = 5.17 mmol/L. A bare 5.2
    // is neither mass nor molar here, so it stays undecided.
    const bool massUnit = k == "mg/dl" ||
                          (noUnit && (((contains(n, "cholesterol") || n == "ldl" || n == "hdl" ||
                                        contains(n, "triglyceride")) && v > 20) ||
                                      (contains(n, "glucose") && v > 30)));
    const bool molarUnit = k == "mmol/l";

    // Must come before the analyte rules: a bare "cholesterol/HDL ratio" above 20 would otherwise
    // be converted as a cholesterol in mg/dL. The unit is dropped and the value is not rounded.
    if (hasWord(n, {"ratio"})) return Normalized{v, ""};

    if (contains(n, "glucose") && !n.starts_with("urine")) {
        if (massUnit) return rounded(v / 18.016, 2, "mmol/L");
        // A bare glucose above 30 was already taken as mg/dL; one of 1 or less is left undecided.
        if (molarUnit || (noUnit && v > 1 && v <= 30)) return rounded(v, 2, "mmol/L");
    }
    // Some readings come multiplied by a thousand: 1015 becomes 1.015.
    if (contains(n, "specific gravity")) return rounded(v > 100 ? v / 1000 : v, 3, "");
    if (isAny(n, {"free t4", "ft4", "free thyroxine"})) {
        if (k == "ng/dl") return rounded(v * 12.871, 2, "pmol/L");
        // A bare value of 5 or less is not taken, as it could be in ng/dL.
        if (k == "pmol/l" || (noUnit && v > 5)) return rounded(v, 2, "pmol/L");
    }
    {
        struct Electrolyte {
            string_view name;
            double low, high;
        };
        // These ions carry a single charge, so mEq/L and mmol/L give the same number. The ranges
        // count only when the unit is missing; outside them a bare value stays undecided.
        for (const Electrolyte e : {Electrolyte{"sodium", 110, 170}, Electrolyte{"potassium", 2, 9},
                                    Electrolyte{"chloride", 70, 130}}) {
            if (n != e.name) continue;
            if (k == "mmol/l" || k == "meq/l" || (noUnit && v >= e.low && v <= e.high)) {
                return rounded(v, 2, "mmol/L");
            }
        }
    }
    if (isAny(n, {"crp", "c-reactive protein"})) {
        if (k == "mg/l" || noUnit) return rounded(v, 2, "mg/L");
        if (k == "mg/dl") return rounded(v * 10, 2, "mg/L");
    }
    if (contains(n, "cholesterol") || n == "ldl" || n == "hdl") {
        if (massUnit) return rounded(v / 38.67, 2, "mmol/L");
        if (molarUnit) return rounded(v, 2, "mmol/L");
    }
    if (contains(n, "triglyceride")) {
        if (massUnit) return rounded(v / 88.57, 2, "mmol/L");
        if (molarUnit) return rounded(v, 2, "mmol/L");
    }
    if (contains(n, "creatinine") && !contains(n, "clearance") && !n.starts_with("urine")) {
        // A bare 1.1 is read as mg/dL and gives 97.26; a bare 80 is read as µmol/L already. From
        // 10 up to 20 it could be either, so neither line takes it.
        if (massUnit || (noUnit && v < 10)) return rounded(v * 88.42, 2, "\u00B5mol/L");
        if (k == "umol/l" || (noUnit && v >= 20)) return rounded(v, 2, "\u00B5mol/L");
    }
    if (contains(n, "uric acid")) {
        if (massUnit || (noUnit && v < 20)) return rounded(v * 59.48, 2, "\u00B5mol/L");
        if (k == "umol/l") return rounded(v, 2, "\u00B5mol/L");
    }
    if (contains(n, "bilirubin") && !n.starts_with("urine")) {
        if (massUnit) return rounded(v * 17.1, 1, "\u00B5mol/L");
        if (k == "umol/l") return rounded(v, 1, "\u00B5mol/L");
    }
    if (contains(n, "hba1c")) {
        // Turns the mmol/mol scale into percent: 53 / 10.929 + 2.15 gives 7.0. Both unit tests
        // look for a part of the key, so "% DCCT", this rule's own result, is recognized as well.
        if (contains(k, "mmol/mol")) return rounded(v / 10.929 + 2.15, 2, "% DCCT");
        if (contains(k, "%") || (noUnit && v < 20)) return rounded(v, 2, "% DCCT");
    }
    if (n.starts_with("egfr") || contains(n, "glomerular filtration")) {
        const char* unit = "mL/min/1.73 m\u00B2";
        // UnitKey has cut the body surface part off the key, so "mL/min/1.73 m²" arrives as
        // "ml/min".
        if (k == "ml/s") return rounded(v * 60, 1, unit);
        if (k == "ml/min" || (noUnit && v > 5)) return rounded(v, 1, unit);
        // A bare value up to 5 is taken as mL/s: 1.5 becomes 90.
        if (noUnit && v > 0 && v <= 5) return rounded(v * 60, 1, unit);
    }
    if (hasWord(n, {"alt", "ast", "ggt", "alp", "ck", "ldh"}) || contains(n, "amylase") || contains(n, "lipase")) {
        if (k == "ukat/l") return rounded(v * 60, 1, "U/L");
        if (k == "u/l") return rounded(v, 1, "U/L");
        // A bare value below 10 is taken as µkat/L, so 0.5 becomes 30, while 35 stays 35. A limit
        // judged alone can fall on the other side of 10 than its reading, which is why
        // normalizeBound looks at the reading.
        if (noUnit && v > 0) return rounded(v < 10 ? v * 60 : v, 1, "U/L");
    }
    // Compared as a whole name, because "mean corpuscular hemoglobin" is a different quantity,
    // given in pg.
    if (isAny(n, {"hemoglobin", "haemoglobin", "mchc"}) ||
        n.starts_with("mean corpuscular hemoglobin concentration") ||
        n.starts_with("mean corpuscular haemoglobin concentration")) {
        // 145 becomes 14.5. A bare value from 40 up to 50 matches neither line.
        if (k == "g/l" || (noUnit && v >= 50)) return rounded(v / 10, 2, "g/dL");
        if (k == "g/dl" || (noUnit && v > 5 && v < 40)) return rounded(v, 2, "g/dL");
    }
    if (isAny(n, {"albumin", "total protein", "globulin", "total globulin"})) {
        if (k == "g/l") return rounded(v / 10, 2, "g/dL");
        if (k == "g/dl") return rounded(v, 2, "g/dL");
    }
    if (isAny(n, {"hematocrit", "haematocrit"})) {
        // A fraction becomes percent, 0.45 giving 45. Above 1 a value with one of these units is
        // not a fraction and falls through.
        if (v <= 1 && (noUnit || isAny(k, {"l/l", "1", "pomer", "ratio", "podiel"}))) return rounded(v * 100, 1, "%");
        if (k == "%") return rounded(v, 1, "%");
        if (noUnit && v > 10) return rounded(v, 1, "%");
    }
    // "absolute " also catches the "Absolute neutrophils" style of name that canonicalName gives.
    if (isAny(n, {"wbc", "platelets", "leukocytes"}) || n.starts_with("absolute ")) {
        if (k == "10^9/l" || (noUnit && v >= 0 && v < 2000)) return rounded(v, 2, "\u00D710\u2079/L");
    }
    if (isAny(n, {"rbc", "erythrocytes"})) {
        if (k == "10^12/l" || (noUnit && v > 1 && v < 10)) return rounded(v, 2, "\u00D710\u00B9\u00B2/L");
    }
    if (isAny(n, {"mcv", "mean platelet volume", "platelet distribution width"})) {
        if (k == "fl" || (noUnit && v > 3 && v < 160)) return rounded(v, 1, "fL");
    }
    if (n == "mch") {
        if (k == "pg" || (noUnit && v > 10 && v < 50)) return rounded(v, 1, "pg");
    }
    if (n == "rdw") {
        if (k == "%" || (noUnit && v > 5 && v < 35)) return rounded(v, 1, "%");
    }
    if (n == "tsh") {
        // A bare value is not guessed at. Three decimals keep small results apart, such as 0.005
        // and 0.01.
        if (k == "miu/l") return rounded(v, 3, "mIU/L");
    }
    if (isAny(n, {"weight", "body weight", "lean body mass"})) {
        if (isAny(k, {"lb", "lbs", "pounds"})) return rounded(v * 0.45359, 2, "kg");
        if (isAny(k, {"kg", "kgs"})) return rounded(v, 2, "kg");
        // Above 130 a bare weight is read as pounds: 154 becomes 69.85 kg.
        if (noUnit) return rounded(v > 130 ? v * 0.45359 : v, 2, "kg");
    }
    // The unit alone is enough here, whatever the name. "torr" counts only with a blood pressure
    // name; elsewhere spelling() turns it into mmHg without a rule.
    if (n.starts_with("blood pressure") || isAny(k, {"mmhg", "mm/hg", "mmofhg"})) {
        if (isAny(k, {"mmhg", "mm/hg", "mmofhg", "torr"}) || noUnit) return Normalized{v, "mmHg"};
    }
    if (isAny(n, {"bmi", "body mass index"})) {
        if (isAny(k, {"kg/m2", "kg/m^2", "kg/sqm"}) || (noUnit && v >= 10 && v <= 80)) {
            return rounded(v, 2, "kg/m\u00B2");
        }
    }
    if (isAny(n, {"respiratory rate", "respiration rate"})) {
        if (isAny(k, {"/min", "breaths/min", "1/min", "bpm", "/minute", "min-1", "count/min", "rpm", "br/min"}) ||
            (noUnit && v >= 5 && v <= 60)) {
            return rounded(v, 1, "breaths/min");
        }
    }
    if (isAny(n, {"spo2", "o2 saturation"}) || contains(n, "oxygen saturation")) {
        // A bare fraction such as 0.97 becomes 97; between 1 and 50 a bare value is left
        // undecided.
        if (noUnit && v <= 1) return rounded(v * 100, 1, "%");
        if (k == "%" || (noUnit && v >= 50 && v <= 100)) return rounded(v, 1, "%");
    }
    if (n.ends_with(" interval") || isAny(n, {"qrs duration", "qtc", "qt"})) {
        // A bare 0.42 is read as seconds and becomes 420 ms. Values from 2 up to 20 fit neither
        // unit.
        if (isAny(k, {"s", "sec", "second", "seconds"}) || (noUnit && v > 0 && v < 2)) return rounded(v * 1000, 0, "ms");
        if (isAny(k, {"ms", "msec"}) || (noUnit && v >= 20 && v <= 1000)) return rounded(v, 0, "ms");
    }
    if (isAny(n, {"heart rate", "resting heart rate", "pulse"})) {
        if (isAny(k, {"/min", "bpm", "beats/min", "min-1", "1/min", "beatsperminute", "/minute", "count/min"}) ||
            noUnit) {
            return Normalized{v, "bpm"};
        }
    }
    if (n == "height") {
        // The ranges for bare heights do not overlap, so the order of these lines does not matter:
        // 175 is cm, 1.75 is m and 70 is inches, giving 177.8 cm. Feet need their unit.
        if (k == "cm" || (noUnit && v >= 120 && v <= 230)) return rounded(v, 1, "cm");
        if (k == "m" || (noUnit && v > 1.2 && v < 2.3)) return rounded(v * 100, 1, "cm");
        if (isAny(k, {"in", "inches", "\""}) || (noUnit && v >= 48 && v <= 84)) return rounded(v * 2.54, 1, "cm");
        if (k == "ft" && v >= 3 && v <= 8) return rounded(v * 30.48, 1, "cm");
    }
    if (isAny(n, {"temperature", "body temperature"})) {
        // A lone degree sign does not tell the scale, so it is treated like a missing unit and the
        // range decides: 98.6 becomes 37, and 37 stays.
        const bool bare = noUnit || k == "\u00B0";
        if (isAny(k, {"f", "\u00B0f", "degf"}) || (bare && v >= 90 && v <= 110)) {
            return rounded((v - 32) * 5 / 9, 1, "\u00B0C");
        }
        if (isAny(k, {"c", "\u00B0c", "degc"}) || (bare && v >= 30 && v <= 45)) return rounded(v, 1, "\u00B0C");
    }
    return std::nullopt;
}

}  // namespace

// Expects a key made by UnitKey::of, not a raw unit. An unknown key gives nothing, so that the
// caller can keep the unit as it was written.
std::optional<std::string> spelling(const std::string& key) {
    static const std::map<std::string, std::string, std::less<>> table{
        {"mmol/l", "mmol/L"},   {"umol/l", "\u00B5mol/L"}, {"nmol/l", "nmol/L"},
        {"pmol/l", "pmol/L"},   {"mg/l", "mg/L"},          {"g/l", "g/L"},
        {"ug/l", "\u00B5g/L"},  {"ng/l", "ng/L"},          {"mg/dl", "mg/dL"},
        {"g/dl", "g/dL"},       {"ng/dl", "ng/dL"},        {"ug/dl", "\u00B5g/dL"},
        {"ng/ml", "ng/mL"},     {"pg/ml", "pg/mL"},        {"ug/ml", "\u00B5g/mL"},
        {"miu/l", "mIU/L"},     {"u/l", "U/L"},            {"ukat/l", "\u00B5kat/L"},
        {"fl", "fL"},           {"/ul", "/\u00B5L"},       {"10^9/l", "\u00D710\u2079/L"},
        {"10^12/l", "\u00D710\u00B9\u00B2/L"}, {"mm/hr", "mm/h"}, {"mm/h", "mm/h"},
        {"meq/l", "mEq/L"},     {"torr", "mmHg"},          {"/min", "/min"},
        {"kg/m2", "kg/m\u00B2"},
    };
    const auto it = table.find(key);
    if (it == table.end()) return std::nullopt;
    return it->second;
}

std::string canonicalName(const std::string& name, const std::optional<std::string>& original,
                          const std::optional<std::string>& unit) {
    const std::string n = text::lower(name);

    static constexpr string_view cells[] = {"basophil", "eosinophil", "lymphocyte", "monocyte", "neutrophil",
                                            "immature granulocyte"};
    const auto cell = std::find_if(std::begin(cells), std::end(cells), [&](string_view w) { return contains(n, w); });
    // Shuts out names that mention a cell but measure something else, such as a
    // neutrophil-lymphocyte ratio or band neutrophils.
    if (cell != std::end(cells) && !containsAny(n, {"urine", "ratio", "band"})) {
        const std::string word(*cell);
        std::string plural = word + "s";
        // Works because every word in `cells` starts with a lower-case ASCII letter.
        plural[0] = static_cast<char>(plural[0] - 'a' + 'A');
        // The unit may decide only when the name is the bare cell word. "Atypical lymphocytes" in
        // % keeps its name and is not merged with all lymphocytes.
        const bool exact = n == word || n == word + "s";
        const std::string key = UnitKey::of(unit);
        // Percent is tested before the absolute forms, so a name holding both "%" and " count"
        // becomes the percentage.
        if (contains(n, "%") || contains(n, "percent")) return plural + " (%)";
        if (exact && key == "%") return plural + " (%)";
        if (n.starts_with("absolute") || n.ends_with("absolute") || contains(n, "(abs") || n.ends_with(" count")) {
            return "Absolute " + word + "s";
        }
        if (exact && key == "10^9/l") return "Absolute " + word + "s";
    }
    if (n.starts_with("score2") && containsAny(n, {"without smoking", "non-smok", "nonsmok"})) {
        return "SCORE2 cardiovascular risk (hypothetical, without smoking)";
    }
    // applyRules knows RDW, MCH and MCV only by these short names, so a long spelling finds its
    // rule only after this renaming.
    if (isAny(n, {"red cell distribution width", "red blood cell distribution width", "rdw-cv", "rdw cv"})) return "RDW";
    if (isAny(n, {"mean corpuscular hemoglobin concentration", "mean corpuscular haemoglobin concentration"})) {
        return "MCHC";
    }
    if (isAny(n, {"mean corpuscular hemoglobin", "mean corpuscular haemoglobin"})) return "MCH";
    if (n == "mean corpuscular volume") return "MCV";
    if (isAny(n, {"postprandial glucose (home monitoring)", "postprandial glucose (home)",
                  "self-monitored postprandial glucose", "home postprandial glucose",
                  "postprandial glucose (self-monitoring)"})) {
        return "Postprandial glucose (home)";
    }
    if (n == "egfr" || n.starts_with("egfr (if")) {
        const std::string o = text::lower(original.value_or(""));
        // "non-african" contains "afric" too, so the negated forms have to be known before the
        // tests below.
        const bool negated = containsAny(o, {"nonafr", "non-afr", "non afr", "non-black", "nonblack", "non black"});
        if (contains(o, "afric")) return negated ? "eGFR" : "eGFR (if African-American)";
        if (contains(o, "black") && !negated) return "eGFR (if African-American)";
        return "eGFR";
    }
    return name;
}

std::optional<Normalized> normalize(const std::string& name, std::optional<double> value,
                                    const std::optional<std::string>& unit) {
    if (!value) return std::nullopt;
    const std::string n = text::lower(name);
    const std::string k = UnitKey::of(unit);
    if (auto result = applyRules(n, k, *value)) return result;
    if (k.empty()) return std::nullopt;
    // `unit` is set here, since a missing one gives an empty key and returned above. The value
    // passes through unrounded.
    return Normalized{*value, spelling(k).value_or(*unit)};
}

std::optional<double> normalizeBound(const std::string& name, double bound, const std::optional<std::string>& unit,
                                     std::optional<double> like) {
    // A bare limit follows the scale its reading was given. With a bare ALT of 35, which stays 35,
    // a lower limit of 7 stays 7; judged alone it would be taken as µkat/L and become 420.
    if (UnitKey::of(unit).empty() && like) {
        if (const auto normalizedLike = normalize(name, like, unit)) {
            // Fahrenheit has an offset, so a factor will not do: a limit of 97 becomes 36.1. Bare
            // Celsius readings end at 45, so 90 or more means Fahrenheit.
            if (normalizedLike->unit == "\u00B0C" && *like >= 90) {
                return numbers::roundHalfAway((bound - 32) * 5 / 9, 1);
            }
            // A reading of zero yields no factor, and the division below would fail.
            if (*like == 0) return std::nullopt;
            return numbers::roundHalfAway(bound * (normalizedLike->value / *like), 2);
        }
    }
    // Reached with a known unit, without a reading, or when no rule took the reading; the limit is
    // then judged by itself.
    const auto result = normalize(name, bound, unit);
    if (!result) return std::nullopt;
    return result->value;
}

}  // namespace zelt::UnitNormalizer
