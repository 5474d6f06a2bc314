#include "ZeltCore/mail/MailImportState.hpp"

#include "ZeltCore/mail/MailImportJournal.hpp"
#include "ZeltCore/mail/MailImportStateError.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "ZeltCore/util/BoundedJSON.hpp"
#include "ZeltCore/util/JSONFile.hpp"
#include "ZeltCore/util/JSONRecord.hpp"
#include "ZeltCore/util/Log.hpp"
#include "ZeltCore/util/NotRegularFileError.hpp"
#include "ZeltCore/util/RegularFile.hpp"

#include <cerrno>
#include <mutex>
#include <system_error>
#include <type_traits>

#include <unistd.h>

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

// The name the file was moved to.
fs::path moveAside(const fs::path& file) {
    for (int number = 1;; ++number) {
        const std::string suffix = number == 1 ? ".bad" : "." + std::to_string(number) + ".bad";
        fs::path aside(file.string() + suffix);
        if (moveWithoutReplacing(file, aside)) return aside;
    }
}

// Throws json::exception or JSONDecodeError, with the decoder's words.
State decodeOrThrow(std::string_view text) { return decodeAsWritten<State>(parseBoundedJSON(text)); }

// The state file as it stands.
struct StoredFile {
    enum class Kind { missing, read, unreadable, undecodable };
    Kind kind = Kind::missing;
    State state;         // as read; the default state otherwise
    std::string reason;  // unreadable: why, in words; undecodable: the decoder's words
};

StoredFile readStored(const fs::path& file) {
    StoredFile stored;
    const auto unreadable = [&](std::string reason) {
        stored.kind = StoredFile::Kind::unreadable;
        stored.reason = std::move(reason);
        return stored;
    };
    std::optional<RegularFile> opened;
    try {
        opened.emplace(RegularFile::open(file));
    } catch (const NotRegularFileError&) {
        std::error_code ignored;
        return unreadable(fs::is_directory(file, ignored) ? "it is a folder, not a file" : "it is not a regular file");
    } catch (const fs::filesystem_error& error) {
        // No file yet is no rule and no import yet: the default state is the truth.
        if (error.code() == std::errc::no_such_file_or_directory) return stored;
        return unreadable(error.code().message());
    }
    std::string content;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(opened->descriptor(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return unreadable(std::generic_category().message(errno));
        if (n == 0) break;
        content.append(buffer, static_cast<std::size_t>(n));
    }
    try {
        stored.state = decodeOrThrow(content);
        stored.kind = StoredFile::Kind::read;
    } catch (const json::exception& error) {
        stored.kind = StoredFile::Kind::undecodable;
        stored.reason = error.what();
    } catch (const JSONDecodeError& error) {
        stored.kind = StoredFile::Kind::undecodable;
        stored.reason = error.what();
    }
    return stored;
}

// What the state is loaded for: to be shown or applied (a scan, a rebuild, the sheet), for an
// import, or for a change to be saved.
enum class Use { shown, import, update };

// The state file as `use` may take it. A file that cannot be read is said in the log where the
// state is only shown or applied (its rules are then not applied), and throws for an import or
// a change: either would go on without the user's rules, or save over them. A file that does
// not decode throws for an import (it would export again what was imported); for a change it is
// moved aside before saving (see saveLocked), which says so.
State storedFor(const LibraryPaths& paths, Use use) {
    const fs::path file = State::filePath(paths);
    StoredFile stored = readStored(file);
    if (stored.kind == StoredFile::Kind::unreadable) {
        if (use != Use::shown) {
            throw StateError("Could not read the mail import's settings file " + file.string() + ": " + stored.reason +
                             ". No mail is imported and no rules are saved until it can be read.");
        }
        log::write("Mail import: could not read the settings file " + file.string() + ": " + stored.reason +
                   "; its rules are not applied until it can be read.");
    } else if (stored.kind == StoredFile::Kind::undecodable) {
        log::writeLibraryText("Mail import: " + file.string() + " does not decode: " + stored.reason);
        if (use == Use::import) {
            throw StateError("The mail import's settings file " + file.string() +
                             " is damaged: its rules and the messages imported before cannot be read. No mail is "
                             "imported until the rules are saved again; the damaged file is then kept beside it, its "
                             "name ending in .bad.");
        }
        if (use == Use::shown) {
            log::write("Mail import: the settings file " + file.string() +
                       " is damaged; its rules are not applied until they are saved again.");
        }
    }
    return std::move(stored.state);
}

// The journal is read before the file: a fold in between has put the journal's messages into
// the file by the time it is read, where the other order would miss them in both. A journal
// that cannot be read throws, or with `unread` given is passed over and its reason kept there.
State loadWithJournal(const LibraryPaths& paths, std::optional<std::string>* unread, Use use) {
    State journalled;
    try {
        journalled = journal::read(journal::filePath(paths));
    } catch (const FileWriteError& error) {
        if (!unread) throw;
        *unread = error.what();
    }
    State state = storedFor(paths, use);
    for (auto& [id, textFile] : journalled.imported) state.imported[id] = std::move(textFile);
    if (journalled.lastMailbox) state.lastMailbox = std::move(journalled.lastMailbox);
    return state;
}

}  // namespace

fs::path State::filePath(const LibraryPaths& paths) { return paths.dataDir() / "mail-import.json"; }

std::optional<State> State::decode(std::string_view text) {
    try {
        return decodeOrThrow(text);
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
    return loadWithJournal(paths, &unread, Use::shown);
}

State State::loadForImport(const LibraryPaths& paths) {
    const std::lock_guard lock(writerLock());
    State state = loadWithJournal(paths, nullptr, Use::import);
    journal::checkWritable(journal::filePath(paths));
    return state;
}

State State::update(const LibraryPaths& paths, const std::function<void(State&)>& change) {
    const std::lock_guard lock(writerLock());
    std::optional<std::string> unread;
    State state = loadWithJournal(paths, &unread, Use::update);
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
        if (!content || !decode(*content)) {
            const fs::path aside = moveAside(file);
            log::write("Mail import: the settings file " + file.string() + " was damaged; it is kept as " +
                       aside.string() + " and the rules saved now replace it.");
        }
    }
    writeFileAtomically(file, bytes);
}

}  // namespace zelt::MailImport
