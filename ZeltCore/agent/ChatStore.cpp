/*
 * Keeps conversations as JSON files and reads them back. Reads go through decodeFile, which tells
 * a missing file from one that is there but does not read; listing reports the second kind, load
 * throws for it, and save moves it aside before writing. Ids given by callers pass uuid::canonical
 * before they become a file name.
 */
#include "ZeltCore/agent/ChatStore.hpp"

#include <algorithm>
#include <system_error>

#include <nlohmann/json.hpp>

#include "ZeltCore/agent/ChatReadError.hpp"
#include "ZeltCore/store/LibraryPaths.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "ZeltCore/util/BoundedJSON.hpp"
#include "ZeltCore/util/ISO.hpp"
#include "ZeltCore/util/JSONFile.hpp"
#include "ZeltCore/util/JSONObjectReader.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "ZeltCore/util/UUID.hpp"

namespace zelt {

namespace fs = std::filesystem;

namespace {

enum class FileState { absent, readable, unreadable };

// The transcript is set only for `readable`, and `why` only for `unreadable`.
struct Decoded {
    FileState state = FileState::absent;
    std::optional<ChatTranscript> transcript;
    std::string why;  // what is wrong with an unreadable file, in words
};

Decoded unreadable(std::string why) { return {FileState::unreadable, std::nullopt, std::move(why)}; }

Decoded decodeFile(const fs::path& file) {
    std::error_code error;
    const auto status = fs::status(file, error);
    // This test comes before the error test, because a missing file may set the error code as
    // well.
    if (status.type() == fs::file_type::not_found) return {};
    // One that cannot even be looked at may be there: it is not said to be none.
    if (error) return unreadable("it cannot be looked at (" + error.message() + ")");
    if (!fs::is_regular_file(status)) return unreadable("it is not a file");
    // The size is checked before reading, so an oversized file is not loaded into memory.
    const auto size = fs::file_size(file, error);
    if (error) return unreadable("its size cannot be read (" + error.message() + ")");
    if (size > ChatStore::maximumFileSize) {
        // Shifting by 20 bits turns bytes into megabytes: 67108864 becomes 64.
        const auto megabytes = static_cast<std::int64_t>(ChatStore::maximumFileSize >> 20);
        return unreadable("it is larger than " + numbers::integer(megabytes) + " MB");
    }
    const std::optional<std::string> bytes = readFile(file);
    if (!bytes) return unreadable("it cannot be read");
    try {
        return {FileState::readable, ChatTranscript::fromJSON(parseBoundedJSON(*bytes)), {}};
    } catch (const std::exception&) {
        return unreadable("it is no conversation this version of Zelt reads (damaged, or saved by a newer version)");
    }
}

}  // namespace

ChatStore::ChatStore(const LibraryPaths& paths) : directory_(paths.chatsDir()) {}

// Expects an id already in canonical form; it does no check of its own.
fs::path ChatStore::file(const std::string& id) const {
    return directory_ / (id + ".json");
}

ChatStore::Listing ChatStore::listing() const {
    Listing listing;
    std::error_code error;
    fs::directory_iterator entries(directory_, error);
    // No folder yet is no conversation yet: the empty list is the truth.
    if (error == std::errc::no_such_file_or_directory) return listing;
    // A failed increment sets the error and ends the loop, so the entries read before it are kept
    // and sorted below.
    for (auto it = entries; !error && it != fs::directory_iterator(); it.increment(error)) {
        const fs::path& path = it->path();
        if (path.extension() != ".json") continue;
        const Decoded decoded = decodeFile(path);
        if (decoded.state == FileState::unreadable) listing.unreadable.push_back(path);
        // A file removed since the folder was read is absent by now and appears in neither list.
        if (!decoded.transcript) continue;
        const ChatTranscript& transcript = *decoded.transcript;
        listing.conversations.push_back({transcript.id, transcript.title, transcript.updatedAt,
                                         static_cast<std::int64_t>(transcript.messages.size())});
    }
    if (error) listing.folderFailure = error.message();
    std::stable_sort(listing.conversations.begin(), listing.conversations.end(),
                     [](const Summary& a, const Summary& b) { return a.updatedAt > b.updatedAt; });
    return listing;
}

std::vector<ChatStore::Summary> ChatStore::list() const { return listing().conversations; }

std::optional<ChatTranscript> ChatStore::load(const std::string& id) const {
    // Only a UUID names a file, so no id reaches outside the folder.
    const std::optional<std::string> name = uuid::canonical(id);
    // An id that is no UUID is treated like one without a file: nothing is returned and nothing
    // thrown.
    if (!name) return std::nullopt;
    const fs::path path = file(*name);
    Decoded decoded = decodeFile(path);
    if (decoded.state == FileState::unreadable) throw ChatReadError(path, decoded.why);
    return std::move(decoded.transcript);
}

// Tries names until a move succeeds: "X.json.unreadable", then "X.json.unreadable-2",
// "X.json.unreadable-3" and so on, so files kept earlier stay.
void ChatStore::keepAside(const fs::path& target) const {
    fs::path aside = target;
    aside += ".unreadable";
    for (int number = 2; !moveWithoutReplacing(target, aside); ++number) {
        aside = target;
        aside += ".unreadable-" + numbers::integer(number);
    }
}

void ChatStore::save(const ChatTranscript& transcript) const {
    const std::optional<std::string> name = uuid::canonical(transcript.id);
    if (!name) throw FileWriteError("The conversation has no valid id: " + transcript.id);
    fs::create_directories(directory_);
    // Encoding comes before any work on the old file: a conversation that cannot be encoded throws
    // here, with the saved one still in its place.
    const std::string bytes = encodeJSON(transcript.toJSON());
    const fs::path target = file(*name);
    // A file that does not read may be a damaged conversation or one of a newer version:
    // it is kept for the user rather than replaced.
    if (decodeFile(target).state == FileState::unreadable) keepAside(target);
    writeFileAtomically(target, bytes);
}

void ChatStore::remove(const std::string& id) const {
    const std::optional<std::string> name = uuid::canonical(id);
    // An id that is no UUID names no file, so there is nothing to remove.
    if (!name) return;
    std::error_code ignored;
    fs::remove(file(*name), ignored);
}

// A role other than "user" is shown as the assistant. A spoken question reads "**You (voice):**
// …"; an answer starts on its own paragraph, so that Markdown at its beginning, such as a list,
// still works.
std::string ChatStore::markdown(const ChatTranscript& transcript) {
    std::string out = "# " + transcript.title + "\n\n_Zelt conversation, " + ISO::day(transcript.createdAt) + "_\n";
    for (const ChatTranscript::Message& message : transcript.messages) {
        if (message.text.empty()) continue;
        out += '\n';
        const char* voice = message.spoken ? " (voice)" : "";
        if (message.role == "user") {
            out += std::string("**You") + voice + ":** " + message.text + "\n";
        } else {
            out += std::string("**Assistant") + voice + ":**\n\n" + message.text + "\n";
        }
    }
    return out;
}

}  // namespace zelt
