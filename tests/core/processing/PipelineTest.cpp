#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <random>
#include <stop_token>
#include <thread>

#include "ZeltCore/platform/RenderError.hpp"
#include "ZeltCore/store/DatabaseError.hpp"
#include "ZeltCore/util/Cancelled.hpp"
#include "tests/core/processing/PipelineFixture.hpp"
#include "tests/support/CameraPictures.hpp"
#include "tests/support/LogCapture.hpp"
#include "tests/support/Patience.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/StopOnceStarted.hpp"

using namespace zelt;
using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;
using Reply = test::FakeModelServer::Reply;

namespace {

const std::string textPageRequest =
    "This page is the text content of the file (not an image). Copy it verbatim as the transcription, then "
    "translate.\n\n";

PageFile storedPage(std::int64_t number) {
    PageFile page;
    page.page = number;
    page.source = "vision";
    page.language = "sk";
    page.transcription = "strana " + std::to_string(number);
    page.translationEn = "page " + std::to_string(number);
    page.model = "ocr-model";
    page.pipelineVersion = 1;
    return page;
}

// Long texts compared without printing them whole.
::testing::AssertionResult sameText(const std::string& actual, const std::string& expected) {
    if (actual == expected) return ::testing::AssertionSuccess();
    std::size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
    return ::testing::AssertionFailure() << "sizes " << actual.size() << " and " << expected.size()
                                         << ", first difference at " << at << ": \"" << actual.substr(at, 60)
                                         << "\" instead of \"" << expected.substr(at, 60) << "\"";
}

std::vector<std::int64_t> numbers(const std::vector<PageFile>& pages) {
    std::vector<std::int64_t> result;
    for (const auto& page : pages) result.push_back(page.page);
    return result;
}

}  // namespace

class PipelineTest : public test::PipelineFixture {};

TEST_F(PipelineTest, ProcessesAPDFWithOverlappingPageRequests) {
    pipeline.setSettings(settings(2));
    // The first two page requests are answered only once both are at the server, which they
    // can only be when they are sent at once; the safeguard keeps a fault from hanging the suite.
    std::mutex arrival;
    std::condition_variable arrived;
    int firstTwo = 0;
    bool overlapped = false;
    model.beforePage = [&](int) {
        std::unique_lock guard(arrival);
        if (++firstTwo > 2) return;
        arrived.notify_all();
        if (arrived.wait_for(guard, test::patience, [&] { return firstTwo >= 2; })) overlapped = true;
    };
    const RecordFile record = addPDF("Labs/blood count.pdf", 3);

    process(record.id);

    EXPECT_THAT(pageRequests(), UnorderedElementsAre(1, 2, 3));
    EXPECT_TRUE(overlapped) << "two page requests were at the server at once";
    EXPECT_LE(model.mostInFlight.load(), 2) << "never more than the concurrency setting";
    EXPECT_EQ(extractionRequests(), 1u);
    const auto requests = server.requests();
    for (const auto& request : requests) {
        if (test::schemaOf(request) == "page_transcription") {
            EXPECT_EQ(request.json.value("model", ""), "ocr-model");
            EXPECT_EQ(request.imageCount(), 1u);
            // "Page text N" is too short to be sent as a hint.
            EXPECT_THAT(request.inputTexts(), ElementsAre("Transcribe and translate this page."));
        } else {
            EXPECT_EQ(request.json.value("model", ""), "extraction-model");
            EXPECT_THAT(request.inputTexts(),
                        ElementsAre("\n\n=== Page 1 (language: sk) ===\n[Original]\nstrana 1\n[English translation]\npage 1\n"
                                    "\n\n=== Page 2 (language: sk) ===\n[Original]\nstrana 2\n[English translation]\npage 2\n"
                                    "\n\n=== Page 3 (language: sk) ===\n[Original]\nstrana 3\n[English translation]\npage 3\n"));
        }
    }
    EXPECT_THAT(server.problems(), IsEmpty());

    EXPECT_THAT(progress, ElementsAre("blood count.pdf: preparing pages", "blood count.pdf: transcribed page 1/3",
                                      "blood count.pdf: transcribed page 2/3", "blood count.pdf: transcribed page 3/3",
                                      "blood count.pdf: extracting dates, labs, diagnoses",
                                      "blood count.pdf: done (1300 in / 230 out tokens)"));

    EXPECT_THAT(library.loadPages(record.id), ElementsAre(storedPage(1), storedPage(2), storedPage(3)));
    EXPECT_EQ(library.loadExtraction(record.id), test::bloodCountExtraction());
    const auto saved = library.loadRecord(record.id);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->status, DocumentStatus::processed);
    EXPECT_EQ(saved->statusDetail, std::nullopt);
    EXPECT_EQ(saved->pageCount, 3);
    ProcessingInfo info{"ocr-model", "extraction-model", std::chrono::floor<std::chrono::seconds>(now), 1, 1300, 230};
    EXPECT_EQ(saved->processing, info);
    const auto folder = library.paths().recordDir(record.id);
    EXPECT_TRUE(std::filesystem::exists(folder / "document.md"));
    EXPECT_TRUE(std::filesystem::exists(folder / "document.en.md"));
}

