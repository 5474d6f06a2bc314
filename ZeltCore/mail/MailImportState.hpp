#pragma once

// What the mail import remembers per library, kept in "Zelt/Data/mail-import.json" with the
// property names as keys (not the snake-case form of the library's other JSON files).
//
// A running import records each message in a journal beside the file (MailImportJournal.hpp)
// rather than rewriting the whole file for each; `load` reads the two as one state, and
// `update` folds the journal into the file.
//
// Threads: the files have one writer per process. `update`, `record` and `loadForImport` take
// one lock of the process in turn, so an import that records its messages and an edit of the
// rules made meanwhile both end up in the file (each `update` changes the state as stored at
// that moment). `load` takes no lock: it reads the journal first and the file second, so a
// fold between the two reads finds the journal's messages in the file; the file is replaced
// atomically, and the journal only grows by whole lines (a line still being written does not
// decode and is passed over).

#include "ZeltCore/mail/MailImportRules.hpp"
#include "ZeltCore/mail/MailImportStateError.hpp"
#include "ZeltCore/store/LibraryPaths.hpp"
#include "ZeltCore/util/JSONFields.hpp"

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace zelt::MailImport {

struct State {
    // Message identifier → file name of the text it was exported as in the "Mail" folder.
    std::map<std::string, std::string> imported;
    Rules rules;
    std::optional<std::string> lastMailbox;

    // "mail-import.json" in the library's "Zelt/Data" folder.
    static std::filesystem::path filePath(const LibraryPaths& paths);
    // The stored state with the journal's messages applied, for showing and applying the rules
    // (the sheet, a scan, a rebuild); the default state (with the journal's messages) when the
    // file is missing. A file that is there but cannot be read (a folder in its place, no
    // permission, a read error) or does not decode gives the default state too, and says so in
    // the log: its rules are not applied. A journal that cannot be read is passed over here:
    // the import refuses to start with it (`loadForImport`) and `update` leaves it in place.
    static State load(const LibraryPaths& paths);
    // The stored state for an import about to record its messages: as `load`, but throws
    // zelt::FileWriteError, saying why, when the journal cannot be read or appended to (a
    // folder, a link or a pipe in its place, no permission), and StateError when the file is
    // there but cannot be read or does not decode, so that the import stops before it exports
    // anything: an unread journal or file may hold messages it would export again. Creates an
    // empty journal when there is none.
    static State loadForImport(const LibraryPaths& paths);
    // Loads the stored state, applies `change` to it and saves it atomically, all under the
    // writer's lock, then removes the journal, whose messages the saved state now holds; gives
    // the state saved. "Zelt/Data" must exist. A file there that does not decode holds the
    // user's rules, so it is first moved aside to "mail-import.json.bad" (or
    // "mail-import.json.2.bad", …) rather than replaced, and the log says so. A file there
    // that cannot be read throws StateError, and nothing is changed. A journal that cannot be
    // read stays where it is (and is logged): its messages are not in the state saved. Throws
    // zelt::FileWriteError (the files are then unchanged) and whatever `change` throws (then
    // nothing is saved).
    static State update(const LibraryPaths& paths, const std::function<void(State&)>& change);
    // Records one exported message (identifier → its text file) and `mailboxName` as the last
    // mailbox by appending to the journal: the cost does not grow with what is stored. Throws
    // zelt::FileWriteError.
    static void record(const LibraryPaths& paths, const std::string& id, const std::string& textFile,
                       const std::string& mailboxName);

    // Strict decoding: a wrong type anywhere gives nothing; unknown keys are ignored.
    static std::optional<State> decode(std::string_view json);
    // Pretty-printed JSON with sorted keys and unescaped slashes.
    std::string encode() const;

    // The keys are the property names, read as written (no case conversion), and every key
    // may be missing: the field then keeps its default.
    static constexpr auto jsonFields() {
        return std::tuple{
            jsonField("imported", &State::imported),
            jsonField("rules", &State::rules),
            jsonField("lastMailbox", &State::lastMailbox),
        };
    }

    bool operator==(const State&) const = default;

private:
    void saveLocked(const LibraryPaths& paths) const;
};

}  // namespace zelt::MailImport
