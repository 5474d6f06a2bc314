/*
 * Turns a mail kind into its stored text and back. The switch is the one table of spellings: the
 * reverse lookup compares against it, and the JSON functions go through both, so the two
 * directions cannot disagree.
 */
#include "ZeltCore/mail/MailImportKind.hpp"

#include <nlohmann/json.hpp>

namespace zelt::MailImport {

std::string rawValue(Kind kind) {
    switch (kind) {
        case Kind::medical: return "medical";
        case Kind::possiblyMedical: return "possiblyMedical";
        case Kind::legalOrFinancial: return "legalOrFinancial";
        case Kind::other: return "other";
    }
    return "other";
}

std::optional<Kind> kindFromRawValue(std::string_view raw) {
    // A new kind must join this list as well as the switch, or its text encodes but then fails to
    // decode.
    for (Kind kind : {Kind::medical, Kind::possiblyMedical, Kind::legalOrFinancial, Kind::other}) {
        if (rawValue(kind) == raw) return kind;
    }
    return std::nullopt;
}

void to_json(nlohmann::json& json, Kind kind) { json = rawValue(kind); }

void from_json(const nlohmann::json& json, Kind& kind) {
    const std::optional<Kind> decoded =
        json.is_string() ? kindFromRawValue(json.get_ref<const std::string&>()) : std::nullopt;
    if (!decoded) throw nlohmann::json::type_error::create(302, "not a mail kind", &json);
    kind = *decoded;
}

}  // namespace zelt::MailImport
