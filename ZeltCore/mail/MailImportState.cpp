#include "ZeltCore/mail/MailImportState.hpp"

#include "ZeltCore/mail/MailImportJournal.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "ZeltCore/util/BoundedJSON.hpp"
#include "ZeltCore/util/JSONFile.hpp"
#include "ZeltCore/util/JSONRecord.hpp"
#include "ZeltCore/util/Log.hpp"

#include <mutex>
#include <system_error>
#include <type_traits>

namespace zelt::MailImport {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

template <class Record>
Record decodeAsWritten(const json& value);

// A value of the wrong kind throws JSONDecodeError.
template <class Value>
Value decodeField(const json& value) {
    if constexpr (jsonRecord::Described<Value>) {
        return decodeAsWritten<Value>(value);
    } else if constexpr (std::is_same_v<Value, std::map<std::string, std::string>>) {
        if (!value.is_object()) throw JSONDecodeError("expected an object");
        Value entries;
        for (const auto& [key, text] : value.items()) entries[key] = JSONObjectReader::asText(text);
        return entries;
    } else if constexpr (jsonRecord::detail::Optional<Value>::value) {
        return decodeField<typename Value::value_type>(value);
    } else {
        return jsonRecord::decodeValue<Value>(value);
    }
}

// Unlike the shared strict reader, the keys are matched as written, and a missing or null key
// leaves the field at its default: older files may lack a key.
template <class Record>
Record decodeAsWritten(const json& value) {
    if (!value.is_object()) throw JSONDecodeError("expected an object");
    Record record{};
    const auto take = [&](const auto& field) {
        const auto found = value.find(std::string(field.key));
        if (found == value.end() || found->is_null()) return;
        using Member = std::remove_cvref_t<decltype(record.*field.member)>;
        record.*field.member = decodeField<Member>(*found);
    };
    std::apply([&](const auto&... field) { (take(field), ...); }, Record::jsonFields());
    return record;
}

// The one writer of every library's state file in this process.
std::mutex& writerLock() {
    static std::mutex lock;
    return lock;
}

void moveAside(const fs::path& file) {
    for (int number = 1;; ++number) {
        const std::string suffix = number == 1 ? ".bad" : "." + std::to_string(number) + ".bad";
        if (moveWithoutReplacing(file, fs::path(file.string() + suffix))) return;
    }
}

// The journal is read before the file: a fold in between has put the journal's messages into
// the file by the time it is read, where the other order would miss them in both. A journal
// that cannot be read throws, or with `unread` given is passed over and its reason kept there.
State loadWithJournal(const LibraryPaths& paths, std::optional<std::string>* unread) {
    State journalled;
    try {
        journalled = journal::read(journal::filePath(paths));
    } catch (const FileWriteError& error) {
        if (!unread) throw;
        *unread = error.what();
    }
    const std::optional<std::string> content = readFile(State::filePath(paths));
    State state = content ? State::decode(*content).value_or(State{}) : State{};
    for (auto& [id, textFile] : journalled.imported) state.imported[id] = std::move(textFile);
    if (journalled.lastMailbox) state.lastMailbox = std::move(journalled.lastMailbox);
    return state;
}

}  // namespace

fs::path State::filePath(const LibraryPaths& paths) { return paths.dataDir() / "mail-import.json"; }

std::optional<State> State::decode(std::string_view text) {
    try {
        return decodeAsWritten<State>(parseBoundedJSON(text));
    } catch (const json::exception&) {
        return std::nullopt;
    } catch (const JSONDecodeError&) {
        return std::nullopt;
    }
}

// File paths used as ids may hold bytes that are not UTF-8: the encoder replaces them.
std::string State::encode() const { return encodeJSON(jsonRecord::encode(*this)) + "\n"; }

State State::load(const LibraryPaths& paths) {
    std::optional<std::string> unread;
    return loadWithJournal(paths, &unread);
}

State State::loadForImport(const LibraryPaths& paths) {
    const std::lock_guard lock(writerLock());
    State state = loadWithJournal(paths, nullptr);
    journal::checkWritable(journal::filePath(paths));
    return state;
}

State State::update(const LibraryPaths& paths, const std::function<void(State&)>& change) {
    const std::lock_guard lock(writerLock());
    std::optional<std::string> unread;
    State state = loadWithJournal(paths, &unread);
    change(state);
    state.saveLocked(paths);
    if (unread) {
        log::write("Mail import: " + *unread + "; it stays where it is until it can be read.");
    } else {
        journal::remove(journal::filePath(paths));
    }
    return state;
}

void State::record(const LibraryPaths& paths, const std::string& id, const std::string& textFile,
                   const std::string& mailboxName) {
    const std::lock_guard lock(writerLock());
    journal::append(journal::filePath(paths), id, textFile, mailboxName);
}

void State::saveLocked(const LibraryPaths& paths) const {
    const fs::path file = filePath(paths);
    const std::string bytes = encode();
    std::error_code error;
    if (fs::exists(fs::symlink_status(file, error))) {
        const std::optional<std::string> content = readFile(file);
        if (!content || !decode(*content)) moveAside(file);
    }
    writeFileAtomically(file, bytes);
}

}  // namespace zelt::MailImport
