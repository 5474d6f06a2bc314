/*
 * Builds a sample folder in two passes: files are first drawn from a list of Document facts, then
 * the library code scans and processes them. The same list serves both passes: writeDocument
 * renders its pages, and the fake server's callback answers requests with pageAnswer or the stored
 * extraction. Repeatable output rests on a frozen clock, modification times set through
 * setModified, and a database rewritten in one step at the end. Files must be written, then
 * locked, then dated, then scanned, since each step works on what the earlier ones left.
 */
#include "tools/sample-library/SampleLibrary.hpp"

#include <QImage>

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <system_error>
#include <map>
#include <stdexcept>

#include "ZeltCore/health/AppleHealthImporter.hpp"
#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/platform/ChildProcess.hpp"
#include "ZeltCore/processing/Pipeline.hpp"
#include "ZeltCore/store/Settings.hpp"
#include "ZeltCore/tableimport/TableImport.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "ZeltCore/util/ISO.hpp"
#include "tests/support/FakeModelServer.hpp"
#include "tools/sample-library/SampleChat.hpp"
#include "tools/sample-library/SampleDrawing.hpp"
#include "tools/sample-library/SampleFiles.hpp"
#include "tools/sample-library/SampleFollowUp.hpp"
#include "tools/sample-library/SampleGlucoseDiary.hpp"
#include "tools/sample-library/SampleHealth.hpp"
#include "tools/sample-library/SampleImageExports.hpp"
#include "tools/sample-library/SampleImaging.hpp"
#include "tools/sample-library/SamplePatient.hpp"
#include "tools/sample-library/SampleSliceViewer.hpp"