TEST_F(PipelineTest, TheModelServicesRetriesReachTheProgress) {
    const RecordFile record = addPDF("scan.pdf", 2);
    // The first page request is turned away once.
    server.enqueue(Reply::error(503, "busy"));
    pipeline.setSettings(settings(1));

    process(record.id);

    const std::string retry = "scan.pdf: The model service is busy (HTTP 503); trying again in 2 s (attempt 1 of 6)";
    const std::string again = "scan.pdf: The model service is busy (HTTP 503); trying again now (attempt 2 of 6)";
    EXPECT_THAT(progress, ElementsAre("scan.pdf: preparing pages", retry, again, "scan.pdf: transcribed page 1/2",
                                      "scan.pdf: transcribed page 2/2", "scan.pdf: extracting dates, labs, diagnoses",
                                      "scan.pdf: done (1200 in / 220 out tokens)"));
    EXPECT_EQ(library.loadRecord(record.id)->status, DocumentStatus::processed);
}

// Concurrent page requests tell their notices from several threads. (Not a ThreadSanitizer
// suite: the PDF renderer's own threads are not instrumented.)
TEST_F(PipelineTest, NoticesOfConcurrentPageRequestsReachTheProgressOneAtATime) {
    const RecordFile record = addPDF("scan.pdf", 3);
    pipeline.setSettings(settings(3));
    // Three page requests are turned away, so that retries are told from several page
    // threads; the held answers make them overlap.
    server.enqueue(Reply::error(503, "busy"));
    server.enqueue(Reply::error(503, "busy"));
    server.enqueue(Reply::error(503, "busy"));
    model.hold = 20ms;

    process(record.id);

    // Which request meets which turned-away answer depends on the order they arrive in.
    const std::size_t retries = static_cast<std::size_t>(std::count_if(progress.begin(), progress.end(), [](const std::string& line) {
        return line.starts_with("scan.pdf: The model service is busy (HTTP 503); trying again in ");
    }));
    EXPECT_EQ(retries, 3u);
    EXPECT_EQ(library.loadRecord(record.id)->status, DocumentStatus::processed);
}

TEST_F(PipelineTest, ContinuesWithTheMissingPages) {
    const RecordFile record = addPDF("five.pdf", 5);
    for (int page = 1; page <= 3; ++page) library.write(storedPage(page), library.pagePath(record.id, page));

    process(record.id);

    EXPECT_THAT(pageRequests(), UnorderedElementsAre(4, 5));
    EXPECT_EQ(extractionRequests(), 1u);
    EXPECT_THAT(progress, ElementsAre("five.pdf: preparing pages", "five.pdf: transcribed page 4/5",
                                      "five.pdf: transcribed page 5/5", "five.pdf: extracting dates, labs, diagnoses",
                                      "five.pdf: done (1200 in / 220 out tokens)"));
    EXPECT_THAT(numbers(library.loadPages(record.id)), ElementsAre(1, 2, 3, 4, 5));
}

