/*
 * Checks which screen the model shows at start-up and how navigation keeps its state, without
 * opening a library. The tests seed launch arguments and stored settings, start a model through
 * UnopenedLaunch, then change its fields or call its methods and read back both the fields and the
 * settings. Arguments and stored values are kept apart, because a run launched with a request must
 * not overwrite the screen remembered for ordinary runs. Document lists are assigned by hand, so
 * queries and counts work on known rows.
 */
#include <gtest/gtest.h>

#include "tests/model/ModelHarness.hpp"

namespace zeltara::test {
namespace {

// A model without a library: only the start-up requests and navigation act.
struct UnopenedLaunch {
    Harness harness;
    AppModel* model = nullptr;
    // Stored settings and needsSetup are written before start(), which acts on them; set later,
    // they would miss the start-up requests.
    UnopenedLaunch(Arguments arguments, const Arguments& stored) : harness(std::move(arguments)) {
        for (const auto& [key, value] : stored) harness.stored.set(key, value);
        harness.needsSetup = true;
        model = &harness.start();
    }
};

TEST(AppModelLaunch, StartupRequestsInTheirOrder) {
    // One start-up per row: selection is the screen shown, and launched says whether a launch
    // argument counted as a request. A stored doc or ask picks the screen too but leaves launched
    // false.
    struct Case {
        const char* name;
        Arguments arguments;
        Arguments stored;
        SidebarItem selection;
        bool launched;
    };
    // Some rows pair competing requests to fix their rank: metric beats section, and chat beats
    // metric. An unknown section still counts as a launch yet falls back to the remembered screen,
    // and an empty question is passed over.
    const std::vector<Case> cases{
        {"nothing", {}, {}, SidebarItem::dashboard, false},
        {"remembered", {}, {{"lastSection", "labs"}}, SidebarItem::labs, false},
        {"health is activity", {{"section", "health"}}, {}, SidebarItem::activity, true},
        {"unknown section falls back", {{"section", "nowhere"}}, {{"lastSection", "timeline"}}, SidebarItem::timeline,
         true},
        {"metric wins over section", {{"metric", "Weight"}, {"section", "documents"}}, {}, SidebarItem::labs, true},
        {"mail import is no request", {{"mailImport", "1"}}, {}, SidebarItem::dashboard, false},
        {"stored doc acts", {}, {{"doc", "d1"}}, SidebarItem::documents, false},
        {"study", {{"study", "CT/2021"}, {"imagingMode", "mpr"}}, {}, SidebarItem::imaging, true},
        {"chat before ask", {{"chat", "1"}, {"metric", "Weight"}}, {}, SidebarItem::ask, true},
        {"stored question", {}, {{"ask", "How is my LDL?"}}, SidebarItem::ask, false},
        {"empty question", {}, {{"ask", ""}, {"lastSection", "search"}}, SidebarItem::search, false},
        {"snapshot is a request", {{"snapshot", "/tmp/x.png"}}, {{"lastSection", "labs"}}, SidebarItem::labs, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UnopenedLaunch run(c.arguments, c.stored);
        EXPECT_EQ(run.model->selection(), c.selection);
        EXPECT_EQ(run.model->launchedWithSection(), c.launched);
        // Only the final screen may be mounted; going to the remembered screen first and then
        // moving on would leave two.
        EXPECT_EQ(run.model->mounted(), std::set<SidebarItem>{c.selection});
    }
}

TEST(AppModelLaunch, RequestsSetTheirFieldsAndALaunchedRunRemembersNothing) {
    // Given all at once, each request must still fill its own field, so handling one may not cut
    // the others short.
    UnopenedLaunch run({{"metric", "Weight"},
                  {"compare", "Glucose"},
                  {"study", "CT"},
                  {"imagingMode", "mpr"},
                  {"summary", "1"},
                  {"mailImport", "1"},
                  {"dataQuality", "1"},
                  {"palette", "1"}},
                 {});
    AppModel& model = *run.model;
    EXPECT_EQ(model.selectedMetric(), "Weight");
    EXPECT_EQ(model.compareMetric(), "Glucose");
    EXPECT_EQ(model.imagingStudyID(), "CT");
    EXPECT_EQ(model.imagingMode(), "mpr");
    EXPECT_TRUE(model.showVisitSummary());
    EXPECT_TRUE(model.showMailImport());
    EXPECT_TRUE(model.showDataQuality());
    EXPECT_TRUE(model.showPalette());
    model.selection = SidebarItem::search;
    EXPECT_FALSE(run.harness.stored.string("lastSection"));
}

TEST(AppModelLaunch, AnOrdinaryRunRemembersTheScreen) {
    // An argument alone does not make a launched run: mailImport is not counted as a request, so
    // the screen is still remembered.
    UnopenedLaunch run({{"mailImport", "1"}}, {});
    run.model->selection = SidebarItem::clinical;
    EXPECT_EQ(run.harness.stored.string("lastSection"), "clinical");
    EXPECT_TRUE(run.model->mounted().count(SidebarItem::clinical));
}

TEST(AppModelNavigation, StepRangeTable) {
    // key names the setting that is seeded with stored and read back after the step; written is
    // the value expected, or null when the step must leave the setting alone.
    struct Case {
        std::optional<SidebarItem> screen;
        std::optional<std::string> stored;
        int delta;
        std::string key;
        std::optional<std::string> written;
    };
    // Steps stop at the ends. Labs with nothing stored starts from All, so +1 stays at All and -1
    // gives 10Y. Custom steps as if it were 1M: +1 gives 3M and -1 gives 1M. Activity and clinical
    // keep their range under range.health and range.meds, while ask and documents write nothing.
    const std::vector<Case> cases{
        {SidebarItem::labs, std::nullopt, -1, "range.labs", "10Y"},
        {SidebarItem::labs, std::nullopt, +1, "range.labs", "All"},
        {SidebarItem::labs, "Custom", +1, "range.labs", "3M"},
        {SidebarItem::labs, "Custom", -1, "range.labs", "1M"},
        {SidebarItem::dashboard, std::nullopt, +1, "range.dashboard", "10Y"},
        {std::nullopt, "1M", -1, "range.dashboard", "1M"},
        {SidebarItem::activity, "nonsense", -1, "range.health", "3M"},
        {SidebarItem::clinical, "3Y", +2, "range.meds", "10Y"},
        {SidebarItem::ask, std::nullopt, +1, "range.dashboard", std::nullopt},
        {SidebarItem::documents, std::nullopt, +1, "range.labs", std::nullopt},
    };
    for (const Case& c : cases) {
        UnopenedLaunch run({}, c.stored ? Arguments{{c.key, *c.stored}} : Arguments{});
        run.model->selection = c.screen;
        run.model->stepRange(c.delta);
        SCOPED_TRACE(c.key + " " + std::to_string(c.delta));
        EXPECT_EQ(run.harness.stored.string(c.key), c.written ? c.written : c.stored);
    }
}

// Each row gets a name ending in .pdf and no page count; the document kind and the page count
// tests below rely on that.
DocRow row(std::string id, zelt::IndexStatus status, std::optional<std::string> tags = std::nullopt) {
    DocRow doc;
    doc.id = std::move(id);
    doc.filename = doc.id + ".pdf";
    doc.status = status;
    doc.tags = std::move(tags);
    return doc;
}

TEST(AppModelNavigation, OpeningADocumentWidensTheScopeKindAndThread) {
    UnopenedLaunch run({}, {{"documents.kind", "documents"}});
    AppModel& model = *run.model;
    model.documents =
        std::vector<DocRow>{row("ign", zelt::IndexStatus::ignored), row("act", zelt::IndexStatus::processed),
                            row("mail", zelt::IndexStatus::processed), row("att", zelt::IndexStatus::processed)};
    zelt::MailImport::Envelope envelope;
    // Only the subject is filled in, and the thread compared below comes from it.
    envelope.subject = "Re: Results";
    model.emails = std::map<std::string, zelt::MailImport::Envelope>{{"mail", envelope}};
    model.attachmentOf = std::map<std::string, std::string>{{"att", "mail"}};

    // An ignored document lies outside the scope in force, so open has to widen it, or the
    // selected row would not be in the list.
    model.open("ign", 3);
    EXPECT_EQ(model.documentScope(), "all");
    EXPECT_EQ(model.requestedPage(), 3);
    EXPECT_EQ(model.selection(), SidebarItem::documents);
    EXPECT_EQ(model.selectedDocIDs(), std::set<std::string>{"ign"});
    EXPECT_EQ(run.harness.stored.string("documents.kind"), "documents");  // a PDF under "documents" stays

    model.documentScope = std::string("ignored");
    // Opening without a page must also clear the 3 left by the first call.
    model.open("act");
    EXPECT_EQ(model.documentScope(), "all");
    EXPECT_FALSE(model.requestedPage());

    // This id has an envelope in emails, so it counts as a message in spite of its .pdf name, and
    // the stored kind would hide it.
    model.open("mail");  // a message under "documents"
    EXPECT_EQ(run.harness.stored.string("documents.kind"), "all");

    model.documentThread = envelope.thread();
    // attachmentOf leads from "att" to "mail", whose thread is the one shown, so the filter stays;
    // "act" belongs to no message and clears it.
    model.open("att");  // an attachment of a message in the thread
    EXPECT_EQ(model.documentThread(), envelope.thread());
    model.open("act");
    EXPECT_FALSE(model.documentThread());

    // An unknown id changes nothing but the selection.
    model.documentScope = std::string("ignored");
    model.documentThread = std::string("x");
    model.open("unknown");
    EXPECT_EQ(model.documentScope(), "ignored");
    EXPECT_EQ(model.documentThread(), "x");
    EXPECT_EQ(model.selectedDocIDs(), std::set<std::string>{"unknown"});
}

TEST(AppModelNavigation, FavouritesAreStoredAndFallBackToTheDefaults) {
    UnopenedLaunch run({}, {});
    AppModel& model = *run.model;
    ASSERT_EQ(model.trendNames().size(), 8U);
    EXPECT_EQ(model.trendNames().front(), "HbA1c");
    // The first call takes the name off the front and the second adds it at the end, so there are
    // still eight names but LDL cholesterol now leads.
    model.toggleFavorite("HbA1c");
    model.toggleFavorite("HbA1c");
    EXPECT_EQ(model.trendNames().back(), "HbA1c");
    EXPECT_EQ(run.harness.stored.string("dashboard.trends")->rfind("LDL cholesterol|", 0), 0U);
    // An empty choice is stored as an empty string, which the next launch takes for no choice and
    // answers with the eight defaults.
    model.setTrendNames({});
    EXPECT_EQ(run.harness.stored.string("dashboard.trends"), "");

    UnopenedLaunch next({}, {{"dashboard.trends", ""}});
    EXPECT_EQ(next.model->trendNames().size(), 8U);
    // The bar separates names, and the empty part between two bars is dropped.
    UnopenedLaunch chosen({}, {{"dashboard.trends", "Weight||Pulse"}});
    EXPECT_EQ(chosen.model->trendNames(), (std::vector<std::string>{"Weight", "Pulse"}));
}

TEST(AppModelDocuments, QueriesOverTheLoadedList) {
    UnopenedLaunch run({}, {});
    AppModel& model = *run.model;
    model.documents = std::vector<DocRow>{row("1", zelt::IndexStatus::processed, "lab,cardio"),
                                          row("2", zelt::IndexStatus::ignored, "lab"),
                                          row("3", zelt::IndexStatus::duplicate, "cardio,lab"),
                                          row("4", zelt::IndexStatus::new_, "B,a, lab"),
                                          row("5", zelt::IndexStatus::locked),
                                          row("6", zelt::IndexStatus::failed)};
    // Tags are ordered by use and then by byte value: lab 3, cardio 2, then one each with the
    // space before B before a. Parts are not trimmed, so " lab" is a tag of its own, and ignored
    // and duplicate rows count as well.
    EXPECT_EQ(model.allTags(), (std::vector<std::string>{"lab", "cardio", " lab", "B", "a"}));
    // Ignored and duplicate rows are left out, so 1, 4, 5 and 6 remain.
    EXPECT_EQ(model.activeDocuments().size(), 4U);
    EXPECT_FALSE(model.document(std::nullopt));
    EXPECT_EQ(model.document(std::string("5"))->status, zelt::IndexStatus::locked);

    zelt::MailImport::Envelope first;
    first.subject = "Re: Results";
    zelt::MailImport::Envelope second;
    second.subject = "results";
    // The reply prefix and the letter case do not matter to a thread, so both messages fall into
    // one of size 2.
    model.emails = std::map<std::string, zelt::MailImport::Envelope>{{"m1", first}, {"m2", second}};
    EXPECT_EQ(model.threadSizes().size(), 1U);
    EXPECT_EQ(model.threadSizes().begin()->second, 2);

    // Without this flag, a callback that never ran would skip the check inside it unnoticed.
    bool answered = false;
    model.duplicateCandidates([&](std::vector<std::vector<std::string>> groups) {
        answered = true;
        EXPECT_TRUE(groups.empty());
    });
    EXPECT_TRUE(answered);  // no library: at once
}

TEST(AppModelRuns, CountsOfWaitingWork) {
    UnopenedLaunch run({}, {});
    AppModel& model = *run.model;
    DocRow paged = row("1", zelt::IndexStatus::new_);
    paged.pageCount = 4;
    model.documents = std::vector<DocRow>{paged,
                                          row("2", zelt::IndexStatus::failed),
                                          row("3", zelt::IndexStatus::processing),
                                          row("4", zelt::IndexStatus::locked),
                                          row("5", zelt::IndexStatus::processed),
                                          row("6", zelt::IndexStatus::unsupported)};
    model.pendingHealthExports = std::vector<std::filesystem::path>{"/m/export.zip"};
    // The new, failed, processing and locked rows make 4 and the health export is the fifth;
    // processed and unsupported rows are not waiting.
    EXPECT_EQ(model.pendingCount(), 5);
    EXPECT_EQ(model.processableCount(), 3);
    EXPECT_EQ(model.lockedCount(), 1);
    // Only counted pages: the failed and the processing one have no count.
    EXPECT_EQ(model.pendingPages(), 4);
    // The locked row has no page count either but is left out here, so the answer is 2 and not 3.
    EXPECT_EQ(model.pendingUncounted(), 2);
}

}  // namespace
}  // namespace zeltara::test