namespace zelt::sample {

namespace {

namespace fs = std::filesystem;
using test::FakeModelServer;

// An empty function means that the caller wants no reports; calling it unchecked would throw
// std::bad_function_call.
void reportProgress(const std::function<void(const std::string&)>& progress, const std::string& text) {
    if (progress) progress(text);
}

// Gives 10:00 UTC of the day, an instant that has the same calendar date in zones from UTC-10 to
// UTC+13. Text that does not parse once the time is appended throws, so a mistyped day stops the
// run.
Instant noonOf(std::string_view day) {
    if (const auto instant = ISO::parseDateTime(std::string(day) + "T10:00:00Z")) return *instant;
    throw std::invalid_argument("not a day: " + std::string(day));
}

// Encrypts in place with AES-128 and fixed identifiers, so the bytes never change.
void lock(const fs::path& file, const std::string& password) {
    // Looked up before the rename, so a missing tool leaves the drawn file untouched.
    const fs::path qpdf = ChildProcess::findOnPath("qpdf");
    if (qpdf.empty()) throw std::runtime_error("qpdf is not installed (scripts/install-deps)");
    // qpdf reads the renamed copy and writes the encrypted result under the original name, so the
    // document's path stays valid.
    const fs::path plain = file.string() + ".plain";
    fs::rename(file, plain);
    const ChildProcess::Result result = ChildProcess::run(
        qpdf,
        {"--static-id", "--static-aes-iv", "--encrypt", password, "owner-" + password, "128", "--use-aes=y", "--",
         plain.string(), file.string()},
        ChildProcess::Limits{});
    // Removed before the result is checked, so the unencrypted copy goes even when the check below
    // throws.
    fs::remove(plain);
    if (result.outcome != ChildProcess::Outcome::exited || result.exitStatus != 0) {
        throw std::runtime_error("qpdf could not encrypt " + file.string());
    }
}

// Renders one document according to its form. The two PDF forms use the full page list, while
// photo, docx and text use only pages.front(), which must exist; further pages of such a document
// would not reach the file.
void writeDocument(const fs::path& root, const Document& d) {
    const fs::path file = root / fs::path(d.path);
    fs::create_directories(file.parent_path());
    switch (d.form) {
    case Form::pdf:
    case Form::scan:
        writeFileAtomically(file, pdfBytes(d.pages, d.form == Form::scan, d.extraction.title));
        break;
    case Form::photo:
        writeSidewaysJPEG(file, photo(d.pages.front()));
        break;
    case Form::docx:
        writeDocx(file, d.pages.front().original);
        break;
    case Form::text: {
        std::string text;
        for (const Block& block : d.pages.front().original)
            for (const std::string& line : block.lines) text += line + "\n";
        writeFileAtomically(file, text);
        break;
    }
    // Nothing is drawn for this form, so its file has to come from another writer.
    case Form::other:
        break;
    }
}

// The file name and page a request is about, read back from its instructions.
struct Asked {
    // Stays empty when neither marker is found.
    std::string filename;
    // Pages count from 1; 0 means that the instructions named no page.
    int page = 0;
};

Asked asked(const FakeModelServer::Request& request) {
    const std::string instructions = request.json.value("instructions", std::string());
    Asked a;
    // The first marker that occurs wins. The name runs from just past the marker to the next
    // double quote, so a file name must not contain one.
    for (const std::string marker : {"of the file \"", "(file \""}) {
        const auto at = instructions.find(marker);
        if (at == std::string::npos) continue;
        const auto start = at + marker.size();
        a.filename = instructions.substr(start, instructions.find('"', start) - start);
        break;
    }
    const std::string pageMarker = "Input: page ";
    if (const auto at = instructions.find(pageMarker); at != std::string::npos) {
        // stoi stops at the first character after the number, so "Input: page 3 of 7" would give
        // 3. It throws if no number follows the marker.
        a.page = std::stoi(instructions.substr(at + pageMarker.size()));
    }
    return a;
}

// A missing key or a value of another type throws inside and becomes an empty string. The callback
// in generate treats that like any schema other than page_transcription and answers with the
// extraction.
std::string schemaOf(const FakeModelServer::Request& request) {
    try {
        return request.json.at("text").at("format").at("name").get<std::string>();
    } catch (const std::exception&) {
        return {};
    }
}

// What the model would have read: the printed page, or for text files the text it was sent.
nlohmann::json pageAnswer(const Document& d, const FakeModelServer::Request& request, int page) {
    std::string transcription;
    if (d.form == Form::pdf || d.form == Form::scan || d.form == Form::photo) {
        // Page 1 reads index 0. at() throws std::out_of_range for a page that was not drawn, and
        // also for 0, where page - 1 wraps to a huge index.
        transcription = markdown(d.pages.at(static_cast<std::size_t>(page - 1)).original);
    } else {
        // Echoes the text that was sent, cut to what follows the marker so that the instructions
        // stay out of the transcription. Without the marker the whole text is kept.
        const auto texts = request.inputTexts();
        transcription = texts.empty() ? "" : texts.front();
        const std::string marker = "translate.\n\n";
        if (const auto at = transcription.find(marker); at != std::string::npos) transcription.erase(0, at + marker.size());
    }
    // Clamped to the last page of facts: with one page, a request for page 3 gives min(2, 0) = 0
    // and reuses that page's translation. The page list must not be empty, since size() - 1 would
    // wrap.
    const std::size_t index = std::min<std::size_t>(static_cast<std::size_t>(page - 1), d.pages.size() - 1);
    const auto& english = d.pages.at(index).english;
    return {{"language", d.language},
            {"transcription", transcription},
            {"translation_en", english.empty() ? nlohmann::json(nullptr) : nlohmann::json(markdown(english))},
            {"is_blank", false},
            {"handwriting", d.form == Form::photo || d.form == Form::scan},
            {"legibility_notes", d.form == Form::photo ? nlohmann::json("Phone photo, slightly tilted")
                                                       : nlohmann::json(nullptr)}};
}

// Sets access and modification time alike, in whole seconds. The file must exist: a failure throws
// with errno, so a missing file stops generate.
void setModified(const fs::path& file, std::string_view day) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(noonOf(day).time_since_epoch()).count();
    const timespec times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
    if (::utimensat(AT_FDCWD, file.c_str(), times, 0) != 0) {
        throw std::system_error(errno, std::generic_category(), "could not date " + file.string());
    }
}

std::int64_t count(Library& library, const std::string& sql) { return library.db().scalar(sql, {}); }

}  // namespace

