#include "ZeltCore/mail/MailImportKeywords.hpp"

#include <unicode/uchar.h>
#include <unicode/uniset.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <utility>

namespace zelt::MailImport {
namespace {

constexpr std::string_view kLegal[] = {
    "advok", "právn", "pravn", "súd$", "sud$", "súdu$", "zmluv", "notár", "notar", "exekú", "exeku",
    "polícia", "policia", "attorney", "lawyer", "court$", "legal", "contract", "lawsuit", "settlement",
    "divorce", "custody", "police", "judge", "notary", "power of attorney", "plnomocen", "rozvod", "dedič",
    "dedic", "trestn", "občiansk", "obciansk",
};

constexpr std::string_view kFinancial[] = {
    "faktúr", "faktur", "invoice", "úver", "uver$", "hypoték", "hypotek", "mortgage", "loan$", "daňov",
    "danov", "tax return", "výpis z účtu", "bank statement", "mzd", "payroll", "salary", "investment",
    "dividend", "exekúc",
};

constexpr std::string_view kOtherPerson[] = {
    "dcér", "dcer", "dcérk", "syna$", "synovi$", "manželk", "manzelk", "manžel$", "daughter",
    "my son$", "our son$", "wife$", "husband$", "žiak", "ziak", "škôlk", "skolk", "pediatr",
};

// Provider places hold generic words for polyclinics, hospices, hospitals, pharmacies and
// health insurers in Slovak, Czech and English rather than the names of particular providers.
constexpr std::string_view kMedical[] = {
    "lekár", "lekar", "nemocnic", "ambulanc", "ordinác", "ordinac", "pacient", "vyšetren", "vysetren",
    "laborat", "krv$", "krvi$", "diabet", "endokrin", "ortoped", "kardiol", "rtg$", "röntgen", "rontgen",
    "mri$", "magnetick", "ultrazvuk", "usg$", "sono$", "ct$", "recept", "liek", "očkov", "ockov", "vakcín",
    "vakcin", "covid", "pcr$", "antigén", "antigen", "zdravot",
    "poliklinik", "hospic", "klinick", "lab test", "polyclinic", "ambulantn", "lékař", "spital$", "lékárn",
    "klinik", "clinic", "hospital", "medical", "doctor", "physician", "patient", "lab result", "appointment",
    "prescription", "pharmacy", "health", "dental", "zubn", "stomatol", "mudr$", "md$", "diagnos",
    "bloodwork",
    "nemocnič",
    "dentist", "radiolog", "imaging", "x-ray", "cholesterol", "glucose", "a1c$", "ozempic", "atoris",
    "posudok", "preventív", "preventiv",
    "pojišťovn", "pojistovn", "zp$", "špitál$",
    "poisťov", "poistov", "refill", "dosage", "symptom", "surgery", "operáci", "operaci",
};

static_assert(std::size(kMedical) == 89);
static_assert(std::size(kLegal) == 33);
static_assert(std::size(kFinancial) == 20);
static_assert(std::size(kOtherPerson) == 18);

}  // namespace

std::string escapeForRegex(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = byte >= 0x80 || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!plain) out += '\\';
        out += c;
    }
    return out;
}