TEST_F(PipelineTest, OptionsDecideWhatIsSentAgain) {
    const RecordFile record = addPDF("three.pdf", 3);
    process(record.id);
    const auto folder = library.paths().recordDir(record.id);

    struct Case {
        const char* name;
        Pipeline::Options options;
        bool damageExtraction;
        std::size_t pages;
        std::size_t extractions;
        std::string done;
        std::int64_t inputTotal;  // the record's running sum afterwards
    };
    const std::vector<Case> cases = {
        {"nothing asked", {}, false, 0, 0, "three.pdf: done (0 in / 0 out tokens)", 1300},
        {"extraction unreadable", {}, true, 0, 1, "three.pdf: done (1000 in / 200 out tokens)", 2300},
        {"reextract", {.reextract = true}, false, 0, 1, "three.pdf: done (1000 in / 200 out tokens)", 3300},
        {"force", {.force = true}, false, 3, 1, "three.pdf: done (1300 in / 230 out tokens)", 4600},
    };
    int day = 18;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.damageExtraction) writeFileAtomically(folder / "extraction.json", "{\"title\": 5}");
        now = test::localTime(2024, 5, day++, 9, 0);
        const std::size_t pagesBefore = pageRequests().size();
        const std::size_t extractionsBefore = extractionRequests();
        progress.clear();

        process(record.id, c.options);

        EXPECT_EQ(pageRequests().size() - pagesBefore, c.pages);
        EXPECT_EQ(extractionRequests() - extractionsBefore, c.extractions);
        ASSERT_FALSE(progress.empty());
        EXPECT_EQ(progress.back(), c.done);
        const auto saved = library.loadRecord(record.id);
        ASSERT_TRUE(saved && saved->processing);
        EXPECT_EQ(saved->status, DocumentStatus::processed);
        EXPECT_EQ(saved->processing->inputTokens, c.inputTotal);
        EXPECT_EQ(saved->processing->processedAt, std::chrono::floor<std::chrono::seconds>(now));
        EXPECT_THAT(readText(folder / "document.md"),
                    ::testing::HasSubstr("- Generated: 2024-05-" + std::to_string(day - 1) + " by ocr-model"));
        EXPECT_EQ(library.loadExtraction(record.id), test::bloodCountExtraction());
    }
}

TEST_F(PipelineTest, StopKeepsTheArrivedPagesAndTheNextRunSendsTheRest) {
    const RecordFile record = addPDF("stopped.pdf", 3);
    model.pageReplies[3] = Reply::stalled();
    std::stop_source stop;
    std::vector<ProgressStep> seen;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_THROW(pipeline.process(
                     record.id, {},
                     [&](const ProgressStep& step) {
                         seen.push_back(step);
                         if (step.text != "stopped.pdf: transcribed page 2/3") return;
                         // Stop once the third page's request is in flight (the server holds it).
                         EXPECT_TRUE(server.waitForRequests(3));
                         stop.request_stop();
                     },
                     stop.get_token()),
                 Cancelled);
    EXPECT_LT(std::chrono::steady_clock::now() - started, test::patience);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), (ProgressStep{0, 0, "stopped.pdf: preparing pages"}));
    EXPECT_EQ(seen.back(), (ProgressStep{2, 3, "stopped.pdf: transcribed page 2/3"}));

    auto saved = library.loadRecord(record.id);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->status, DocumentStatus::new_);
    EXPECT_EQ(saved->statusDetail, std::nullopt);
    EXPECT_EQ(saved->pageCount, 3);
    EXPECT_EQ(saved->processing, std::nullopt);
    EXPECT_THAT(numbers(library.loadPages(record.id)), ElementsAre(1, 2));
    EXPECT_FALSE(library.loadExtraction(record.id));

    {
        std::lock_guard guard(model.lock);
        model.pageReplies.clear();
    }
    server.releaseStalled();
    const std::size_t before = pageRequests().size();
    process(record.id);
    const auto pages = pageRequests();
    EXPECT_THAT(std::vector<int>(pages.begin() + static_cast<std::ptrdiff_t>(before), pages.end()), ElementsAre(3));
    saved = library.loadRecord(record.id);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->status, DocumentStatus::processed);
    EXPECT_THAT(numbers(library.loadPages(record.id)), ElementsAre(1, 2, 3));
}

