/*
 * Drives a whole AppModel through scans, reloads and processing runs, most of them against a fake
 * model server, and checks what it shows afterwards: log lines, row statuses, counts and the
 * revision number that a reload raises. Settings, client hooks and files go into a Harness first,
 * because starting the model moves the environment into it. The work runs on pool threads, so a
 * test waits for a state with waitUntil before it reads the results. Servers are declared before
 * the harness, so they still answer while its destructor stops the run and waits for the pool.
 */
#include <gtest/gtest.h>

#include <QScopeGuard>
#include <QThreadPool>

#include <atomic>
#include <map>

#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/store/Extraction.hpp"
#include "Zeltara/Model/HealthImports.hpp"
#include "tests/model/ModelHarness.hpp"
#include "tests/support/DocumentFixtures.hpp"
#include "tests/support/FakeModelServer.hpp"
#include "tests/support/JobGate.hpp"

namespace zeltara::test {
namespace {

using namespace std::chrono_literals;
using zelt::test::FakeModelServer;

// The name is read from text.format.name in the request body. A missing key or a value that is not
// a string throws, and both end as an empty string, so such a request counts as anything but a
// page transcription.
std::string schemaOf(const FakeModelServer::Request& request) {
    try {
        return request.json.at("text").at("format").at("name").get<std::string>();
    } catch (const std::exception&) {
        return {};
    }
}

// A model service that transcribes every page and fails each document whose text holds "BAD".
struct ModelService {
    FakeModelServer server;
    ModelService() {
        server.respondWith([](const FakeModelServer::Request& request) {
            // The text is searched before the schema is looked at, so a document holding "BAD" is
            // refused whichever kind of request carries it.
            for (const std::string& text : request.inputTexts()) {
                if (text.find("BAD") != std::string::npos) return FakeModelServer::Reply::error(400, "bad page");
            }
            // Any request that is not a page transcription gets a minimal extraction with only a
            // title, which is enough for a document to end as processed.
            if (schemaOf(request) != "page_transcription") {
                zelt::Extraction extraction;
                extraction.title = "Note";
                return FakeModelServer::Reply::structured(extraction.toJSON());
            }
            return FakeModelServer::Reply::structured({{"language", "en"},
                                                       {"transcription", "text"},
                                                       {"translation_en", nullptr},
                                                       {"is_blank", false},
                                                       {"handwriting", false},
                                                       {"legibility_notes", nullptr}});
        });
    }
    // Has to run before the harness starts the model: start() moves harness.env away, and a client
    // setting made later would not reach the model.
    void configure(Harness& harness) {
        harness.settings.openaiAPIKey = server.apiKey();
        harness.env.pipeline.client.baseURL = server.baseURL();
        // Returns at once, so that a pause the client asks for costs the test no time.
        harness.env.pipeline.client.waiter = [](std::chrono::seconds, std::stop_token) {};
    }
};

// Counts lines, not occurrences: each comparison adds 0 or 1, so a line holding the text twice
// counts once. The text may stand anywhere in the line, so a short text also matches longer
// messages.
std::size_t linesWith(const AppModel& model, const std::string& text) {
    std::size_t count = 0;
    for (const auto& line : model.log()) count += line.find(text) != std::string::npos;
    return count;
}

TEST(AppModelRuns, AProcessingRunCountsItsFailuresAndReloads) {
    ModelService service;
    Harness harness;
    service.configure(harness);
    harness.put("2024-01-a.txt", "alpha");
    harness.put("2024-02-b.txt", "BAD beta");
    harness.put("2024-03-c.txt", "gamma");
    AppModel& model = harness.startAndSettle();
    ASSERT_EQ(model.processableCount(), 3);

    model.processPending();
    // The start is awaited on its own. Without this, the wait for the end could be met before the
    // run had begun.
    ASSERT_TRUE(waitUntil([&] { return model.isProcessing(); }));
    model.processPending();  // ignored while the run goes on
    ASSERT_TRUE(waitUntil([&] { return !model.isProcessing(); }));
    // The list is reloaded after the run, so the rows are read only once the count has fallen from
    // 3 to 1. The failed document is the one left, as it can be processed again.
    ASSERT_TRUE(waitUntil([&] { return !model.isReloading() && model.processableCount() == 1; }));

    // A count of one also shows that the second processPending() did not process the same three
    // documents beside the first run.
    EXPECT_EQ(linesWith(model, "Finished 2/3 documents."), 1U);
    EXPECT_EQ(linesWith(model, "2024-02-b.txt: FAILED — "), 1U);
    EXPECT_FALSE(model.activity());
    std::size_t processed = 0;
    for (const auto& row : model.documents()) {
        processed += row.status == zelt::IndexStatus::processed;
        if (row.filename == "2024-02-b.txt") {
            EXPECT_EQ(row.status, zelt::IndexStatus::failed);
        }
    }
    EXPECT_EQ(processed, 2U);
}

TEST(AppModelRuns, ALockedPDFWhosePasswordIsNowSavedIsProcessedInTheSameRun) {
    ModelService service;
    Harness harness;
    service.configure(harness);
    // The readable copy goes into dir and only the encrypted one into root, the library's folder,
    // so the scan finds a single document.
    const auto plain = harness.dir / "plain.pdf";
    zelt::test::writeBytes(plain, zelt::test::pdfBytes({{.text = "one"}, {.text = "two"}}));
    zelt::test::encryptPDF(plain, harness.root / "2024-04-02 report.pdf", "Secret7");
    AppModel& model = harness.startAndSettle();
    ASSERT_EQ(model.lockedCount(), 1);

    // The settings window saves the password; the run's retry opens the PDF before the pending
    // list is read, so the run takes it.
    harness.settings.pdfPasswords = {"Secret7"};
    // Changing harness.settings alters only what loadSettings returns when it is next called; the
    // running model holds its own settings, so they are assigned as well.
    model.settings = harness.settings;
    model.processPending();
    // Either outcome ends the wait, so a run that wrongly finds nothing fails at the checks below
    // instead of using up the whole waiting time.
    ASSERT_TRUE(waitUntil([&] { return logHas(model, "Finished ") || logHas(model, "Nothing to process"); }));
    EXPECT_EQ(linesWith(model, "Finished 1/1 documents."), 1U);
    EXPECT_FALSE(logHas(model, "Nothing to process"));
    ASSERT_TRUE(waitUntil([&] { return !model.isProcessing() && !model.isReloading(); }));
    ASSERT_EQ(model.documents().size(), 1U);
    EXPECT_EQ(model.documents().front().status, zelt::IndexStatus::processed);
    // The two pages are those given to pdfBytes above.
    EXPECT_EQ(model.documents().front().pageCount, 2);
}

TEST(AppModelRuns, NothingStartsWithoutAKeyOrWithOnlyLockedDocuments) {
    Harness harness;
    harness.put("a.txt", "alpha");
    AppModel& model = harness.startAndSettle();
    model.processPending();
    ASSERT_TRUE(waitUntil([&] { return logHas(model, "Add your OpenAI API key"); }));
    EXPECT_FALSE(model.isProcessing());
    EXPECT_EQ(linesWith(model, "Add your OpenAI API key in Settings (Ctrl+,) before processing."), 1U);

    // A copy of the text file's row, marked as locked, stands in for a protected PDF: process() is
    // judged here by the status in the model's list, not by the file on disk.
    DocRow locked = model.documents().front();
    locked.status = zelt::IndexStatus::locked;
    model.documents = std::vector<DocRow>{locked};
    model.process({locked.id});
    EXPECT_EQ(linesWith(model, "Nothing to process: the waiting files are password-protected PDFs."), 1U);
    model.documents = std::vector<DocRow>{};
    model.process({});
    // The line logged for the locked row still matches this shorter text, so a count that stays at
    // 1 means the second call added nothing.
    EXPECT_EQ(linesWith(model, "Nothing to process"), 1U);  // nothing locked: no message
}

TEST(AppModelRuns, AScanThatChangesNothingDoesNotReload) {
    Harness harness;
    harness.put("a.txt", "alpha");
    AppModel& model = harness.startAndSettle();
    // Each finished reload raises the revision, so an equal number later proves that none took
    // place.
    const auto revision = model.revision();
    model.scan();
    model.scan();  // ignored while the first runs: no second line
    ASSERT_TRUE(waitUntil([&] { return !model.isScanning(); }));
    // The harness sets the watcher to 60 ms, so 300 ms leaves room for about five cycles.
    spin(300ms);  // several watcher cycles
    EXPECT_EQ(model.revision(), revision);
    // The scan at the start found the file as new and so logged other numbers; only the scan asked
    // for here can give this line.
    EXPECT_EQ(linesWith(model, "Scan: 1 document (0 new, 0 moved/renamed, 0 missing)"), 1U);

    // A moved document changes its path, and so the signature.
    std::filesystem::create_directories(harness.root / "2024");
    std::filesystem::rename(harness.root / "a.txt", harness.root / "2024" / "a.txt");
    model.scan();
    // Exactly one more than before: the move leads to one reload, not to several.
    ASSERT_TRUE(waitUntil([&] { return model.revision() == revision + 1 && !model.isReloading(); }));
    EXPECT_EQ(model.documents().front().path, "2024/a.txt");
}

// A lab report named in Latin-1, as an old Windows zip unpacks, cannot be indexed: the scan
// that finds it names it in the activity log and the log file, shown with a replacement
// character; each scan says it once more, and the log gains no more than that.
TEST(AppModelRuns, AScanNamesAFileItPassesOverInTheActivityLogOnce) {
    Harness harness;
    harness.put("a.txt", "alpha");
    // The byte 0xFC alone is not valid UTF-8. The hex escape ends before the "l" because that is
    // no hex digit; a letter from a to f in that place would be read as part of the escape.
    harness.put("Befund_M\xfcller.pdf", "a lab report");
    AppModel& model = harness.startAndSettle();
    const std::string line =
        "Scan: passed over Befund_M\uFFFDller.pdf: the name is not valid UTF-8; rename it so that it can be scanned";
    ASSERT_TRUE(waitUntil([&] { return linesWith(model, line) == 1; })) << testing::PrintToString(model.log());
    EXPECT_TRUE(logFileHas(model, line));
    // Only a.txt gets a row; the file passed over is named in the log but not listed.
    EXPECT_EQ(model.documents().size(), 1U);

    model.scan();
    ASSERT_TRUE(waitUntil([&] { return !model.isScanning(); }));
    EXPECT_TRUE(waitUntil([&] { return linesWith(model, line) == 2; }));
    // The shorter text would also catch a line about a passed-over file in other words, so two in
    // all means one for each of the two scans.
    EXPECT_EQ(linesWith(model, "Scan: passed over"), 2U);
}

// Every document would meet the same refusal, so the run gives up at the first one. That document
// is marked as failed, while the others are never sent and stay new, ready for a later run.
TEST(AppModelRuns, ARefusedKeyOrAUsedUpQuotaEndsTheRunAtItsFirstAnswer) {
    struct Case {
        const char* name;
        int status;
        std::string body;
        std::string notice;
    };
    // Each notice is a part of the expected log line, not always the whole of it: the lines are
    // searched for it, so the "forbidden" and "quota" cases give only the beginning.
    const std::vector<Case> cases = {
        {"wrong key", 401, R"({"error": {"message": "Incorrect API key provided.", "code": "invalid_api_key"}})",
         "The model service refused your OpenAI API key (HTTP 401). Processing stopped; the key is set in Settings "
         "\u2192 OpenAI."},
        {"forbidden", 403, "forbidden", "The model service refused your OpenAI API key (HTTP 403)."},
        // A 403 that says why is told in the service's words, not as a refused key.
        {"no access to the model", 403,
         R"({"error": {"message": "Project `proj_abc` does not have access to model `gpt-5-mini`", "code": "model_not_found"}})",
         "The model service refused the request (HTTP 403): Project `proj_abc` does not have access to model "
         "`gpt-5-mini`. Processing stopped; the key and the models are set in Settings \u2192 OpenAI."},
        {"quota", 429, R"({"error": {"message": "You exceeded your current quota.", "code": "insufficient_quota"}})",
         "The quota of your OpenAI API key is used up (HTTP 429)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeModelServer server;
        server.respondWith([&](const FakeModelServer::Request&) { return FakeModelServer::Reply::error(c.status, c.body); });
        Harness harness;
        harness.settings.openaiAPIKey = server.apiKey();
        harness.env.pipeline.client.baseURL = server.baseURL();
        harness.env.pipeline.client.waiter = [](std::chrono::seconds, std::stop_token) {};
        harness.put("2024-01-a.txt", "alpha");
        harness.put("2024-02-b.txt", "beta");
        harness.put("2024-03-c.txt", "gamma");
        AppModel& model = harness.startAndSettle();

        model.processPending();
        ASSERT_TRUE(waitUntil([&] { return logHas(model, "Finished "); }));
        ASSERT_TRUE(waitUntil([&] { return !model.isProcessing() && !model.isReloading(); }));
        // One request for three documents: the refused one is not tried again, not even after a
        // 429, and the other two are not sent.
        EXPECT_EQ(server.requestCount(), 1U);
        EXPECT_EQ(linesWith(model, c.notice), 1U);
        // Checked for all the cases, including those whose notice above stops before this part. It
        // also shows that the refusal is told once, not once per document.
        EXPECT_EQ(linesWith(model, "Settings \u2192 OpenAI"), 1U);
        // The total still counts the two documents that were never started.
        EXPECT_EQ(linesWith(model, "Finished 0/3 documents."), 1U);
        ASSERT_TRUE(model.serviceRefusal());
        EXPECT_NE(model.serviceRefusal()->find(c.notice), std::string::npos);
        // Keyed by file name, so the checks do not depend on the order of the rows.
        std::map<std::string, zelt::IndexStatus> statuses;
        for (const auto& row : model.documents()) statuses[row.filename] = row.status;
        EXPECT_EQ(statuses["2024-01-a.txt"], zelt::IndexStatus::failed);
        EXPECT_EQ(statuses["2024-02-b.txt"], zelt::IndexStatus::new_);
        EXPECT_EQ(statuses["2024-03-c.txt"], zelt::IndexStatus::new_);
    }
}

TEST(AppModelRuns, ADocumentIsProcessingOnlyWhileItsWorkRuns) {
    FakeModelServer server;
    // The request is taken but not answered, which keeps the document in work until the test stops
    // the run.
    server.respondWith([](const FakeModelServer::Request&) { return FakeModelServer::Reply::stalled(); });
    Harness harness;
    harness.settings.openaiAPIKey = server.apiKey();
    harness.env.pipeline.client.baseURL = server.baseURL();
    harness.put("a.txt", "alpha");
    AppModel& model = harness.startAndSettle();
    // Reads the first row anew at each call, because a reload replaces the list.
    const auto status = [&] { return model.documents().front().status; };

    // A run that a crash ended left the record "processing": it is shown and counted as waiting.
    const std::string id = model.documents().front().id;
    auto record = model.library()->loadRecord(id);
    ASSERT_TRUE(record);
    record->status = zelt::DocumentStatus::processing;
    model.library()->saveRecord(*record);
    // Indexing follows the save so that the reload, which reads the index, sees the changed
    // status.
    model.library()->index(id);
    // Taken before the reload is asked for, so that the wait below cannot be met by an earlier
    // load.
    const auto revision = model.revision();
    model.reload();
    ASSERT_TRUE(waitUntil([&] { return model.revision() > revision && !model.isReloading(); }));
    EXPECT_EQ(status(), zelt::IndexStatus::new_);
    EXPECT_EQ(model.processableCount(), 1);

    // Its work starting shows it as processing, before the run's first answer.
    model.processPending();
    // Once the request has reached the server, the document's work has surely begun and cannot
    // finish, so the status can be checked without a race.
    ASSERT_TRUE(waitUntil([&] { return server.requestCount() == 1; }));
    EXPECT_EQ(status(), zelt::IndexStatus::processing);
    model.reload();  // a reload during the run keeps showing it so
    ASSERT_TRUE(waitUntil([&] { return !model.isReloading(); }));
    EXPECT_EQ(status(), zelt::IndexStatus::processing);

    model.stopProcessing();
    ASSERT_TRUE(waitUntil([&] { return !model.isProcessing() && !model.isReloading(); }));
    // Stopping is not a failure: the document goes back to waiting.
    EXPECT_EQ(status(), zelt::IndexStatus::new_);
}

// The pool of a computer with two cores, for one test.
struct TwoCorePool {
    // Set before the constructor's body runs, so it holds the count from before the change.
    int before = QThreadPool::globalInstance()->maxThreadCount();
    TwoCorePool() {
        // Waits for jobs left from earlier, so that none of them takes one of the two threads
        // during the test.
        QThreadPool::globalInstance()->waitForDone();
        QThreadPool::globalInstance()->setMaxThreadCount(2);
    }
    // The test declares the pool first, so this runs last, after the harness has ended its jobs,
    // and later tests get the old thread count back.
    ~TwoCorePool() {
        QThreadPool::globalInstance()->waitForDone();
        QThreadPool::globalInstance()->setMaxThreadCount(before);
    }
};

// A health import that runs until the test lets it end.
struct HeldHealthImport final : HealthImports {
    // Keeps a reference only, so the gate must outlive the import.
    explicit HeldHealthImport(zelt::test::JobGate& gate) : gate(gate) {}
    zelt::test::JobGate& gate;
    // Atomic because a pool thread sets it while the test's thread reads it.
    std::atomic<bool> running{false};
    std::vector<std::filesystem::path> findExports(zelt::Library&) override { return {}; }
    std::vector<std::filesystem::path> pendingExports(zelt::Library&) override { return {}; }
    std::string run(zelt::Library&, const std::filesystem::path&, bool, const zelt::Progress&, std::stop_token) override {
        // Set before the wait, so a test that sees it knows the import has its thread and goes on
        // until the gate opens.
        running = true;
        gate.wait();
        return "Apple Health full import of export 2024-05-01: 10 records read";
    }
};

// On two cores the pool has two threads. A health import and a document waiting on a stalled
// model service hold theirs for minutes; the screens' loads still get threads meanwhile.
TEST(AppModelRuns, LoadsGoOnWhileAnImportAndAProcessingRunHoldTheirThreads) {
    TwoCorePool pool;
    FakeModelServer server;
    server.respondWith([](const FakeModelServer::Request&) { return FakeModelServer::Reply::stalled(); });
    Harness harness;
    zelt::test::JobGate gate;  // goes first: lets the import end before the harness waits for it
    auto health = std::make_shared<HeldHealthImport>(gate);
    harness.settings.openaiAPIKey = server.apiKey();
    harness.env.pipeline.client.baseURL = server.baseURL();
    harness.env.health = health;
    harness.put("a.txt", "alpha");
    AppModel& model = harness.startAndSettle();
    // On every way out the run is stopped first, so that the gate's wait for the pool ends.
    const auto stopFirst = qScopeGuard([&] { model.stopProcessing(); });

    model.importHealth(harness.root / "export.zip", false);
    ASSERT_TRUE(waitUntil([&] { return health->running.load(); }));
    model.processPending();
    ASSERT_TRUE(waitUntil([&] { return server.requestCount() == 1; }));

    // Both long jobs are under way by now: the import has set its flag and the document's request
    // is at the server.
    const auto revision = model.revision();
    model.reload();
    EXPECT_TRUE(waitUntil([&] { return model.revision() > revision && !model.isReloading(); }));
    // Both still running proves that the load went through beside them and did not wait for one to
    // end.
    EXPECT_TRUE(model.isImportingHealth());
    EXPECT_TRUE(model.isProcessing());

    // Each job needs its own release: the gate ends the import, and the stop ends the run that
    // waits on the stalled server.
    gate.open();
    model.stopProcessing();
    ASSERT_TRUE(waitUntil([&] { return !model.isImportingHealth() && !model.isProcessing(); }));
}

}  // namespace
}  // namespace zeltara::test
