#pragma once

// What the mail import sheet holds and how each step changes it, without widgets: the sheet
// shows this state and calls these steps; the work itself (listing, scanning, importing) runs
// in the background and hands its results to the steps. Main thread only.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ZeltCore/mail/MailImportExport.hpp"
#include "ZeltCore/mail/MailImportMailbox.hpp"
#include "ZeltCore/mail/MailImportMessage.hpp"
#include "ZeltCore/mail/MailImportState.hpp"

namespace zeltara::mailimport {

enum class Phase { loading, noAccess, pick, scanning, review, importing, done };

// A rules text as a list: split at commas, each piece trimmed of spaces and tabs, empty
// pieces dropped; order and repeats kept.
std::vector<std::string> ruleList(const std::string& text);

struct MailSheetState {
    using Mailbox = zelt::MailImport::Mailbox;
    using Message = zelt::MailImport::Message;

    std::vector<Mailbox> mailboxes;
    std::string mailboxID;  // the selected mailbox's folder path
    std::vector<Message> messages;
    // The mailbox `messages` were read from: an import always pairs them with it.
    std::optional<Mailbox> scannedMailbox;
    std::set<std::string> chosen;
    zelt::MailImport::State state;
    Phase phase = Phase::loading;
    std::string progress;
    bool showLeftOut = false;
    bool showRules = false;
    std::optional<zelt::MailImport::ExportResult> result;
    std::optional<std::string> error;
    std::string ruleWords;
    std::string ruleSubjects;
    std::string ruleSenders;

    // ---- Derived ----
    const Mailbox* mailbox() const;
    std::vector<const Message*> candidates() const;
    std::int64_t importedCount() const;
    std::vector<const Message*> leftOut() const;
    // The ticked candidates, in candidate order: what an import saves.
    std::vector<Message> toImport() const;
    bool busy() const { return phase == Phase::scanning || phase == Phase::importing; }
    // Whether the review section is shown.
    bool reviewing() const { return phase == Phase::review || phase == Phase::importing || phase == Phase::done; }

    // ---- Steps ----
    // No library is open: nothing can be read.
    void noLibrary();
    // The load's three results. `preferred` is the mailbox the launch arguments name, else
    // none or empty (the state's last mailbox is then preferred). Gives whether to scan at once.
    bool loaded(bool canReadMail, std::vector<Mailbox> found, zelt::MailImport::State loadedState,
                const std::optional<std::string>& preferred);
    // The user picked another mailbox: what was read from the earlier one is cleared.
    void select(const std::string& id);
    // Starts a scan of the selected mailbox; false when there is none.
    bool startScan();
    void scanned(std::vector<Message> found);
    // Starts an import of the ticked candidates; false when there is nothing to import from.
    bool startImport();
    // A failed import, after the rescan that shows what it saved before it failed: those
    // messages now count as imported, and the others keep their ticks.
    void importFailed(const std::string& message, std::vector<Message> rescanned,
                      const zelt::MailImport::State& stored);
    // A successful import: its result, and the import state as stored at its end. The rules
    // stay those of this sheet (saved, or still in effect when a save failed).
    void imported(zelt::MailImport::ExportResult exported, const zelt::MailImport::State& stored);
    // The rescan after an import.
    void rescanned(std::vector<Message> found);
    // The rule texts into `state`'s rules.
    void applyRuleTexts();
    void tickAll();
    void tickNone();
    void tick(const std::string& id, bool on);
};

}  // namespace zeltara::mailimport
