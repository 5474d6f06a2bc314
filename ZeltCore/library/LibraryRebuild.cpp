// Library.rebuildIndex and Library.propagateAboutOther: library-wide work on the derived index.

#include <algorithm>
#include <map>
#include <set>

#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/mail/MailImportEnvelope.hpp"
#include "ZeltCore/mail/MailImportState.hpp"
#include "ZeltCore/store/Schema.hpp"
#include "ZeltCore/store/TransactionBatch.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "ZeltCore/util/Strings.hpp"
#include "ZeltCore/util/Text.hpp"

namespace zelt {
namespace {

namespace fs = std::filesystem;

// The saved attachment files among `names` of the exported message at `message` (whose file
// name begins with `day`); nothing when it is not an exported message or lists no attachment.
std::optional<std::vector<std::string>> savedAttachments(const fs::path& message, std::string_view day,
                                                         const std::set<std::string>& names) {
    const std::optional<MailImport::Envelope> envelope = MailImport::envelope(message);
    if (!envelope || envelope->attachments.empty()) return std::nullopt;
    return MailImport::attachmentFiles(*envelope, day, names);
}

bool taggedMine(const std::optional<std::string>& tags) {
    const std::vector<std::string> pieces = text::split(text::lower(tags.value_or("")), ",");
    return std::find(pieces.begin(), pieces.end(), "mine") != pieces.end();
}

}  // namespace

void Library::rebuildIndex() {
    rebuildIndex([this] { scan(); });
}

void Library::rebuildIndex(const std::function<void()>& lastStep) {
    reindexAll(false);
    if (lastStep) lastStep();
}

void Library::reindexAll(bool passOverFailures) {
    // The mark stays until the index is whole again: a rebuild that is cut off (the program
    // killed, a document failing) is finished by the next writing open.
    writeFileAtomically(rebuildMark(), "");
    Schema::clearIndex(db_);
    const MailImport::Rules rules = MailImport::State::load(paths_).rules;
    {
        TransactionBatch batch(db_);
        for (const std::string& id : allRecordIDs()) {
            try {
                index(id, rules);
            } catch (const DatabaseError&) {
                // The document's savepoint was undone; the documents before it stay.
                if (!passOverFailures) throw;
            }
            batch.unitDone();
        }
        batch.commit();
    }
    propagateAboutOther();
    std::error_code ignored;
    fs::remove(rebuildMark(), ignored);
}

fs::path Library::rebuildMark() const { return paths_.dataDir() / "index-rebuild-unfinished"; }

void Library::finishUnfinishedRebuild() {
    std::error_code error;
    if (!fs::exists(rebuildMark(), error)) return;
    try {
        // Opening must not fail for it: a document that fails again is passed over (it has no
        // rows, as after any failed indexing), and a failure of the whole leaves the mark.
        reindexAll(true);
    } catch (const std::exception&) {
    }
}

void Library::propagateAboutOther() {
    const std::vector<Row> texts = db_.query(
        "SELECT id, path, filename, tags FROM documents WHERE path LIKE 'Mail/%' AND lower(path) LIKE '%.txt' AND "
        "about_other IS NULL AND status NOT IN ('missing', 'ignored', 'duplicate')",
        {});
    if (texts.empty()) return;

    std::set<std::string> names;
    std::map<std::string, std::string> marks;
    for (const Row& row : db_.query(
             "SELECT filename, about_other FROM documents WHERE path LIKE 'Mail/%' AND lower(path) NOT LIKE '%.txt'",
             {})) {
        std::string name = text::nfc(row.string("filename").value_or(""));
        if (auto mark = row.string("about_other")) marks.insert_or_assign(name, std::move(*mark));
        names.insert(std::move(name));
    }
    if (marks.empty()) return;

    for (const Row& row : texts) {
        if (taggedMine(row.string("tags"))) continue;
        const std::optional<std::string> id = row.string("id");
        const std::optional<std::string> path = row.string("path");
        if (!id || !path) continue;
        const std::string day = text::graphemePrefix(row.string("filename").value_or(""), 10);
        const auto matched = savedAttachments(paths_.absolute(*path), day, names);
        if (!matched || matched->empty()) continue;
        if (!std::all_of(matched->begin(), matched->end(), [&](const std::string& n) { return marks.contains(n); })) {
            continue;
        }
        const std::string mark = "Its attachment is another person's record. " + marks.at(matched->front());
        db_.transaction([&] {
            db_.run("UPDATE documents SET about_other = ? WHERE id = ?", {mark, *id});
            for (const char* table :
                 {"dates", "events", "observations", "conditions", "medications", "procedures", "checkups"}) {
                db_.run(std::string("DELETE FROM ") + table + " WHERE doc_id = ?", {*id});
            }
        });
    }
}

}  // namespace zelt