namespace {

UChar32 firstCodePoint(std::string_view text) {
    if (text.empty()) return 0;
    std::int32_t at = 0;
    UChar32 c = 0;
    U8_NEXT(text.data(), at, static_cast<std::int32_t>(text.size()), c);
    return c;
}

// The first code point of the full case folding of `c`.
UChar32 foldedStart(UChar32 c) {
    UChar units[U16_MAX_LENGTH]{};
    std::int32_t length = 0;
    U16_APPEND_UNSAFE(units, length, c);
    UChar folded[8]{};
    UErrorCode status = U_ZERO_ERROR;
    const std::int32_t foldedLength = u_strFoldCase(folded, 8, units, length, U_FOLD_CASE_DEFAULT, &status);
    if (U_FAILURE(status) || foldedLength == 0) return c;
    UChar32 start = 0;
    U16_GET_UNSAFE(folded, 0, start);
    return start;
}

// Every character a case-insensitive match of a text beginning with `first` can begin at:
// those whose case folding begins as the folding of `first` does ("ß" for "s", "ﬁ" for "f").
std::string startersOf(UChar32 first) {
    static const icu::UnicodeSet folding = [] {
        UErrorCode status = U_ZERO_ERROR;
        return icu::UnicodeSet(u"[:Changes_When_Casefolded:]", status);
    }();
    const UChar32 start = foldedStart(first);
    std::string set = "[";
    const auto add = [&](UChar32 c) {
        constexpr char digits[] = "0123456789ABCDEF";
        std::string hex;
        for (auto value = static_cast<std::uint32_t>(c); hex.empty() || value != 0; value >>= 4) {
            hex.insert(hex.begin(), digits[value & 0xF]);
        }
        set += "\\x{" + hex + "}";
    };
    add(first);
    add(start);
    for (std::int32_t range = 0; range < folding.getRangeCount(); ++range) {
        for (UChar32 c = folding.getRangeStart(range); c <= folding.getRangeEnd(range); ++c) {
            if (foldedStart(c) == start) add(c);
        }
    }
    return set + "]";
}

}  // namespace

// At each place, only the entries whose first letter matches there can match, so the entries
// are grouped by their first letter behind a look-ahead for it: the expression then tries a
// handful of entries at a letter instead of all of them. The entries keep their order within
// a group and only one group can match at a place, so the matches are the same as of the
// plain alternation.
text::Regex keywordRegex(std::span<const std::string_view> entries) {
    std::vector<std::pair<UChar32, std::string>> groups;
    for (std::string_view entry : entries) {
        std::string alternative;
        if (entry.ends_with('$')) {
            entry.remove_suffix(1);
            alternative = escapeForRegex(entry) + "\\b";
        } else {
            alternative = escapeForRegex(entry) + "\\w*";
        }
        const UChar32 start = foldedStart(firstCodePoint(entry));
        auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == start; });
        if (group == groups.end()) {
            groups.emplace_back(start, "");
            group = std::prev(groups.end());
        } else {
            group->second += '|';
        }
        group->second += alternative;
    }
    std::string pattern = "(?w)\\b(";
    for (std::size_t i = 0; i < groups.size(); ++i) {
        if (i > 0) pattern += '|';
        pattern += "(?=" + startersOf(groups[i].first) + ")(?:" + groups[i].second + ")";
    }
    pattern += ")";
    return text::Regex(pattern, true);
}

const text::Regex& medical() {
    static const text::Regex expression = keywordRegex(kMedical);
    return expression;
}

const text::Regex& legal() {
    static const text::Regex expression = keywordRegex(kLegal);
    return expression;
}

const text::Regex& financial() {
    static const text::Regex expression = keywordRegex(kFinancial);
    return expression;
}

const text::Regex& otherPerson() {
    static const text::Regex expression = keywordRegex(kOtherPerson);
    return expression;
}

const text::Regex& decorativeName() {
    static const text::Regex expression(
        R"(^(logo|head-|header|footer|arrow|ico_|icon|pozadi|image00\d|googleplay|appstore|mobil|facebook|instagram|linkedin|twitter|youtube|banner|spacer|pixel|signature|podpis|vizitka|union_|spojmesily|[0-9a-f]{32}\.))",
        true);
    return expression;
}

std::vector<std::string> matches(const text::Regex& expression, std::string_view text) {
    std::vector<std::string> distinct;
    for (const text::Regex::Match& match : expression.allMatches(text)) {
        std::string word = text::lower(match.group(0));
        if (std::find(distinct.begin(), distinct.end(), word) == distinct.end()) distinct.push_back(std::move(word));
    }
    return distinct;
}

}  // namespace zelt::MailImport
