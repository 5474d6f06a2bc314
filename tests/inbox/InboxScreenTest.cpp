#include <gtest/gtest.h>

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "ZeltCore/store/Extraction.hpp"
#include "Zeltara/Inbox/ActivityLogView.hpp"
#include "Zeltara/Inbox/InboxQueueTable.hpp"
#include "Zeltara/Inbox/InboxScreen.hpp"
#include "tests/model/ModelHarness.hpp"
#include "tests/support/CameraPictures.hpp"
#include "tests/support/DocumentFixtures.hpp"
#include "tests/support/FakeModelServer.hpp"
#include "tests/support/StrictPermissions.hpp"

namespace zeltara::test {
namespace {

using zelt::test::FakeModelServer;

// A model service that holds every request until it is released or the run is stopped.
struct StalledService {
    FakeModelServer server;
    StalledService() {
        server.respondWith([](const FakeModelServer::Request&) { return FakeModelServer::Reply::stalled(); });
    }
    void configure(Harness& harness) {
        harness.settings.openaiAPIKey = server.apiKey();
        harness.env.pipeline.client.baseURL = server.baseURL();
        harness.env.pipeline.client.waiter = [](std::chrono::seconds, std::stop_token) {};
    }
};

QPushButton* buttonNamed(QWidget& root, const char* name) {
    auto* button = root.findChild<QPushButton*>(QString::fromLatin1(name));
    EXPECT_NE(button, nullptr) << name;
    return button;
}

// The queue and the two buttons that start and stop a run.
struct InboxParts {
    InboxQueueTable& queue;
    QPushButton* process;
    QPushButton* stop;
};

InboxParts partsOf(InboxScreen& view) {
    return {*view.findChild<InboxQueueTable*>(), buttonNamed(view, "processPending"), buttonNamed(view, "stopProcessing")};
}

std::size_t logCount(const AppModel& model, const std::string& text) {
    const std::vector<std::string> lines = model.log();
    return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find(text) != std::string::npos;
    }));
}

// The enabled state of the row buttons titled `title`, one per row that has one.
std::vector<bool> rowButtons(QWidget& root, const QString& title) {
    std::vector<bool> enabled;
    for (QPushButton* button : root.findChildren<QPushButton*>(QStringLiteral("row-") + title)) {
        enabled.push_back(button->isEnabled());
    }
    return enabled;
}

// Two PDFs that do not open have no count of their pages: they are not said to have one each.
TEST(InboxScreen, PagesThatCouldNotBeCountedAreNotCounted) {
    Harness harness;
    harness.put("broken one.pdf", "%PDF-1.4 cut off");
    harness.put("broken two.pdf", "not a PDF at all");
    harness.put("note.txt", "a note");
    AppModel& model = harness.startAndSettle();
    InboxScreen view(model);
    const auto [queue, process, stop] = partsOf(view);
    ASSERT_TRUE(process);
    EXPECT_EQ(process->text().toStdString(), "Process 3 pending (at least 1 page)");
}

