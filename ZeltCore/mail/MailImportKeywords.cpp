#include "ZeltCore/mail/MailImportKeywords.hpp"

#include <algorithm>
#include <iterator>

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

text::Regex keywordRegex(std::span<const std::string_view> entries) {
    std::string pattern = "(?w)\\b(";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i > 0) pattern += '|';
        std::string_view entry = entries[i];
        if (entry.ends_with('$')) {
            entry.remove_suffix(1);
            pattern += escapeForRegex(entry) + "\\b";
        } else {
            pattern += escapeForRegex(entry) + "\\w*";
        }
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
