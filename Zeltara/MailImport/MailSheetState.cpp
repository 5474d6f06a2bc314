/*
 * Moves the sheet through its phases: loading ends in pick or noAccess, a scan goes through
 * scanning to review, and an import goes through importing to done, or back to review when it
 * fails. `startScan` and `startImport` check the phase and refuse by returning false, while the
 * steps that take results do not check it, so the caller must pass on current results only. After
 * a successful import `imported` stores the result, but the phase stays importing until
 * `rescanned` is called. Ticks are kept as message ids and matched against `messages` whenever
 * they are used.
 */
#include "Zeltara/MailImport/MailSheetState.hpp"

#include <algorithm>

#include "ZeltCore/util/Strings.hpp"
#include "ZeltCore/util/Text.hpp"
#include "Zeltara/MailImport/MailSheetTexts.hpp"

namespace zeltara::mailimport {
namespace {

using zelt::MailImport::Kind;
using zelt::MailImport::Status;

std::string ruleText(const std::vector<std::string>& list) { return zelt::text::join(list, ", "); }

// Messages of another kind, such as possibly medical ones, start unticked and are left to the
// user.
std::set<std::string> medicalTicks(const std::vector<zelt::MailImport::Message>& messages) {
    std::set<std::string> ticked;
    for (const auto& message : messages) {
        if (message.canImport() && message.kind == Kind::medical) ticked.insert(message.id);
    }
    return ticked;
}

}  // namespace

std::vector<std::string> ruleList(const std::string& text) {
    std::vector<std::string> list;
    // For example "lab, ,x ray," gives "lab" and "x ray": the blank piece and the one after the
    // last comma are dropped.
    for (const std::string& piece : zelt::text::split(text, ",")) {
        std::string trimmed = zelt::text::trimSpacesAndTabs(piece);
        if (!trimmed.empty()) list.push_back(std::move(trimmed));
    }
    return list;
}

// The pointer leads into `mailboxes` and is valid until `loaded` replaces that list. It is null
// when no id is selected or the id is not listed.
const MailSheetState::Mailbox* MailSheetState::mailbox() const {
    if (mailboxID.empty()) return nullptr;
    const auto found = std::find_if(mailboxes.begin(), mailboxes.end(),
                                    [&](const Mailbox& box) { return box.id() == mailboxID; });
    return found == mailboxes.end() ? nullptr : &*found;
}

// The pointers lead into `messages`, so they must not be kept across a step that replaces or
// clears it.
std::vector<const MailSheetState::Message*> MailSheetState::candidates() const {
    std::vector<const Message*> list;
    for (const Message& message : messages) {
        if (message.canImport()) list.push_back(&message);
    }
    return list;
}

std::int64_t MailSheetState::importedCount() const {
    return std::count_if(messages.begin(), messages.end(),
                         [](const Message& message) { return message.status.which == Status::Case::imported; });
}

std::vector<const MailSheetState::Message*> MailSheetState::leftOut() const {
    std::vector<const Message*> list;
    for (const Message& message : messages) {
        if (message.status.which == Status::Case::leftOut) list.push_back(&message);
    }
    return list;
}

// Returns copies, so a background job can own them while the sheet's state changes. A ticked id
// that matches no candidate is ignored.
std::vector<MailSheetState::Message> MailSheetState::toImport() const {
    std::vector<Message> list;
    for (const Message* message : candidates()) {
        if (chosen.contains(message->id)) list.push_back(*message);
    }
    return list;
}

void MailSheetState::noLibrary() { phase = Phase::noAccess; }

bool MailSheetState::loaded(bool canReadMail, std::vector<Mailbox> found, zelt::MailImport::State loadedState,
                            const std::optional<std::string>& preferred) {
    // The state and rule texts are taken before the access check, so the rules are filled in even
    // when no mail can be read.
    state = std::move(loadedState);
    ruleWords = ruleText(state.rules.excludeWords);
    ruleSubjects = ruleText(state.rules.excludeSubjects);
    ruleSenders = ruleText(state.rules.excludeSenders);
    if (!canReadMail) {
        phase = Phase::noAccess;
        return false;
    }
    mailboxes = std::move(found);
    // An empty name (the argument given without a mailbox) names none.
    const std::optional<std::string> wanted = preferred && !preferred->empty() ? preferred : state.lastMailbox;
    // Three choices are tried in turn: the exact wanted name, the first name containing "medical"
    // in any case, then the first mailbox. With "Inbox" and "Medical 2024" listed and "Letters"
    // wanted, the second choice selects "Medical 2024".
    auto chosenBox = mailboxes.end();
    if (wanted) {
        chosenBox = std::find_if(mailboxes.begin(), mailboxes.end(), [&](const Mailbox& box) { return box.name == *wanted; });
    }
    if (chosenBox == mailboxes.end()) {
        chosenBox = std::find_if(mailboxes.begin(), mailboxes.end(), [](const Mailbox& box) {
            return zelt::text::contains(zelt::text::lower(box.name), "medical");
        });
    }
    if (chosenBox == mailboxes.end()) chosenBox = mailboxes.begin();
    // Only an empty list still gives `end()` here; the id is then empty and `mailbox()` returns
    // null.
    mailboxID = chosenBox == mailboxes.end() ? std::string() : chosenBox->id();
    phase = Phase::pick;
    // With neither a preferred nor a last mailbox, the sheet waits in pick for the user to start
    // the scan.
    return wanted.has_value() && mailbox() != nullptr;
}

void MailSheetState::select(const std::string& id) {
    // Picking the selected mailbox again keeps its review and ticks.
    if (id == mailboxID) return;
    mailboxID = id;
    // The review belonged to the mailbox it was read from.
    messages.clear();
    // Without a scanned mailbox `startImport` refuses until a new scan has finished.
    scannedMailbox.reset();
    chosen.clear();
    result.reset();
    error.reset();
    showLeftOut = false;
    if (phase == Phase::review || phase == Phase::done) phase = Phase::pick;
}

bool MailSheetState::startScan() {
    const Mailbox* box = mailbox();
    // An import's own rescan follows it; a scan meanwhile would show the messages half saved.
    if (!box || phase == Phase::importing) return false;
    phase = Phase::scanning;
    error.reset();
    result.reset();
    progress = scanningProgress(box->messageCount);
    return true;
}

void MailSheetState::scanned(std::vector<Message> found) {
    messages = std::move(found);
    // Copies the mailbox selected now, so `found` must come from a scan of that same mailbox.
    scannedMailbox = mailbox() ? std::optional<Mailbox>(*mailbox()) : std::nullopt;
    chosen = medicalTicks(messages);
    phase = Phase::review;
    progress.clear();
}

bool MailSheetState::startImport() {
    // After an import the phase is done, so another import needs a new scan first.
    if (!scannedMailbox || phase != Phase::review) return false;
    phase = Phase::importing;
    progress = savingProgress(static_cast<std::int64_t>(toImport().size()));
    return true;
}

void MailSheetState::importFailed(const std::string& message, std::vector<Message> rescanned,
                                  const zelt::MailImport::State& stored) {
    state.imported = stored.imported;
    // Must come before the loop, because `candidates()` reads `messages`. If A, B and C were
    // ticked and the rescan shows that A can no longer be imported, B and C stay ticked.
    messages = std::move(rescanned);
    std::set<std::string> still;
    for (const Message* candidate : candidates()) {
        if (chosen.contains(candidate->id)) still.insert(candidate->id);
    }
    chosen = std::move(still);
    error = importFailedText(message);
    phase = Phase::review;
    progress.clear();
}

void MailSheetState::imported(zelt::MailImport::ExportResult exported, const zelt::MailImport::State& stored) {
    result = std::move(exported);
    state.imported = stored.imported;
    // `importFailed` leaves the last mailbox as it was; only a successful import updates it here.
    state.lastMailbox = stored.lastMailbox;
}

void MailSheetState::rescanned(std::vector<Message> found) {
    messages = std::move(found);
    chosen.clear();
    phase = Phase::done;
    progress.clear();
}

void MailSheetState::applyRuleTexts() {
    // Changes only the rules held in memory; the typed texts stay as they are, and storing the
    // rules is a separate job.
    state.rules.excludeWords = ruleList(ruleWords);
    state.rules.excludeSubjects = ruleList(ruleSubjects);
    state.rules.excludeSenders = ruleList(ruleSenders);
}

void MailSheetState::tickAll() {
    // Clearing first drops ids that are no longer candidates. Unlike the ticks set after a scan,
    // this also takes in candidates that are only possibly medical.
    chosen.clear();
    for (const Message* message : candidates()) chosen.insert(message->id);
}

void MailSheetState::tickNone() { chosen.clear(); }

void MailSheetState::tick(const std::string& id, bool on) {
    if (on) {
        chosen.insert(id);
    } else {
        chosen.erase(id);
    }
}

}  // namespace zeltara::mailimport
