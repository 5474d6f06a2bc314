/*
 * Gathers in one pass what the screens share: studies, analytes, medications, conditions, chart
 * events, the health import date and mail. The reads in load run one after another on the same
 * database and collect their failure messages in the snapshot itself, so one failing query leaves
 * the other lists intact. Chart events are derived in memory from medications and studies already
 * read. The mail step also needs the exported files, from which it links messages to their
 * attachments.
 */
#include "Zeltara/Model/DataSnapshot.hpp"

#include <algorithm>
#include <set>

#include "ZeltCore/clinical/ConditionList.hpp"
#include "ZeltCore/clinical/MedicationList.hpp"
#include "ZeltCore/documents/DocumentReads.hpp"
#include "ZeltCore/health/HealthImportReads.hpp"
#include "ZeltCore/imaging/ImagingReads.hpp"
#include "ZeltCore/store/LibraryPaths.hpp"
#include "ZeltCore/store/ReadOrNothing.hpp"
#include "ZeltCore/util/Strings.hpp"
#include "ZeltCore/util/Text.hpp"
#include "Zeltara/Shared/Fmt.hpp"

namespace zeltara {
namespace {

// Fills emails, keyed by the mail document's id, and attachmentOf, which leads from an attached
// document's id back to its mail. The rows are walked twice because a mail may name a file whose
// row comes later, so the name index must be complete first.
void loadMail(zelt::Database& db, const zelt::LibraryPaths& paths, DataSnapshot& snapshot) {
    const std::vector<zelt::MailDocument> mailRows =
        zelt::readOrNothing([&] { return zelt::DocumentReads::mailDocuments(db); }, &snapshot.readFailures);
    std::map<std::string, std::string> idByName;
    // Names are normalized to NFC so that composed and decomposed accents give the same key; of
    // two rows with one name, the later row's id stays.
    for (const zelt::MailDocument& row : mailRows) idByName[zelt::text::nfc(row.filename.value_or(""))] = row.id.value_or("");
    std::set<std::string> names;
    for (const auto& entry : idByName) names.insert(entry.first);

    for (const zelt::MailDocument& row : mailRows) {
        const std::string filename = row.filename.value_or("");
        const auto& id = row.id;
        const auto& path = row.path;
        // Only .txt rows are tried as mail texts, in upper or lower case, so "Note.TXT" counts
        // too; without an id or a path there is nothing to key or open.
        if (!zelt::text::asciiLower(filename).ends_with(".txt") || !id || !path) continue;
        auto envelope = zelt::MailImport::envelope(paths.absolute(*path));
        if (!envelope) continue;
        for (const std::string& name : zelt::MailImport::attachmentFiles(*envelope, filename.substr(0, 10), names)) {
            snapshot.attachmentOf[idByName[name]] = *id;
        }
        // Moved only now, because the attachment lookup above still reads the envelope.
        snapshot.emails[*id] = std::move(*envelope);
    }
}

}  // namespace

std::optional<std::string> DataSnapshot::healthThrough(zelt::Database& db, zelt::ReadFailures* failures) {
    const auto date = zelt::readOrNothing([&] { return zelt::HealthImportReads::newestExportDate(db); }, failures);
    if (!date) return std::nullopt;
    return throughText(*date);
}

std::string DataSnapshot::throughText(const std::string& exportDate) { return Fmt::dateTime(exportDate); }

std::vector<ChartAnnotation> DataSnapshot::buildChartEvents(const std::vector<zelt::Clinical::Medication>& medications,
                                                       const std::vector<zelt::ImagingStudy>& studies) {
    std::vector<ChartAnnotation> events;
    for (const auto& medication : medications) {
        if (medication.kind != zelt::Clinical::MedicationKind::medication || !medication.isActive) continue;
        const auto date = Fmt::chartDate(medication.takenFrom);
        if (!date) continue;
        const auto& taken = medication.takenSource;
        ChartAnnotation event;
        // The prefix keeps the two sources apart: a medication and a study that both have id 7
        // become "med-7" and "img-7".
        event.id = "med-" + medication.id;
        event.date = *date;
        event.label = medication.name + (medication.startStated ? " started" : " first recorded as taken");
        event.icon = "pills";
        event.docID = taken && taken->docID ? taken->docID : medication.firstSource.docID;
        event.page = taken && taken->page ? taken->page : medication.firstSource.page;
        events.push_back(std::move(event));
    }
    for (const auto& study : studies) {
        const auto date = Fmt::chartDate(study.studyDate);
        if (!date) continue;
        ChartAnnotation event;
        event.id = "img-" + study.id;
        event.date = *date;
        event.label = study.displayTitle();
        event.icon = "rotate.3d";
        event.studyID = study.id;
        events.push_back(std::move(event));
    }
    // Medications were pushed first and a stable sort keeps that order on equal dates; std::sort
    // would not promise it.
    std::stable_sort(events.begin(), events.end(),
                     [](const ChartAnnotation& a, const ChartAnnotation& b) { return a.date < b.date; });
    return events;
}

DataSnapshot DataSnapshot::load(zelt::Database& db, const zelt::LibraryPaths& paths,
                                zelt::Date today) {
    const auto start = std::chrono::steady_clock::now();
    DataSnapshot snapshot;
    // Every list shows what could be read; the failures are kept for the activity log.
    zelt::ReadFailures* failures = &snapshot.readFailures;
    snapshot.studies = zelt::readOrNothing([&] { return zelt::ImagingReads::studies(db, failures); }, failures);
    snapshot.analytes = Analyte::loadAll(db, failures);
    snapshot.medications = zelt::Clinical::medications(db, today, failures);
    snapshot.conditions = zelt::Clinical::conditions(db, today, failures);
    // Must follow the reads of medications and studies, its only inputs; if either read failed,
    // its events are simply absent.
    snapshot.chartEvents = buildChartEvents(snapshot.medications, snapshot.studies);
    snapshot.healthDataThrough = healthThrough(db, failures);
    loadMail(db, paths, snapshot);
    snapshot.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return snapshot;
}

}  // namespace zeltara
