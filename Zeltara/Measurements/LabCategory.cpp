/*
 * Sorts measurement names into groups by searching them for keywords, and gives each group its
 * title and icon. LabCategory::of lowers the name and runs the keyword tests in a fixed order
 * where the first hit wins, so that order settles names that fit several groups. Titles and icons
 * sit in one table indexed by the enum value, which ties its order to that of the enum.
 */
#include "Zeltara/Measurements/LabCategory.hpp"

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <span>
#include <string>

#include "ZeltCore/util/Strings.hpp"
#include "ZeltCore/util/Text.hpp"

namespace zeltara {
namespace {

struct Info {
    std::string_view raw;
    std::string_view icon;
};

// Entry i belongs to the Case with value i; a new group must take the same place here and in the
// enum, or titles and icons shift.
constexpr std::array<Info, 10> infos = {{
    {"Diabetes", "drop"},
    {"Lipids", "chart.bar.doc.horizontal"},
    {"Kidney & electrolytes", "bolt.heart"},
    {"Liver & proteins", "cross.vial"},
    {"Blood count", "testtube.2"},
    {"Vitals", "waveform.path.ecg"},
    {"Body", "figure"},
    {"Heart & fitness", "heart"},
    {"Urine", "flask"},
    {"Other", "square.grid.2x2"},
}};

using Keywords = std::span<const std::string_view>;

constexpr std::string_view urineToKidney = "albumin/creatinine";
constexpr std::string_view diabetesWords[] = {"hba1c", "glucose", "insulin", "c-peptide", "fructosamine"};
constexpr std::string_view lipidWords[] = {"cholesterol", "triglycerid", "ldl", "hdl", "lipoprotein", "apolipo"};
// "resting heart rate" also holds the vital word "heart rate"; it lands in heart because this
// table is tested before vitalWords.
constexpr std::string_view heartWords[] = {"resting heart rate", "walking heart rate", "variability", "vo2", "recovery",
                                 "qt interval", "qrs", "pr interval", "score2", "cardio"};
constexpr std::string_view vitalWords[] = {"blood pressure", "heart rate", "temperature", "respiratory", "spo2", "pulse", "oxygen"};
constexpr std::string_view bodyWords[] = {"weight", "height", "bmi", "body fat", "lean body", "waist"};
constexpr std::string_view kidneyWords[] = {"creatinine", "egfr",      "urea",           "uric acid", "sodium", "potassium",
                                  "chloride",   "calcium",   "carbon dioxide", "magnesium", "phosph"};
constexpr std::string_view liverWords[] = {"alt", "ast", "ggt", "alp", "bilirubin", "albumin", "globulin", "protein"};
constexpr std::string_view notLiverWords[] = {"platelet", "basophil"};
constexpr std::string_view bloodWords[] = {"hemoglobin", "hematocrit", "wbc",      "rbc",        "platelet",
                                 "mcv",        "mch",        "rdw",      "neutrophil", "lymphocyte",
                                 "monocyte",   "eosinophil", "basophil", "granulocyte"};

// A hit inside a longer word counts, so "triglycerid" finds both "triglyceride" and
// "triglycerides".
bool containsAny(std::string_view n, Keywords words) {
    return std::any_of(words.begin(), words.end(), [&](std::string_view w) { return zelt::text::contains(n, w); });
}

// The runs of letters between non-letter characters.
std::vector<std::string> letterWords(std::string_view text) {
    const icu::UnicodeString u =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    std::vector<std::string> words;
    icu::UnicodeString current;
    const auto flush = [&] {
        // Two separators in a row, as in "alt (gpt)", must not yield an empty word.
        if (current.isEmpty()) return;
        std::string word;
        current.toUTF8String(word);
        words.push_back(std::move(word));
        current.remove();
    };
    // Steps by code point, so a letter stored as two UTF-16 units is not torn apart.
    for (int32_t i = 0; i < u.length(); i = u.moveIndex32(i, 1)) {
        const UChar32 c = u.char32At(i);
        if (u_isalpha(c)) {
            current.append(c);
        } else {
            flush();
        }
    }
    // The last word may have no separator behind it to flush it.
    flush();
    return words;
}

}  // namespace

std::optional<LabCategory> LabCategory::fromRawValue(std::string_view raw) {
    for (std::size_t i = 0; i < infos.size(); ++i) {
        if (infos[i].raw == raw) return LabCategory(static_cast<Case>(i));
    }
    return std::nullopt;
}

const std::vector<LabCategory>& LabCategory::allCases() {
    static const std::vector<LabCategory> cases = {diabetes, lipids, kidney, liver, blood,
                                                   vitals,   body,   heart,  urine, other};
    return cases;
}

LabCategory LabCategory::of(std::string_view name) {
    const std::string n = zelt::text::lowerComposed(name);
    // Tested first so that "urine glucose" stays with urine instead of diabetes; among urine names
    // only those with "albumin/creatinine" go to kidney.
    if (std::string_view(n).starts_with("urine")) return zelt::text::contains(n, urineToKidney) ? kidney : urine;
    if (containsAny(n, diabetesWords)) return diabetes;
    if (containsAny(n, lipidWords)) return lipids;
    if (containsAny(n, heartWords)) return heart;
    if (containsAny(n, vitalWords)) return vitals;
    if (containsAny(n, bodyWords)) return body;
    if (containsAny(n, kidneyWords)) return kidney;
    // The substring test spares names without a liver word the split into words. A name with
    // "platelet" or "basophil" skips this step even when it has one, so "platelet protein" is left
    // to the blood words.
    if (containsAny(n, liverWords) && !containsAny(n, notLiverWords)) {
        // A whole word, so that "gastrin" (which holds "ast") stays out.
        const std::vector<std::string> words = letterWords(n);
        for (std::string_view keyword : liverWords) {
            if (std::find(words.begin(), words.end(), keyword) != words.end()) return liver;
        }
    }
    if (containsAny(n, bloodWords)) return blood;
    return other;
}

std::string_view LabCategory::rawValue() const { return infos[value_].raw; }

std::string_view LabCategory::icon() const { return infos[value_].icon; }

}  // namespace zeltara