TEST_F(PipelineTest, FailuresAreRecordedInTheStatus) {
    // A protected PDF that no known password opens.
    const std::filesystem::path plain = medical / "plain.pdf";
    test::writeBytes(plain, test::pdfBytes({{.text = "secret"}}));
    test::encryptPDF(plain, medical / "locked.pdf", "Secret7");
    RecordFile locked("1000000000000000", "1000000000000000" + std::string(48, 'b'), "locked.pdf", FileType::pdf, 100,
                      std::nullopt);
    library.saveRecord(locked);
    const RecordFile damaged = addDocument("broken.pdf", FileType::pdf, "%PDF-1.4\nnot really");
    // A photo cut short: no picture is made up for its missing part and sent.
    const RecordFile cut = addDocument("cut.png", FileType::image, test::cameraPicture("deep-half.png", 64, 48));
    pipeline.setSettings(settings(1));
    const RecordFile refused = addPDF("refused.pdf", 3);
    model.pageReplies[2] = Reply::error(400, "refused page");

    struct Case {
        std::string id;
        std::string status;
        std::string detail;
        std::vector<std::int64_t> pagesKept;
    };
    const std::vector<Case> cases = {
        {locked.id, "locked", RenderError::locked("locked.pdf").what(), {}},
        {damaged.id, "failed", "Cannot read broken.pdf", {}},
        {cut.id, "failed", "The picture in cut.png is damaged: its data is cut short or corrupt", {}},
        {refused.id, "failed", "", {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::string thrown;
        try {
            process(c.id);
            ADD_FAILURE() << "no error";
        } catch (const std::exception& error) {
            thrown = error.what();
        }
        const auto saved = library.loadRecord(c.id);
        ASSERT_TRUE(saved);
        EXPECT_EQ(toString(saved->status), c.status);
        EXPECT_EQ(saved->statusDetail, c.detail.empty() ? thrown : c.detail);
        EXPECT_EQ(thrown, *saved->statusDetail);
        const auto rows = library.db().query("SELECT status, status_detail FROM documents WHERE id = ?", {c.id});
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].string("status"), c.status);
        EXPECT_EQ(rows[0].string("status_detail"), saved->statusDetail);
        EXPECT_EQ(numbers(library.loadPages(c.id)), c.pagesKept);
        EXPECT_FALSE(library.loadExtraction(c.id));
    }
    // One request at a time: the third page is never asked for once the second failed.
    EXPECT_THAT(pageRequests(), ElementsAre(1, 2));
    EXPECT_EQ(extractionRequests(), 0u);
}

TEST_F(PipelineTest, SkipsWhatCannotBeProcessed) {
    const RecordFile unsupported = addDocument("scan.xyz", FileType::unsupported, "bytes");
    process("no-such-document");
    process(unsupported.id);
    EXPECT_EQ(library.loadRecord(unsupported.id), unsupported);

    const RecordFile waiting = addDocument("notes.txt", FileType::text, "text");
    Settings noKey = settings();
    noKey.openaiAPIKey = " \t";
    pipeline.setSettings(noKey);
    try {
        process(waiting.id);
        ADD_FAILURE() << "no error";
    } catch (const OpenAIError& error) {
        EXPECT_EQ(error.kind(), OpenAIError::Kind::missingKey);
    }
    EXPECT_EQ(library.loadRecord(waiting.id), waiting);
    EXPECT_EQ(server.requestCount(), 0u);
    EXPECT_THAT(progress, IsEmpty());
}