Counts generate(const fs::path& root, const std::function<void(const std::string&)>& progress) {
    fs::remove_all(root);
    fs::create_directories(root);

    // ---- The facts and the files drawn from them ----
    std::vector<Document> documents = labReports();
    for (Document& d : letters()) documents.push_back(std::move(d));
    for (Document& d : edgeCases()) documents.push_back(std::move(d));
    documents.push_back(glucoseDiary());
    documents.push_back(glucoseAndLipidCheck());
    // The break straight after push_back is needed: growing the vector may reallocate it and leave
    // the loop's iterator and d dangling.
    for (const Document& d : documents) {
        if (d.path == "Labs/2024-10 Výsledky MEDILAB.pdf") {
            documents.push_back(duplicateOf(d));
            break;
        }
    }
    reportProgress(progress, "Drawing " + std::to_string(documents.size()) + " documents");
    for (const Document& d : documents) writeDocument(root, d);
    // Needs the finished PDF, so it follows the drawing loop. It also comes before the dating
    // below, because qpdf writes a new file with the present time.
    lock(root / fs::path("Hospital/2026-09-07 Výsledky (chránené).pdf"), "58213");

    ImagingCounts imaging = writeImaging(root);
    imaging.images += writeImageExports(root);
    writeSliceViewer(root);
    // Added after the drawing loop, with a form that ends as other, so only its facts are used.
    // The PNG must exist by the time files are dated. Its page has no English blocks, so
    // pageAnswer would give a null translation.
    Document radiographCopy{"RTG kolena 2019/RTG ľavé koleno.png", Form::photo, "sk", "2019-09-03", {}, {}, true};
    radiographCopy.pages.push_back({{{Block::Kind::text, {"[Radiograph of the left knee, AP view]", "L"}, {}}}, {}});
    radiographCopy.extraction.title = "Radiograph image of the left knee";
    radiographCopy.extraction.documentType = "other";
    radiographCopy.extraction.primaryDate = "2019-09-03";
    radiographCopy.extraction.language = "sk";
    radiographCopy.extraction.summaryEn = "A PNG copy of the AP radiograph of the left knee; no text besides the side marker.";
    radiographCopy.extraction.procedures = {{"X-ray of the left knee", "2019-09-03", 1}};
    radiographCopy.extraction.checkups = std::vector<ExtractedCheckup>{};
    radiographCopy.form = Form::other;
    documents.push_back(radiographCopy);

    const fs::path log = root / fs::path("Measurements/Domáci tlak a hmotnosť.xlsx");
    fs::create_directories(log.parent_path());
    writeMeasurementLog(log);
    writeUnsupported(root / fs::path("Rôzne/Rehabilitácia – cviky.pptx"));
    const fs::path healthExport = root / "Health" / "export.zip";
    writeHealthExport(healthExport);
    // These documents join the list before the dating loop and before byName is filled, so their
    // files get their days and the server knows their facts.
    for (Document& d : exportMail(root)) documents.push_back(std::move(d));

    // Every file dated by its document, so the records carry the same modification times.
    for (const Document& d : documents) setModified(root / fs::path(d.path), d.day);
    // Files that no document names are dated by path prefix: CT gives 2024-03-18, RTG gives
    // 2019-09-03, and the rest get today. Paths are compared byte for byte, so a name with its
    // accents composed differently would count as unknown.
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string relative = fs::relative(entry.path(), root).generic_string();
        if (!entry.is_regular_file() || relative.starts_with("Zelt/")) continue;
        bool known = false;
        for (const Document& d : documents) known = known || d.path == relative;
        if (!known) setModified(entry.path(), relative.starts_with("CT") ? "2024-03-18"
                                              : relative.starts_with("RTG") ? "2019-09-03" : today);
    }

    // ---- The real system on it ----
    const Instant now = noonOf(today);
    const Clock clock = [now] { return now; };
    Counts counts;
    const fs::path database = LibraryPaths(root).databasePath();
    const fs::path compacted = fs::path(database).concat(".compacted");
    {
        // The enclosing block ends the library's life before the compacted file is renamed over
        // its database.
        Library library(LibraryPaths(root), false);
        reportProgress(progress, "Scanning");
        library.scan(clock);

        // Keyed by file name without the folder, because that is what asked() recovers from a
        // request; if two documents share a name, the later one answers for both. The pointers
        // hold only while documents is not resized, and the callback keeps a reference to the map,
        // which must therefore outlive the server's use of it.
        std::map<std::string, const Document*> byName;
        for (const Document& d : documents) byName[fs::path(d.path).filename().string()] = &d;
        FakeModelServer server;
        server.respondWith([&byName](const FakeModelServer::Request& request) {
            const Asked a = asked(request);
            const auto found = byName.find(a.filename);
            if (found == byName.end()) return FakeModelServer::Reply::error(500, "no facts for " + a.filename);
            if (schemaOf(request) == "page_transcription") {
                return FakeModelServer::Reply::structured(pageAnswer(*found->second, request, a.page), {1200, 900});
            }
            return FakeModelServer::Reply::structured(found->second->extraction.toJSON(), {2500, 1400});
        });
        Settings settings;
        settings.openaiAPIKey = server.apiKey();
        settings.concurrency = 1;
        Pipeline::Environment environment;
        environment.client.baseURL = server.baseURL();
        // Returns at once, so a wait that the client asks for takes no time.
        environment.client.waiter = [](std::chrono::seconds, std::stop_token) {};
        environment.clock = clock;
        Pipeline pipeline(library, settings, environment);
        pipeline.refreshPageCounts();

        std::map<std::string, bool> waiting;
        // Documents with processed unset are skipped below and stay unprocessed in the sample.
        // Looking up a path that is not in the map adds false, so a record without a document is
        // still processed.
        for (const Document& d : documents) waiting[d.path] = !d.processed;
        for (const std::string& id : Pipeline::pendingIDs(library.db())) {
            const auto record = library.loadRecord(id);
            if (!record || waiting[record->path] || record->status == DocumentStatus::locked) continue;
            reportProgress(progress, "Processing " + record->path);
            pipeline.process(id);
            // Loaded again because record was read before process() ran. Any status but processed
            // ends the run, reported with the stored detail or else the status name.
            const auto after = library.loadRecord(id);
            if (!after || after->status != DocumentStatus::processed) {
                throw std::runtime_error("processing failed for " + record->path + ": " +
                                         (after ? after->statusDetail.value_or(std::string(toString(after->status))) : "no record"));
            }
        }
        // Checked apart from the record statuses, so a malformed request fails the run even if its
        // document was processed.
        if (!server.problems().empty()) throw std::runtime_error("a request was malformed: " + server.problems().front());

        reportProgress(progress, "Importing the health export");
        AppleHealthImporter(library, clock).run(healthExport, true);

        reportProgress(progress, "Importing the measurement log");
        TableImport::run(library, log, clock);

        // The user's own touches: a clearer title, tags and a note on the dermatology letter.
        for (const std::string& id : library.allRecordIDs()) {
            // The match is by folder, so each record under Dermatology/ gets the same title, tags
            // and note.
            const auto record = library.loadRecord(id);
            if (!record || !record->path.starts_with("Dermatology/")) continue;
            library.updateUserEdits(id, [](UserEdits& edits) {
                edits.title = "Skin check in Vienna — mole removed";
                edits.tags = {"skin", "yearly check"};
                edits.notes = "Next skin check due in June. Ask about the spot on the left shoulder.";
            });
        }
        library.propagateAboutOther();

        reportProgress(progress, "Asking about the LDL cholesterol");
        writeSampleChat(library, clock);

        // The record files dated as well, and the index's stamps of them taken again with those
        // dates: the database then has the same bytes on every run.
        for (const std::string& id : library.allRecordIDs()) setModified(library.recordPath(id), today);
        if (library.freshness().catchUp() != 0) throw std::runtime_error("a record changed after it was indexed");

        counts.documents = count(library, "SELECT COUNT(*) FROM documents");
        counts.processed = count(library, "SELECT COUNT(*) FROM documents WHERE status = 'processed'");
        counts.pages = count(library, "SELECT COUNT(*) FROM pages");
        counts.observations = count(library, "SELECT COUNT(*) FROM observations");
        counts.manualMeasurements = count(library, "SELECT COUNT(*) FROM manual_measurements");
        counts.healthSamples = count(library, "SELECT COUNT(*) FROM health_samples");
        counts.studies = count(library, "SELECT COUNT(*) FROM imaging_studies");
        // Comes from the image writers' own totals, not from the database like the counts above.
        counts.images = imaging.images;
        // The scan and the rebuild batch their transactions by elapsed time, so the header's change
        // counter and the full-text index's segments depend on the machine's speed. The index is
        // rebuilt in one step from its rows, and a fresh copy written in one step has the same
        // bytes on every run.
        library.db().run("INSERT INTO search(search) VALUES('rebuild')", {});
        // Moves the write-ahead log into the main database file and truncates it, so that no old
        // log content is left beside the copy that replaces this database.
        library.db().run("PRAGMA wal_checkpoint(TRUNCATE)", {});
        // VACUUM INTO refuses a target that already holds data.
        fs::remove(compacted);
        library.db().run("VACUUM INTO ?", {compacted.string()});
    }
    fs::rename(compacted, database);
    return counts;
}

}  // namespace zelt::sample