TEST(InboxScreen, CountsThePendingFilesAndStopsARunInFlight) {
    StalledService service;
    Harness harness;
    service.configure(harness);
    harness.put("2024-01 a.txt", "alpha");
    harness.put("2024-02 b.txt", "beta");
    harness.put("talk.pptx", "slides");
    AppModel& model = harness.startAndSettle();
    InboxScreen view(model);
    const auto [queue, process, stop] = partsOf(view);
    ASSERT_TRUE(process && stop);
    EXPECT_EQ(process->text().toStdString(), "Process 2 pending (2 pages)");
    EXPECT_TRUE(process->isEnabled());
    EXPECT_EQ(process->toolTip().toStdString(), "Read every new file with the language model");
    EXPECT_TRUE(stop->isHidden());
    ASSERT_EQ(queue.rowCount(), 3);
    EXPECT_EQ(queue.item(2, 0)->text().toStdString(), "talk.pptx");
    EXPECT_EQ(rowButtons(view, "Process"), (std::vector<bool>{true, true}));

    process->click();
    ASSERT_TRUE(waitUntil([&] { return model.isProcessing(); }));
    ASSERT_TRUE(service.server.waitForRequests(1));
    ASSERT_TRUE(waitUntil([&] { return rowButtons(view, "Process") == std::vector<bool>{false, false}; }));
    EXPECT_FALSE(stop->isHidden());
    EXPECT_TRUE(process->isHidden());

    stop->click();
    ASSERT_TRUE(waitUntil([&] { return !model.isProcessing() && !model.isReloading(); }));
    EXPECT_TRUE(logHas(model, "Cancelled."));
    EXPECT_TRUE(logHas(model, "Finished 0/2 documents."));
    // A stopped run is no failure: both files still wait, and nothing was sent after Stop.
    EXPECT_EQ(model.processableCount(), 2);
    EXPECT_FALSE(logHas(model, "FAILED"));
    EXPECT_EQ(service.server.requestCount(), 1U);
    EXPECT_FALSE(process->isHidden());
    EXPECT_EQ(process->text().toStdString(), "Process 2 pending (2 pages)");

    // "Ignore" goes to the library; the reload takes the row out of the queue.
    auto ignore = view.findChildren<QPushButton*>(QStringLiteral("row-Ignore"));
    ASSERT_EQ(ignore.size(), 1);
    ignore.front()->click();
    ASSERT_TRUE(waitUntil([&] { return queue.rowCount() == 2 && !model.isReloading(); }));
    EXPECT_FALSE(model.alertMessage());
}

// A document that failed once is processed again; the service is busy, and the user stops the
// run during the pause before the next attempt. The earlier failure's text does not come back:
// the document waits again, as it would had it never been tried.
TEST(InboxScreen, AStopDuringAPauseBringsBackNoEarlierFailure) {
    FakeModelServer server;
    std::atomic<bool> busy{false};
    server.respondWith([&](const FakeModelServer::Request&) {
        return busy ? FakeModelServer::Reply::error(503, "busy")
                    : FakeModelServer::Reply::error(400, R"({"error": {"message": "Invalid image."}})");
    });
    Harness harness;
    harness.settings.openaiAPIKey = server.apiKey();
    harness.env.pipeline.client.baseURL = server.baseURL();
    // The pause before another attempt lasts until Stop.
    harness.env.pipeline.client.waiter = [](std::chrono::seconds, std::stop_token stop) {
        std::mutex lock;
        std::condition_variable_any stopped;
        std::unique_lock held(lock);
        stopped.wait(held, stop, [] { return false; });
    };
    harness.put("2024-01 a.txt", "alpha");
    AppModel& model = harness.startAndSettle();
    InboxScreen view(model);
    const auto [queue, process, stop] = partsOf(view);
    ASSERT_TRUE(process && stop);
    const auto detail = [&] { return queue.rowCount() == 1 ? queue.item(0, 3)->text().toStdString() : std::string(); };

    process->click();
    ASSERT_TRUE(waitUntil([&] { return logHas(model, "Finished 0/1 documents.") && !model.isReloading(); }));
    ASSERT_EQ(detail(), "OpenAI HTTP 400: Invalid image.");
    ASSERT_EQ(model.documents().front().status, zelt::IndexStatus::failed);

    busy = true;
    process->click();
    ASSERT_TRUE(waitUntil([&] { return logHas(model, "The model service is busy (HTTP 503)"); }));
    stop->click();
    ASSERT_TRUE(waitUntil([&] { return logCount(model, "Finished 0/1 documents.") == 2 && !model.isReloading(); }));
    EXPECT_EQ(model.documents().front().status, zelt::IndexStatus::new_);
    EXPECT_EQ(detail().find("Invalid image"), std::string::npos) << detail();
    EXPECT_EQ(process->text().toStdString(), "Process 1 pending (1 page)");
}

