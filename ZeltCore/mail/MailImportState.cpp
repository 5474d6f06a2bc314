#include "ZeltCore/mail/MailImportState.hpp"

#include "ZeltCore/util/AtomicFile.hpp"
#include "ZeltCore/util/AtomicFile.hpp"

#include <nlohmann/json.hpp>

#include <system_error>

namespace zelt::MailImport {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// A key that is absent or null keeps its default.
const json* present(const json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

bool decodeList(const json& rules, const char* key, std::vector<std::string>& into) {
    const json* value = present(rules, key);
    if (!value) return true;
    if (!value->is_array()) return false;
    for (const json& element : *value) {
        if (!element.is_string()) return false;
        into.push_back(element.get<std::string>());
    }
    return true;
}

void moveAside(const fs::path& file) {
    for (int number = 1;; ++number) {
        const std::string suffix = number == 1 ? ".bad" : "." + std::to_string(number) + ".bad";
        if (moveWithoutReplacing(file, fs::path(file.string() + suffix))) return;
    }
}

}  // namespace

fs::path State::url(const LibraryPaths& paths) { return paths.dataDir() / "mail-import.json"; }

std::optional<State> State::decode(std::string_view text) {
    const json document = json::parse(text, nullptr, false);
    if (document.is_discarded() || !document.is_object()) return std::nullopt;
    State state;
    if (const json* imported = present(document, "imported")) {
        if (!imported->is_object()) return std::nullopt;
        for (const auto& [id, file] : imported->items()) {
            if (!file.is_string()) return std::nullopt;
            state.imported[id] = file.get<std::string>();
        }
    }
    if (const json* rules = present(document, "rules")) {
        if (!rules->is_object()) return std::nullopt;
        if (!decodeList(*rules, "excludeSubjects", state.rules.excludeSubjects) ||
            !decodeList(*rules, "excludeSenders", state.rules.excludeSenders) ||
            !decodeList(*rules, "excludeWords", state.rules.excludeWords) ||
            !decodeList(*rules, "familyMembers", state.rules.familyMembers) ||
            !decodeList(*rules, "ownerNames", state.rules.ownerNames)) {
            return std::nullopt;
        }
    }
    if (const json* lastMailbox = present(document, "lastMailbox")) {
        if (!lastMailbox->is_string()) return std::nullopt;
        state.lastMailbox = lastMailbox->get<std::string>();
    }
    return state;
}

std::string State::encode() const {
    json document = json::object();
    document["imported"] = json::object();
    for (const auto& [id, file] : imported) document["imported"][id] = file;
    document["rules"] = {
        {"excludeSubjects", rules.excludeSubjects}, {"excludeSenders", rules.excludeSenders},
        {"excludeWords", rules.excludeWords},       {"familyMembers", rules.familyMembers},
        {"ownerNames", rules.ownerNames},
    };
    if (lastMailbox) document["lastMailbox"] = *lastMailbox;
    // Object keys come out sorted; file paths used as ids may hold bytes that are not UTF-8.
    return document.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

State State::load(const LibraryPaths& paths) {
    const std::optional<std::string> content = readFile(url(paths));
    if (!content) return State{};
    return decode(*content).value_or(State{});
}

void State::save(const LibraryPaths& paths) const {
    const fs::path file = url(paths);
    const std::string bytes = encode();
    std::error_code error;
    if (fs::exists(fs::symlink_status(file, error))) {
        const std::optional<std::string> content = readFile(file);
        if (!content || !decode(*content)) moveAside(file);
    }
    writeFileAtomically(file, bytes);
}

}  // namespace zelt::MailImport
