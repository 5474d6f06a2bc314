#pragma once

// One import of chosen messages into the library: the export and the saving of the import
// state as one step, so that what was exported is remembered whatever happens.
//
// Threads: imports in one process run one at a time; a second waits for the first and then
// leaves out what the first saved. The state is written through `State::update`, so rules
// saved during an import are kept.

#include "ZeltCore/mail/MailImportExport.hpp"
#include "ZeltCore/mail/MailImportMailbox.hpp"
#include "ZeltCore/mail/MailImportMessage.hpp"
#include "ZeltCore/mail/MailImportScan.hpp"
#include "ZeltCore/mail/MailImportState.hpp"
#include "ZeltCore/store/LibraryPaths.hpp"
#include "ZeltCore/util/Progress.hpp"

#include <stop_token>
#include <vector>

namespace zelt::MailImport {

struct ImportOutcome {
    ExportResult result;
    State state;  // the import state as saved at the end

    bool operator==(const ImportOutcome&) const = default;
};

// Exports `messages` (those whose `canImport` is true) of `mailbox` into the "Mail" folder of
// the Medical folder, leaving out messages the stored state already holds (saved by an
// earlier import, also one that failed half-way or was killed). Each exported message is
// recorded, with `mailbox.name` as the last mailbox, in the state's journal as soon as its text
// is written, so that not even a kill makes a later import write it twice; the journal is
// folded into the state file when the import ends. A journal that cannot be read or written
// stops the import with a zelt::FileWriteError that says why, and a state file that cannot be
// read or does not decode with a StateError, before anything is exported.
// When the export fails or is stopped, what it exported is saved all the same before the
// error (or Cancelled) is passed on. A failure to save the state is thrown as a
// zelt::FileWriteError; the exported files stay. Temporaries that cut-off exports left are
// swept first.
ImportOutcome importMessages(const std::vector<Message>& messages, const Mailbox& mailbox, const LibraryPaths& paths,
                             bool useMail, const Progress& progress = {}, std::stop_token stop = {},
                             AttachmentFetcher& fetcher = defaultAttachmentFetcher());

// Adds to the stored state the messages whose texts a scan found in the "Mail" folder, by
// their Message-ID or by their day and subject (`ScanResult::recognised`), that it does not
// hold yet, so that moving such a text out of the "Mail" folder later does not make its
// message new again. Nothing is written when the state holds them all. A failure to save is
// logged, not thrown: the scan stays valid, and the next one recognises the texts again.
void recordRecognised(const LibraryPaths& paths, const std::map<std::string, std::string>& recognised);

}  // namespace zelt::MailImport