// A run whose every request meets a broken connection, or no answer: after the last attempt the
// document's failure line and its detail in the queue tell it as the attempts were told, never
// in the HTTP library's words. An https address that answers in plain HTTP fails at once, told
// in our words too; OpenSSL's own are only in the log file, on a line that names the address,
// never in the activity log on screen.
TEST(InboxScreen, AFailureAfterTheLastAttemptIsToldInOurWords) {
    struct Case {
        const char* name;
        FakeModelServer::Reply reply;
        std::string detail;
        bool overTLS = false;  // the server's address with "https"
        std::size_t attempts = 6;
    };
    const std::vector<Case> cases = {
        {"no answer at all", FakeModelServer::Reply::closed(),
         "The connection to the model service was lost; gave up after 6 attempts"},
        {"nothing for the idle limit", FakeModelServer::Reply::stalled(),
         "The model service did not answer in time; gave up after 6 attempts"},
        {"plain HTTP at an https address", FakeModelServer::Reply::closed(),
         "A secure connection to the model service could not be made: the server did not answer in TLS", true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeModelServer server;
        server.respondWith([&c](const FakeModelServer::Request&) { return c.reply; });
        const std::string address = c.overTLS ? "https" + server.baseURL().substr(4) : server.baseURL();
        Harness harness;
        harness.settings.openaiAPIKey = server.apiKey();
        harness.env.pipeline.client.baseURL = address;
        std::atomic<std::size_t> waits = 0;
        harness.env.pipeline.client.waiter = [&waits](std::chrono::seconds, std::stop_token) { ++waits; };
        // A TLS handshake that loads the system's certificates under the sanitizers may take
        // longer than the short idle limit the stalled answer needs.
        if (!c.overTLS) harness.env.pipeline.client.timeouts.idle = std::chrono::milliseconds(300);
        harness.put("2024-01 a.txt", "alpha");
        AppModel& model = harness.startAndSettle();
        InboxScreen view(model);
        const auto [queue, process, stop] = partsOf(view);
        ASSERT_TRUE(process && stop);

        process->click();
        ASSERT_TRUE(waitUntil([&] { return logHas(model, "Finished 0/1 documents.") && !model.isReloading(); }));
        server.releaseStalled();
        EXPECT_EQ(waits + 1, c.attempts);
        if (!c.overTLS) {
            EXPECT_EQ(server.requestCount(), c.attempts);
        }
        EXPECT_EQ(logCount(model, "2024-01 a.txt: FAILED \u2014 " + c.detail), 1U);
        ASSERT_EQ(queue.rowCount(), 1);
        EXPECT_EQ(queue.item(0, 3)->text().toStdString(), c.detail);
        for (const char* library : {"Empty reply", "Operation timed out", "Nothing arrived", "transfer closed"}) {
            EXPECT_EQ(logCount(model, library), 0U) << library;
        }
        if (c.overTLS) {
            // The library's line comes through the core's log, which posts it on.
            EXPECT_TRUE(logFileHas(model, "Model service (" + address + "): OpenSSL"));
            EXPECT_TRUE(logFileHas(model, "wrong version number"));
            const QString shown = view.findChild<ActivityLogView*>()->toPlainText();
            EXPECT_TRUE(shown.contains(QString::fromStdString("FAILED \u2014 " + c.detail))) << shown.toStdString();
            for (const char* library : {"OpenSSL", "wrong version number", "SSL routines"}) {
                EXPECT_FALSE(shown.contains(QLatin1String(library))) << library;
            }
            // Below the log the screen says where the file is.
            auto* note = view.findChild<QLabel*>(QStringLiteral("logFileNote"));
            ASSERT_NE(note, nullptr);
            EXPECT_TRUE(note->text().contains(QString::fromStdString(model.logFile().string())));
        }
    }
}

// A folder Zelt cannot list (another user's, or one without permissions) keeps the files it
// held in the library, but none can be read: they are neither counted nor offered to a run, the
// Inbox says why, and once the folder can be listed and scanned again they wait as before.
TEST(InboxScreen, FilesOfAFolderThatCannotBeListedAreNotOfferedAndTheInboxSaysWhy) {
    StalledService service;
    Harness harness;
    service.configure(harness);
    harness.put("a.txt", "alpha");
    harness.put("Private/letter.txt", "a letter");
    harness.put("Private/Scans/scan.txt", "a scan");
    AppModel& model = harness.startAndSettle();
    InboxScreen view(model);
    const auto [queue, process, stop] = partsOf(view);
    ASSERT_TRUE(process && stop);
    auto* scan = buttonNamed(view, "scanFolder");
    auto* banner = view.findChild<QFrame*>(QStringLiteral("unlistedFolders"));
    ASSERT_TRUE(scan && banner);
    EXPECT_EQ(process->text().toStdString(), "Process 3 pending (3 pages)");
    EXPECT_FALSE(banner->isVisibleTo(&view));

    {
        // The scan reads on the pool: its threads are started anew from this one, which reads
        // only what the modes allow.
        QThreadPool::globalInstance()->waitForDone();
        const zelt::test::StrictPermissions strict;
        if (!zelt::test::modesKeepOut(harness.dir.path())) GTEST_SKIP() << "this test's user reads whatever the modes";
        const zelt::test::ModeForScope closed(harness.root / "Private", std::filesystem::perms::none);
        scan->click();
        ASSERT_TRUE(waitUntil([&] { return !model.isScanning() && !model.isReloading() && !model.unlistedFolders().empty(); }));
        EXPECT_EQ(process->text().toStdString(), "Process 1 pending (1 page)");
        EXPECT_EQ(model.pendingCount(), 1);
        ASSERT_TRUE(waitUntil([&] { return queue.rowCount() == 1; })) << queue.rowCount();
        EXPECT_EQ(queue.item(0, 0)->text().toStdString(), "a.txt");
        EXPECT_TRUE(banner->isVisibleTo(&view));
        QString said;
        for (QLabel* label : banner->findChildren<QLabel*>()) said += label->text();
        EXPECT_EQ(said.toStdString(),
                  "Zelt cannot list the folder \u201CPrivate\u201D (permission denied), so the 2 waiting files in it "
                  "cannot be read and are left out here. Once the folder can be listed, press Scan (Ctrl+R).");

        // A run takes what can be read, and only that.
        process->click();
        ASSERT_TRUE(waitUntil([&] { return model.isProcessing(); }));
        ASSERT_TRUE(service.server.waitForRequests(1));
        EXPECT_EQ(model.activity().value_or(""), "[1/1] a.txt");
        stop->click();
        ASSERT_TRUE(waitUntil([&] { return !model.isProcessing() && !model.isReloading(); }));
        EXPECT_FALSE(logHas(model, "FAILED"));
        QThreadPool::globalInstance()->waitForDone();
    }

    scan->click();
    ASSERT_TRUE(waitUntil([&] { return !model.isScanning() && !model.isReloading() && model.unlistedFolders().empty(); }));
    EXPECT_EQ(process->text().toStdString(), "Process 3 pending (3 pages)");
    EXPECT_TRUE(waitUntil([&] { return queue.rowCount() == 3; })) << queue.rowCount();
    EXPECT_FALSE(banner->isVisibleTo(&view));
}

// A file that cannot be read fails its run in words, in the queue and in the log: never the file
// system's own text ("filesystem error: cannot open: Permission denied [path]").
TEST(InboxScreen, AFileThatCannotBeReadFailsInOurWords) {
    StalledService service;
    Harness harness;
    service.configure(harness);
    harness.put("letter.txt", "a letter");
    AppModel& model = harness.startAndSettle();
    InboxScreen view(model);
    const auto [queue, process, stop] = partsOf(view);
    ASSERT_TRUE(process);
    {
        QThreadPool::globalInstance()->waitForDone();
        const zelt::test::StrictPermissions strict;
        if (!zelt::test::modesKeepOut(harness.dir.path())) GTEST_SKIP() << "this test's user reads whatever the modes";
        const zelt::test::ModeForScope closed(harness.root / "letter.txt", std::filesystem::perms::none);
        auto rowProcess = view.findChildren<QPushButton*>(QStringLiteral("row-Process"));
        ASSERT_EQ(rowProcess.size(), 1);
        rowProcess.front()->click();
        ASSERT_TRUE(waitUntil([&] { return logHas(model, "Finished 0/1 documents.") && !model.isReloading(); }));
        QThreadPool::globalInstance()->waitForDone();
    }
    const std::string detail = "Cannot read letter.txt: permission denied";
    EXPECT_EQ(logCount(model, "letter.txt: FAILED \u2014 " + detail), 1U) << testing::PrintToString(model.log());
    EXPECT_EQ(logCount(model, "filesystem error"), 0U);
    ASSERT_EQ(queue.rowCount(), 1);
    EXPECT_EQ(queue.item(0, 3)->text().toStdString(), detail);
    EXPECT_EQ(service.server.requestCount(), 0U);
}

// A scan one page of which cannot be decoded fails its run in our words, naming the page, in the
// queue and in the log, at every Process: nothing is sent to the model service, the document is
// never "processed" and keeps waiting. libvips's own words are in the log file, not on screen.
TEST(InboxScreen, AScanWithAPageThatCannotBeDecodedFailsNamingThePageAndNothingIsSent) {
    StalledService service;
    Harness harness;
    service.configure(harness);
    // The second page claims 1000 × 1000 pixels and holds those of 8 × 8.
    harness.put("scan.tif",
                zelt::test::tiffBytes({{.colour = {200, 0, 0}}, {.colour = {0, 200, 0}, .claimedSide = 1000}}));
    AppModel& model = harness.startAndSettle();
    InboxScreen view(model);
    const auto [queue, process, stop] = partsOf(view);
    ASSERT_TRUE(process);
    const std::string detail = "The picture in scan.tif is damaged: page 2 is cut short or corrupt";
    for (std::size_t run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        process->click();
        ASSERT_TRUE(waitUntil([&] {
            return logCount(model, "Finished 0/1 documents.") == run && !model.isProcessing() && !model.isReloading();
        }));
        EXPECT_EQ(logCount(model, "scan.tif: FAILED \u2014 " + detail), run) << testing::PrintToString(model.log());
        ASSERT_EQ(queue.rowCount(), 1);
        EXPECT_EQ(queue.item(0, 3)->text().toStdString(), detail);
        ASSERT_EQ(model.documents().size(), 1U);
        EXPECT_EQ(model.documents().front().status, zelt::IndexStatus::failed);
        EXPECT_EQ(model.processableCount(), 1);
    }
    EXPECT_EQ(service.server.requestCount(), 0U);
    EXPECT_EQ(logCount(model, "extracting"), 0U);
    EXPECT_EQ(logCount(model, "done ("), 0U);
    EXPECT_TRUE(logFileHas(model, "Preparing page 2 of scan.tif: "));
    EXPECT_EQ(logCount(model, "Preparing page"), 0U);
}

// A photo whose scan data is damaged in its middle, which libjpeg decodes with a warning and grey
// below the damage, fails at Process Now naming it: nothing is sent and it is never "processed".
TEST(InboxScreen, APhotoDamagedInItsMiddleFailsNamingItAndNothingIsSent) {
    StalledService service;
    Harness harness;
    service.configure(harness);
    std::string photo = zelt::test::photoJPEG(480, 360, false);
    photo.replace(photo.size() / 2, 4096, std::string(4096, '\0'));
    harness.put("recept.jpg", photo);
    AppModel& model = harness.startAndSettle();
    InboxScreen view(model);
    const auto [queue, process, stop] = partsOf(view);
    ASSERT_TRUE(process);
    process->click();
    ASSERT_TRUE(waitUntil([&] {
        return logCount(model, "Finished 0/1 documents.") == 1 && !model.isProcessing() && !model.isReloading();
    }));
    const std::string detail = "The picture in recept.jpg is damaged: its data is cut short or corrupt";
    EXPECT_EQ(logCount(model, "recept.jpg: FAILED \u2014 " + detail), 1U) << testing::PrintToString(model.log());
    ASSERT_EQ(queue.rowCount(), 1);
    EXPECT_EQ(queue.item(0, 3)->text().toStdString(), detail);
    ASSERT_EQ(model.documents().size(), 1U);
    EXPECT_EQ(model.documents().front().status, zelt::IndexStatus::failed);
    EXPECT_EQ(service.server.requestCount(), 0U);
    EXPECT_TRUE(logFileHas(model, "Preparing page 1 of recept.jpg: Corrupt JPEG data"));
}

TEST(InboxScreen, WithOnlyLockedFilesTheButtonExplainsWhyNothingRuns) {
    Harness harness;
    harness.put("a.txt", "alpha");
    AppModel& model = harness.startAndSettle();
    InboxScreen view(model);
    // Without a key the control row asks for one instead of naming the model.
    EXPECT_FALSE(buttonNamed(view, "processPending") == nullptr);
    EXPECT_TRUE(view.findChild<QWidget*>(QStringLiteral("modelName"))->isHidden());
    EXPECT_FALSE(view.findChild<QWidget*>(QStringLiteral("missingKey"))->isHidden());

    DocRow locked = model.documents().front();
    locked.status = zelt::IndexStatus::locked;
    locked.statusDetail = "a.txt is password-protected";
    DocRow unknown = locked;
    unknown.id = "other";
    unknown.pageCount = std::nullopt;
    unknown.status = zelt::IndexStatus::processing;
    model.documents = std::vector<DocRow>{locked};
    QPushButton* process = buttonNamed(view, "processPending");
    EXPECT_EQ(process->text().toStdString(), "Nothing to process");
    EXPECT_FALSE(process->isEnabled());
    EXPECT_EQ(process->toolTip().toStdString(),
              "The files below are password-protected: open one and enter its password first");
    ASSERT_TRUE(waitUntil([&] { return rowButtons(view, "Unlock…").size() == 1; }));
    EXPECT_EQ(rowButtons(view, "Ignore").size(), 1U);

    // A document still "processing" without a page count is processable; it is not said to
    // have a page.
    model.documents = std::vector<DocRow>{locked, unknown};
    EXPECT_EQ(process->text().toStdString(), "Process 1 pending");
    EXPECT_EQ(process->toolTip().toStdString(), "Read every new file with the language model");
}

TEST(InboxScreen, ARunThatTheServiceStoppedSaysWhyAboveTheQueue) {
    Harness harness;
    AppModel& model = harness.startAndSettle();
    InboxScreen view(model);
    auto* banner = view.findChild<QWidget*>(QStringLiteral("serviceRefusal"));
    ASSERT_NE(banner, nullptr);
    EXPECT_TRUE(banner->isHidden());
    const std::string why = "The model service refused your OpenAI API key (HTTP 401). Processing stopped; the key is "
                            "set in Settings \u2192 OpenAI.";
    model.serviceRefusal = why;
    EXPECT_FALSE(banner->isHidden());
    bool said = false;
    for (QLabel* label : banner->findChildren<QLabel*>()) said = said || label->text().toStdString() == why;
    EXPECT_TRUE(said);
    model.serviceRefusal = std::nullopt;
    EXPECT_TRUE(banner->isHidden());
}

}  // namespace
}  // namespace zeltara::test

