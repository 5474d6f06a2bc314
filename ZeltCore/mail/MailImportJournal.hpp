#pragma once

// The running import's journal: one line per exported message, appended beside the state file
// ("Zelt/Data/mail-import.journal") as soon as the message's text is written, and folded into
// "mail-import.json" when the import ends. An append costs the same for the thousandth message
// as for the first, where rewriting the whole state after every message grew with the import.
//
// The lines are in the file system's cache when `append` returns, so a kill loses none. They
// are not flushed one by one: a power loss may take the last ones, whose texts (flushed before
// their lines) the next scan recognises by their Message-ID and records again.
//
// Threads: no lock of its own; `State` calls these under its writer's lock.

#include "ZeltCore/mail/MailImportState.hpp"

#include <filesystem>
#include <string>

namespace zelt::MailImport::journal {

// "mail-import.journal" in the library's "Zelt/Data" folder.
std::filesystem::path filePath(const LibraryPaths& paths);

// Appends the line of one exported message: its identifier, the name of its text file and
// the mailbox it came from. Throws zelt::FileWriteError; a line cut short (a full disk) is
// taken back, and one that a crash left cut short is never continued.
void append(const std::filesystem::path& file, const std::string& id, const std::string& textFile,
            const std::string& mailboxName);

// Applies the lines in order: each adds its message to `imported` and sets `lastMailbox`. A
// missing file changes nothing; a line that does not decode is passed over.
void applyTo(const std::filesystem::path& file, State& state);

// Removes the journal once its lines are in the state file. A journal that stays is harmless
// (applying its lines again changes nothing), so a failure is not reported.
void remove(const std::filesystem::path& file) noexcept;

}  // namespace zelt::MailImport::journal