TEST_F(PipelineTest, ATextLayerIsAHintFromFortyOneCharacters) {
    const RecordFile forty = addDocument("forty.pdf", FileType::pdf, test::pdfBytes({{.text = std::string(40, 'A')}}));
    const RecordFile fortyOne = addDocument("fortyone.pdf", FileType::pdf, test::pdfBytes({{.text = std::string(41, 'B')}}));
    process(forty.id);
    process(fortyOne.id);

    std::vector<std::vector<std::string>> texts;
    for (const auto& request : server.requests())
        if (test::schemaOf(request) == "page_transcription") texts.push_back(request.inputTexts());
    EXPECT_THAT(texts, ElementsAre(ElementsAre("Transcribe and translate this page."),
                                   ElementsAre("Transcribe and translate this page.\n\nThe PDF also has an embedded text "
                                               "layer. It may be an inaccurate machine OCR; use it only as a hint and "
                                               "trust the image:\n\n" +
                                               std::string(41, 'B'))));
}

TEST_F(PipelineTest, ATextPageKeepsItsOwnTextAndAnEnglishPageHasNoTranslation) {
    const std::string text = "Kontrola o 3 mesiace.\nHemoglobín 141 g/L\n";
    const RecordFile record = addDocument("Notes/visit.txt", FileType::text, text);
    model.pages[1] = test::pageAnswer("en", "something the model made up", "an English translation");

    process(record.id);

    const auto requests = server.requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.front().imageCount(), 0u);
    EXPECT_THAT(requests.front().inputTexts(), ElementsAre(textPageRequest + text));
    const auto pages = library.loadPages(record.id);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].source, "text");
    EXPECT_EQ(pages[0].transcription, text);
    EXPECT_EQ(pages[0].language, "en");
    EXPECT_EQ(pages[0].translationEn, std::nullopt);
}

TEST_F(PipelineTest, EditsMadeDuringARunAreKept) {
    const RecordFile record = addPDF("edited.pdf", 2);
    model.beforePage = [&](int page) {
        if (page != 1) return;
        auto current = library.loadRecord(record.id);
        current->user.notes = "typed while it was processed";
        current->user.tags = {"mine"};
        library.saveRecord(*current);
    };
    pipeline.setSettings(settings(1));

    process(record.id);

    const auto saved = library.loadRecord(record.id);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->status, DocumentStatus::processed);
    EXPECT_EQ(saved->user.notes, "typed while it was processed");
    EXPECT_THAT(saved->user.tags, ElementsAre("mine"));
}

// A record cut short while its document is processed (a failed sync, a disk error) is not
// written over by the run's save: it is kept aside and named, as the scan names it, in the log
// the activity log and the log file show. The edits made before and during the run were indexed,
// and the record the run writes has them; a title the index cannot tell from the extraction's,
// since the run wrote a new one, is the one the run read with the record.
TEST_F(PipelineTest, ARecordCutWhileItIsProcessedIsKeptAsideWithTheEditsTheIndexHolds) {
    const RecordFile first = addPDF("first.pdf", 2);
    const RecordFile again = addPDF("again.pdf", 2);
    pipeline.setSettings(settings(1));
    process(again.id);
    {
        std::lock_guard guard(model.lock);
        model.extraction.summaryEn = "Haemoglobin low; iron deficiency confirmed.";
    }
    for (const RecordFile* record : {&first, &again}) {
        library.updateUserEdits(record->id, [](UserEdits& edits) { edits.title = "Blood count, March"; });
    }

    struct Case {
        const RecordFile& record;
        Pipeline::Options options;
    };
    for (const Case& c : {Case{first, {}}, Case{again, {.force = true}}}) {
        SCOPED_TRACE(c.record.path);
        const std::string id = c.record.id;
        std::string cut;
        model.beforePage = [&](int page) {
            if (page != 1) return;
            library.updateUserEdits(id, [](UserEdits& edits) { edits.notes = "typed while it was processed"; });
            const std::string bytes = readText(library.recordPath(id));
            cut = bytes.substr(0, bytes.size() / 2);
            writeFileAtomically(library.recordPath(id), cut);
        };
        const test::LogCapture log;
        process(id, c.options);

        const std::filesystem::path kept = std::filesystem::path(library.recordPath(id)) += ".damaged";
        EXPECT_EQ(readText(kept), cut);
        EXPECT_THAT(log.shownLines(),
                    ::testing::Contains("Processing: " + c.record.path +
                                        ": its record could not be read and was made anew with the edits the index "
                                        "held; the old one is kept as Zelt/Data/records/" +
                                        id + "/record.json.damaged"));
        const auto saved = library.loadRecord(id);
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->status, DocumentStatus::processed);
        EXPECT_EQ(saved->user.notes, "typed while it was processed");
        EXPECT_EQ(saved->user.title, "Blood count, March");
        const auto rows = library.db().query("SELECT title, notes, status FROM documents WHERE id = ?", {id});
        ASSERT_EQ(rows.size(), 1U);
        EXPECT_EQ(rows.front().string("title"), "Blood count, March");
        EXPECT_EQ(rows.front().string("notes"), "typed while it was processed");
        EXPECT_EQ(rows.front().string("status"), "processed");
    }
}

