#pragma once

// The running import's journal: one line per exported message, appended beside the state file
// ("Zelt/Data/mail-import.journal") as soon as the message's text is written, and folded into
// "mail-import.json" when the import ends. An append costs the same for the thousandth message
// as for the first, where rewriting the whole state after every message grew with the import.
//
// The lines are in the file system's cache when `append` returns, so a kill loses none. They
// are not flushed one by one: a power loss may take the last ones, whose texts (flushed before
// their lines) the next scan recognises by their Message-ID, or by their day and subject, and
// records again.
//
// The journal is read like any file that may have been tampered with: only a regular file
// itself (a link is not followed, a pipe never waits), one bounded line at a time, and a line
// is taken only when its text file lies in the "Mail" folder.
//
// Threads: no lock of its own; `State` calls these under its writer's lock (`read` also
// without it: lines are appended whole, and one still being written does not decode).

#include "ZeltCore/mail/MailImportState.hpp"

#include <cstddef>
#include <filesystem>
#include <string>

namespace zelt::MailImport::journal {

// A longer line is passed over unread: none that `append` writes comes near it (a Message-ID
// is at most a message's header, 1 MB), and a damaged journal costs no more memory than this.
inline constexpr std::size_t kMaxLineBytes = std::size_t{8} << 20;

// "mail-import.journal" in the library's "Zelt/Data" folder.
std::filesystem::path filePath(const LibraryPaths& paths);

// Opens the journal for appending, creating it when missing, and closes it again. Throws
// zelt::FileWriteError, saying why, when it cannot be written: a folder, a link or a pipe in
// its place, no permission.
void checkWritable(const std::filesystem::path& file);

// Appends the line of one exported message: its identifier, the name of its text file and
// the mailbox it came from. Throws zelt::FileWriteError, as `checkWritable` does or when the
// line cannot be written; a line cut short (a full disk) is taken back, and one that a crash
// left cut short is never continued.
void append(const std::filesystem::path& file, const std::string& id, const std::string& textFile,
            const std::string& mailboxName);

// The journal's messages in `imported` (a later line for the same identifier wins) and the
// mailbox of its last line in `lastMailbox`; the rules stay empty. A missing journal gives the
// empty state. A line that does not decode, is longer than kMaxLineBytes or names a text file
// outside the "Mail" folder ("../x", "/etc/x") is passed over. Throws zelt::FileWriteError,
// saying why, when the journal is there but cannot be read: a folder, a link or a pipe in its
// place, no permission, a read error.
State read(const std::filesystem::path& file);

// Removes the journal once its lines are in the state file. A journal that stays is harmless
// (applying its lines again changes nothing), so a failure is not reported.
void remove(const std::filesystem::path& file) noexcept;

}  // namespace zelt::MailImport::journal
