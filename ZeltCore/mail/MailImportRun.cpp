#include "ZeltCore/mail/MailImportRun.hpp"

#include "ZeltCore/util/AtomicFile.hpp"
#include "ZeltCore/util/Log.hpp"

#include <algorithm>
#include <exception>
#include <mutex>

namespace zelt::MailImport {

namespace {

std::mutex& importLock() {
    static std::mutex lock;
    return lock;
}

State record(const LibraryPaths& paths, const State& exported, const std::string& mailboxName) {
    return State::update(paths, [&](State& stored) {
        for (const auto& [id, file] : exported.imported) stored.imported[id] = file;
        stored.lastMailbox = mailboxName;
    });
}

}  // namespace

ImportOutcome importMessages(const std::vector<Message>& messages, const Mailbox& mailbox, const LibraryPaths& paths,
                             bool useMail, const Progress& progress, std::stop_token stop, AttachmentFetcher& fetcher) {
    const std::lock_guard lock(importLock());
    // A journal that cannot be read or written stops the import here, before anything is
    // exported: its messages would be exported again, or the new ones not recorded.
    const State stored = State::loadForImport(paths);
    std::vector<Message> chosen;
    for (const Message& message : messages) {
        if (!stored.imported.contains(message.id)) chosen.push_back(message);
    }

    removeStaleExportTemporaries(paths);
    // The export records each message it writes here, and nothing else. Each is also added to
    // the stored state's journal at once, so that an import killed midway never writes a
    // message again; the journal is folded into the state file at the end.
    State exported;
    ImportOutcome outcome;
    const auto journal = [&](const std::string& id, const std::string& textFile) {
        State::record(paths, id, textFile, mailbox.name);
    };
    try {
        outcome.result = exportMessages(chosen, mailbox.name, mailbox.path, exportFolder(paths), exported, useMail,
                                        progress, stop, fetcher, journal);
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        try {
            record(paths, exported, mailbox.name);
        } catch (...) {
            // The export's own failure is the one to tell.
        }
        std::rethrow_exception(failure);
    }
    outcome.state = record(paths, exported, mailbox.name);
    return outcome;
}

void recordRecognised(const LibraryPaths& paths, const std::map<std::string, std::string>& recognised) {
    const auto missing = [&](const State& stored) {
        return std::any_of(recognised.begin(), recognised.end(),
                           [&](const auto& entry) { return !stored.imported.contains(entry.first); });
    };
    if (recognised.empty() || !missing(State::load(paths))) return;
    try {
        State::update(paths, [&](State& stored) {
            for (const auto& [id, textFile] : recognised) stored.imported.emplace(id, textFile);
        });
    } catch (const FileWriteError& error) {
        log::write(std::string("Mail import: could not record the messages whose texts the scan found: ") +
                   error.what());
    } catch (const StateError& error) {
        log::write(std::string("Mail import: could not record the messages whose texts the scan found: ") +
                   error.what());
    }
}

}  // namespace zelt::MailImport