TEST_F(PipelineTest, StopEndsAHungOfficeConversion) {
    test::TempDir tools;
    std::stop_source stop;
    const test::StopOnceStarted stopper(tools / "started", stop);
    test::writeScript(tools / "antiword", stopper.startLine() + "exec sleep 600");
    test::ScopedEnvironment environment;
    environment.set("PATH", tools.path().string() + ":" + std::string(std::getenv("PATH") ? std::getenv("PATH") : ""));
    const RecordFile record = addDocument("letter.doc", FileType::office, std::string("\xD0\xCF\x11\xE0", 4) + "old word");

    const auto started = std::chrono::steady_clock::now();
    EXPECT_THROW(process(record.id, {}, stop.get_token()), Cancelled);
    EXPECT_TRUE(stopper.sawStart());
    EXPECT_LT(std::chrono::steady_clock::now() - started, test::patience);
    const auto saved = library.loadRecord(record.id);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->status, DocumentStatus::new_);
    EXPECT_EQ(server.requestCount(), 0u);
}

// A Stop is not a failure: the document gets back the status it had before the run (a leftover
// "processing" and an earlier failure become "new"), stays pending, and its index row says the same.
TEST_F(PipelineTest, StopIsNotRecordedAsFailed) {
    struct Case {
        std::string name;
        std::string statusBefore;
        std::optional<std::string> detailBefore;
        std::string statusAfter;
        std::optional<std::string> detailAfter;
    };
    // An earlier attempt's failure text does not come back: the stopped attempt replaced it.
    const std::vector<Case> cases = {
        {"new.pdf", "new", std::nullopt, "new", std::nullopt},
        {"failed.pdf", "failed", "HTTP 500", "new", std::nullopt},
        {"leftover.pdf", "processing", std::nullopt, "new", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordFile record = addPDF(c.name, 2);
        record.status = parse<DocumentStatus>(c.statusBefore).value();
        record.statusDetail = c.detailBefore;
        library.saveRecord(record);
        library.index(record.id);
        {
            std::lock_guard guard(model.lock);
            model.pageReplies[2] = Reply::stalled();
        }
        const std::size_t requestsBefore = server.requestCount();
        std::stop_source stop;
        // Stop once the first page has arrived and the second one's request is held by the server.
        const auto stopAfterTheFirstPage = [&](const ProgressStep& step) {
            if (step.text != c.name + ": transcribed page 1/2") return;
            EXPECT_TRUE(server.waitForRequests(requestsBefore + 2));
            stop.request_stop();
        };
        EXPECT_THROW(pipeline.process(record.id, {}, stopAfterTheFirstPage, stop.get_token()), Cancelled);

        const auto saved = library.loadRecord(record.id);
        ASSERT_TRUE(saved);
        EXPECT_EQ(toString(saved->status), c.statusAfter);
        EXPECT_EQ(saved->statusDetail, c.detailAfter);
        EXPECT_EQ(library.db().query("SELECT status FROM documents WHERE id = ?", {record.id}).at(0).string("status"),
                  c.statusAfter);
        EXPECT_THAT(Pipeline::pendingIDs(library.db()), ::testing::Contains(record.id));
    }
    // The held requests end with the server: a release would also let later stalls through.
}

// The library's database damaged under a processing run (Zelt then shows its error page and
// rebuilds the index from the record files): the document is not at fault, so its record goes
// back to what it was before the run, as after a Stop, and never keeps SQLite's words as its
// status detail, which the rebuilt index would show. The same for a run that meets the damage
// at its first save.
TEST_F(PipelineTest, ADatabaseFailingUnderTheRunLeavesTheDocumentAsItWas) {
    const RecordFile during = addPDF("during.pdf", 2);
    RecordFile after = addPDF("after.pdf", 1);
    after.status = DocumentStatus::failed;
    after.statusDetail = "HTTP 500";
    library.saveRecord(after);
    const std::filesystem::path database = library.paths().databasePath();
    model.beforePage = [&](int page) {
        if (page != 1) return;
        std::string noise(300000, '\0');
        std::mt19937 random(93);
        for (char& byte : noise) byte = static_cast<char>(random());
        std::ofstream(database, std::ios::binary | std::ios::trunc) << noise;
    };

    for (const RecordFile& document : {during, after}) {
        SCOPED_TRACE(document.filename);
        EXPECT_THROW(process(document.id), DatabaseError);
        const std::string file = readText(library.recordPath(document.id));
        EXPECT_EQ(file.find("SQLite"), std::string::npos) << file;
        const auto saved = library.loadRecord(document.id);
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->status, DocumentStatus::new_);
        EXPECT_EQ(saved->statusDetail, std::nullopt);
        EXPECT_EQ(saved->processing, std::nullopt);
    }
    EXPECT_THAT(pageRequests(), UnorderedElementsAre(1, 2));
}

