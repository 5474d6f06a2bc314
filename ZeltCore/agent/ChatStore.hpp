#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ZeltCore/agent/ChatTranscript.hpp"
#include "ZeltCore/util/Clock.hpp"

namespace zelt {

class LibraryPaths;

// The saved conversations of one library: one JSON file per conversation, named by its id, in
// Zelt/Data/chats. No index and no cache; every listing reads every file again. A value with no
// shared state: its operations may run on any thread, and the atomic writes keep a concurrent
// listing or loading from seeing half a file.
class ChatStore final {
public:
    // One entry of the history list.
    struct Summary {
        std::string id;  // as stored inside the file
        std::string title;
        Instant updatedAt{};
        std::int64_t messageCount = 0;

        bool operator==(const Summary&) const = default;
    };

    // Conversation files larger than this are not read.
    static constexpr std::uintmax_t maximumFileSize = 64 * 1024 * 1024;

    // Touches nothing on disk.
    explicit ChatStore(const LibraryPaths& paths);

    const std::filesystem::path& directory() const { return directory_; }

    // What one listing of the folder found.
    struct Listing {
        // Every readable conversation, most recently updated first (equal times keep the
        // folder's order).
        std::vector<Summary> conversations;
        // The conversation files that are there but do not read (damaged, too large, of a newer
        // version): left out of `conversations`, never removed.
        std::vector<std::filesystem::path> unreadable;
        // Why the folder could not be listed, or not to its end: `conversations` then holds
        // what was read before. None when it listed, and when it is not there (no
        // conversation saved yet).
        std::optional<std::string> folderFailure;

        bool operator==(const Listing&) const = default;
    };

    // Never throws: what does not read is named in the listing.
    Listing listing() const;
    // The listing's readable conversations, for callers that show no failure.
    std::vector<Summary> list() const;
    // The conversation of the file named by `id`; nothing where no file has that name (an id
    // that names none, one removed meanwhile). Throws ChatReadError for a file that is there but
    // does not read, which the listing names as unreadable.
    std::optional<ChatTranscript> load(const std::string& id) const;
    // Creates the folder when needed and replaces the conversation's file atomically. A file
    // under that name that does not read as a conversation is first kept aside as
    // "<id>.json.unreadable" (numbered when that exists), never overwritten. Throws the error
    // of the folder creation, the encoding (ChatEncodeError) or the write (FileWriteError).
    void save(const ChatTranscript& transcript) const;
    // Removes the conversation's file; every failure is ignored.
    void remove(const std::string& id) const;

    // The conversation as Markdown: title, date line and one block per message with text.
    static std::string markdown(const ChatTranscript& transcript);

private:
    std::filesystem::path file(const std::string& id) const;
    void keepAside(const std::filesystem::path& file) const;

    std::filesystem::path directory_;
};

}  // namespace zelt
