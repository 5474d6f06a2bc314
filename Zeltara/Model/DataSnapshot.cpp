#include "Zeltara/Model/DataSnapshot.hpp"

#include <algorithm>
#include <cctype>
#include <set>

#include "ZeltCore/clinical/ConditionList.hpp"
#include "ZeltCore/clinical/MedicationList.hpp"
#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/store/LibraryPaths.hpp"
#include "ZeltCore/util/Text.hpp"
#include "Zeltara/Measurements/Fmt.hpp"

namespace zeltara {
namespace {

std::vector<zelt::Row> rows(zelt::Database& db, std::string_view sql) {
    try {
        return db.query(sql, {});
    } catch (const std::exception&) {
        return {};
    }
}

std::vector<zelt::ImagingStudy> loadStudies(zelt::Database& db) {
    std::vector<zelt::ImagingStudy> studies;
    for (const zelt::Row& row : rows(db, "SELECT detail_json FROM imaging_studies ORDER BY study_date DESC")) {
        const auto json = row.string("detail_json");
        if (!json) continue;
        if (auto study = zelt::ImagingStudy::fromJSONText(*json)) studies.push_back(std::move(*study));
    }
    return studies;
}

bool endsWithTxt(const std::string& name) {
    if (name.size() < 4) return false;
    std::string tail = name.substr(name.size() - 4);
    for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".txt";
}

void loadMail(zelt::Database& db, const zelt::LibraryPaths& paths, DataSnapshot& snapshot) {
    const auto mailRows = rows(
        db, "SELECT id, path, filename FROM documents WHERE path LIKE 'Mail/%' AND status <> 'missing'");
    std::map<std::string, std::string> idByName;
    for (const zelt::Row& row : mailRows) idByName[zelt::text::nfc(row.string("filename").value_or(""))] = row.string("id").value_or("");
    std::set<std::string> names;
    for (const auto& entry : idByName) names.insert(entry.first);

    for (const zelt::Row& row : mailRows) {
        const std::string filename = row.string("filename").value_or("");
        const auto id = row.string("id");
        const auto path = row.string("path");
        if (!endsWithTxt(filename) || !id || !path) continue;
        auto envelope = zelt::MailImport::envelope(paths.absolute(*path));
        if (!envelope) continue;
        for (const std::string& name : zelt::MailImport::attachmentFiles(*envelope, filename.substr(0, 10), names)) {
            snapshot.attachmentOf[idByName[name]] = *id;
        }
        snapshot.emails[*id] = std::move(*envelope);
    }
}

}  // namespace

std::optional<std::string> DataSnapshot::healthThrough(zelt::Database& db) {
    const auto found = rows(db,
                            "SELECT export_date FROM health_imports WHERE mode <> 'skipped' ORDER BY export_date DESC, "
                            "id DESC LIMIT 1");
    if (found.empty()) return std::nullopt;
    const auto date = found.front().string("export_date");
    if (!date) return std::nullopt;
    std::string text = Fmt::date(date->substr(0, 10));
    if (date->size() >= 16 && (*date)[10] == 'T') text += ", " + date->substr(11, 5);
    return text;
}

std::vector<ChartAnnotation> DataSnapshot::buildChartEvents(const std::vector<zelt::Clinical::Medication>& medications,
                                                       const std::vector<zelt::ImagingStudy>& studies) {
    std::vector<ChartAnnotation> events;
    for (const auto& medication : medications) {
        if (medication.kind != zelt::Clinical::MedicationKind::medication || !medication.isActive) continue;
        const auto date = Fmt::chartDate(medication.takenFrom);
        if (!date) continue;
        const auto& taken = medication.takenSource;
        ChartAnnotation event;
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
    std::stable_sort(events.begin(), events.end(),
                     [](const ChartAnnotation& a, const ChartAnnotation& b) { return a.date < b.date; });
    return events;
}

DataSnapshot DataSnapshot::load(zelt::Database& db, const zelt::LibraryPaths& paths,
                                std::chrono::system_clock::time_point today) {
    const auto start = std::chrono::steady_clock::now();
    DataSnapshot snapshot;
    snapshot.studies = loadStudies(db);
    snapshot.analytes = Analyte::loadAll(db);
    snapshot.medications = zelt::Clinical::medications(db, today);
    snapshot.conditions = zelt::Clinical::conditions(db, today);
    snapshot.chartEvents = buildChartEvents(snapshot.medications, snapshot.studies);
    snapshot.healthDataThrough = healthThrough(db);
    loadMail(db, paths, snapshot);
    snapshot.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return snapshot;
}

}  // namespace zeltara