TEST(PipelineDocumentText, WhatTheDocumentRequestSends) {
    PageFile blank;
    blank.page = 1;
    blank.isBlank = true;
    blank.transcription = "";
    EXPECT_EQ(Pipeline::documentText({}), "(document has no readable text)");
    EXPECT_EQ(Pipeline::documentText({blank}), "(document has no readable text)");

    PageFile unknown;
    unknown.page = 2;
    unknown.transcription = "Text";
    EXPECT_EQ(Pipeline::documentText({blank, unknown}), "\n\n=== Page 2 (language: ?) ===\n[Original]\nText\n");

    // 120,000 characters: translated pages go without their transcription.
    PageFile translated;
    translated.page = 1;
    translated.language = "sk";
    translated.transcription = std::string(60'000, 's');
    translated.translationEn = std::string(50'000, 'e');
    PageFile english;
    english.page = 2;
    english.language = "en";
    english.transcription = std::string(10'000, 'n');
    EXPECT_TRUE(sameText(Pipeline::documentText({translated, english}),
                         "\n\n=== Page 1 (language: sk) ===\n[English translation]\n" + std::string(50'000, 'e') +
                             "\n\n\n=== Page 2 (language: en) ===\n[Original]\n" + std::string(10'000, 'n') + "\n"));
    english.transcription.pop_back();  // 119,999 characters: everything is sent
    EXPECT_TRUE(sameText(Pipeline::documentText({translated, english}),
                         "\n\n=== Page 1 (language: sk) ===\n[Original]\n" + std::string(60'000, 's') +
                             "\n[English translation]\n" + std::string(50'000, 'e') +
                             "\n\n\n=== Page 2 (language: en) ===\n[Original]\n" + std::string(9'999, 'n') + "\n"));
}
