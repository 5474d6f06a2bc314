#include "ZeltCore/mail/MailImportRun.hpp"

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
    const State stored = State::load(paths);
    std::vector<Message> chosen;
    for (const Message& message : messages) {
        if (!stored.imported.contains(message.id)) chosen.push_back(message);
    }

    removeStaleExportTemporaries(paths);
    // The export records each message it writes here, and nothing else. Each is saved in the
    // stored state at once, so that an import killed midway never writes a message again.
    State exported;
    ImportOutcome outcome;
    try {
        outcome.result = exportMessages(chosen, mailbox.name, mailbox.path, exportFolder(paths), exported, useMail,
                                        progress, stop, fetcher, [&] { record(paths, exported, mailbox.name); });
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

}  // namespace zelt::MailImport