namespace zeltara::test {
namespace {

TEST(ActivityLogView, FollowsTheNewestLineOnlyWhenTheLogGrows) {
    Harness harness;
    AppModel& model = harness.start();
    for (int i = 0; i < 200; ++i) model.append("line");
    ActivityLogView log(model);
    log.resize(400, 150);
    log.show();
    QScrollBar& bar = *log.verticalScrollBar();
    EXPECT_EQ(bar.value(), 0);  // not on first showing

    model.append("newest");
    EXPECT_GT(bar.maximum(), 0);
    EXPECT_EQ(bar.value(), bar.maximum());
    bar.setValue(10);
    model.log.update([](std::vector<std::string>& lines) { lines.back() = "changed in place"; });
    EXPECT_EQ(bar.value(), 10);
}

TEST(InboxScreen, OffersOnlyWhatTheWindowCanOpen) {
    Harness harness;
    harness.needsSetup = true;
    AppModel& model = harness.start();
    InboxScreen view(model);
    QPushButton* mail = nullptr;
    for (QPushButton* button : view.findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("Import from Mail…")) mail = button;
    }
    ASSERT_NE(mail, nullptr);
    const auto keyText = [&] {
        QStringList texts;
        for (QLabel* label : view.findChild<QWidget*>(QStringLiteral("missingKey"))->findChildren<QLabel*>()) {
            if (!label->text().isEmpty()) texts << label->text();
        }
        return texts.join(QLatin1Char('|'));
    };
    // Neither the mail import nor the settings window exists.
    EXPECT_FALSE(mail->isEnabled());
    EXPECT_FALSE(keyText().contains(QStringLiteral("Settings")));
    EXPECT_TRUE(keyText().contains(QStringLiteral("OPENAI_API_KEY")));

    model.availableSheets = std::set<std::string>{"mailImport", "settings"};
    EXPECT_TRUE(mail->isEnabled());
    EXPECT_EQ(keyText(), QStringLiteral("Add an OpenAI API key in Settings (Ctrl+,)"));
}

}  // namespace
}  // namespace zeltara::test
