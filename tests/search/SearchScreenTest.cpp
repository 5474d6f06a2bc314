/*
 * Drives a SearchScreen against a real model and database, with the search table filled by hand so
 * that each query's hits are known beforehand. SearchLibrary starts the harness, replaces the
 * indexed rows with its own and reloads the model; a test then builds a screen on that model,
 * changes the query, settles, and reads groups, summary, empty state or the model's selection.
 * Searches answer later through the event loop, so a check made before settling sees the state
 * while searching. The library is declared before the screen in the tests, so that the model
 * outlives the screen that refers to it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ZeltCore/library/Library.hpp"
#include "Zeltara/Model/NullConversation.hpp"
#include "Zeltara/Search/SearchEmptyState.hpp"
#include "Zeltara/Search/SearchScreen.hpp"
#include "Zeltara/Shared/DefaultsKeys.hpp"
#include "Zeltara/Views/SearchField.hpp"
#include "Zeltara/Views/SectionedList.hpp"
#include "Zeltara/Views/SegmentedControl.hpp"
#include "tests/model/ModelHarness.hpp"

namespace zeltara::test {
namespace {

using zelt::DocumentSearch::Hit;

// An assistant that takes questions and keeps them.
class AskingConversation final : public NullConversation {
public:
    bool acceptsQuestions() const override { return true; }
    // Keeps the question and answers nothing, so a test can compare the exact wording that the
    // screen sent.
    void send(const std::string& question) override { questions.push_back(question); }
    std::vector<std::string> questions;
};

// A library of three documents with the texts the search reads: a Slovak lab report (its
// pages in Slovak and English), an English letter, and a document about someone else.
struct SearchLibrary {
    // The constructor's body works on this harness, and the model it owns is the one that model()
    // hands out.
    Harness harness;
    // Filled from the model's documents after the first scan, since ids exist only then. The
    // lookups below use at(), so a file that was not indexed under its name throws instead of
    // giving an empty id.
    std::map<std::string, std::string> ids;  // by file name
    std::shared_ptr<AskingConversation> chat;

    explicit SearchLibrary(Arguments arguments = {}, bool assistant = false) : harness(std::move(arguments)) {
        harness.put("Labs/2024-05 krv.txt", "lab");
        harness.put("Letters/2023 knee.txt", "letter");
        harness.put("Mail/ema.txt", "daughter");
        // The conversation and the key go into the harness before the model is started. The test
        // keeps its own shared pointer in chat, to read the questions afterwards.
        if (assistant) {
            chat = std::make_shared<AskingConversation>();
            harness.env.conversation = chat;
            harness.settings.openaiAPIKey = "sk-test";
        }
        AppModel& model = harness.startAndSettle();
        for (const DocRow& row : model.documents()) ids[row.filename] = row.id;
        zelt::Database& db = model.library()->db();
        // Drops what the scan indexed from the three files, so that a query can only hit the rows
        // inserted below and the tests can count them exactly.
        db.execute("DELETE FROM search;");
        db.run("UPDATE documents SET language = 'sk', title = 'Krvný obraz' WHERE id = ?", {lab()});
        db.run("UPDATE documents SET language = 'en', title = 'Knee letter' WHERE id = ?", {letter()});
        db.run("UPDATE documents SET language = 'sk', title = 'Ema', about_other = 'Ema' WHERE id = ?", {other()});
        // Page 0 with the language "meta" holds a document's own texts, such as its title. Such a
        // row is a hit but no page: it is left out of the page counts and opens the document
        // without a page.
        index(lab(), 0, "meta", "Krvný obraz hemoglobín");
        index(lab(), 1, "sk", "Hemoglobín 145 g/l, krvný obraz v norme");
        // Spelled with "Hae" on purpose of the counts: a query such as "hemo" finds the lab
        // report's Slovak rows but not this one, so under the English filter only the letter is
        // left.
        index(lab(), 1, "en", "Haemoglobin 145 g/l, blood count normal");
        index(lab(), 2, "sk", "Ferritín hemoglobín kontrola");
        index(letter(), 3, "en", "The knee and the hemoglobin were discussed");
        index(other(), 1, "sk", "Hemoglobín dcéry");
        // The titles and languages were written straight to the database, behind the model's back.
        // The reload brings its document rows up to date before a screen is built on them.
        model.reload();
        waitUntil([&] { return !model.isReloading(); });
    }
    AppModel& model() { return *harness.model; }
    std::string lab() { return ids.at("2024-05 krv.txt"); }
    std::string letter() { return ids.at("2023 knee.txt"); }
    std::string other() { return ids.at("ema.txt"); }
    void index(const std::string& id, int page, const std::string& lang, const std::string& text) {
        model().library()->db().run("INSERT INTO search (doc_id, page, lang, text) VALUES (?, ?, ?, ?)",
                                    {id, std::int64_t(page), lang, text});
    }
};

// Replaces the whole text in one change, so one call means one new query. QTest::keyClicks, used
// in some tests instead, adds to the text key by key: "hemo" followed by "glob" gives "hemoglob".
void type(SearchScreen& screen, const std::string& text) {
    screen.field()->lineEdit()->setText(QString::fromStdString(text));
}

// Call it after each change that may start a search. It returns quickly when none is running, and
// the last processEvents delivers what the answer has queued before the test looks at the screen.
void settle(SearchScreen& screen) {
    EXPECT_TRUE(waitUntil([&] { return !screen.isSearching(); })) << "the search never ended";
    QApplication::processEvents();
}

// Keeps the order shown on the screen, so comparing with a vector checks the order of the
// documents too. A test that does not care about the order compares sets.
std::vector<std::string> groupIds(const SearchScreen& screen) {
    std::vector<std::string> ids;
    for (const auto& group : screen.groups()) ids.push_back(group.id);
    return ids;
}

// A query whose search has not answered yet has no matches to deny.
TEST(SearchScreen, NoMatchIsSaidOnlyOnceTheSearchHasAnswered) {
    SearchLibrary library;
    SearchScreen screen(library.model());
    screen.show();
    QTest::keyClicks(screen.field()->lineEdit(), QStringLiteral("zq"));
    // Asserted, not just expected: the introduction below proves something only while the search
    // is still running.
    ASSERT_TRUE(screen.isSearching());
    EXPECT_EQ(screen.emptyState()->face(), searchTexts::Face::introduction);
    settle(screen);
    EXPECT_EQ(screen.emptyState()->face(), searchTexts::Face::noMatch);
    EXPECT_EQ(screen.emptyState()->noMatchTitle(), QStringLiteral("No matches for \u201Czq\u201D"));

    // Typed on: until its search answers, what is shown is the answer to the query before.
    QTest::keyClicks(screen.field()->lineEdit(), QStringLiteral("x"));
    ASSERT_TRUE(screen.isSearching());
    EXPECT_EQ(screen.emptyState()->noMatchTitle(), QStringLiteral("No matches for \u201Czq\u201D"));
    settle(screen);
    EXPECT_EQ(screen.emptyState()->noMatchTitle(), QStringLiteral("No matches for \u201Czqx\u201D"));
}

// A search whose read fails is no answer: the screen says it could not search, in words, with
// no way out of "no matches" offered, and the log says so (SQLite's words in the log file
// alone); the library stays open, as the failure is no damage. A search that reads again
// answers again.
TEST(SearchScreen, ASearchThatCouldNotReadSaysWhyNeverNoMatches) {
    SearchLibrary library;
    SearchScreen screen(library.model());
    screen.show();
    QTest::keyClicks(screen.field()->lineEdit(), QStringLiteral("hemo"));
    settle(screen);
    ASSERT_EQ(screen.groups().size(), 3u);

    zelt::Database& db = library.model().library()->db();
    // Renaming the table makes the search's read fail with "no such table" while the rest of the
    // database stays readable. The rows survive under the other name, so renaming it back restores
    // the same hits.
    db.execute("ALTER TABLE search RENAME TO search_aside;");
    QTest::keyClicks(screen.field()->lineEdit(), QStringLiteral("glob"));
    settle(screen);
    EXPECT_TRUE(screen.results().empty());
    EXPECT_EQ(screen.emptyState()->face(), searchTexts::Face::failed);
    EXPECT_TRUE(screen.emptyState()->isVisibleTo(&screen));
    EXPECT_EQ(screen.emptyState()->noMatchTitle(), QStringLiteral("Could not search for \u201Chemoglob\u201D"));
    EXPECT_EQ(screen.emptyState()->noMatchDescription(), QStringLiteral("The library's database could not be read."));
    EXPECT_TRUE(screen.emptyState()->visibleButtons().empty());
    EXPECT_TRUE(logHas(library.model(), "Could not search for \u201Chemoglob\u201D: The library's database could not "
                                        "be read."))
        << testing::PrintToString(library.model().log());
    EXPECT_FALSE(logHas(library.model(), "SQLite")) << testing::PrintToString(library.model().log());
    EXPECT_TRUE(logFileHas(library.model(), "no such table: search"));
    EXPECT_NE(library.model().library(), nullptr);
    EXPECT_EQ(library.model().loadError(), std::nullopt);

    // The language filter shows the failure again, not "no matches".
    screen.languagePicker()->segment("en")->click();
    EXPECT_EQ(screen.emptyState()->face(), searchTexts::Face::failed);

    db.execute("ALTER TABLE search_aside RENAME TO search;");
    // The text has not changed since the failure, so nothing would search by itself; Return asks
    // for the same query again.
    QTest::keyClick(screen.field()->lineEdit(), Qt::Key_Return);
    settle(screen);
    // One group where "hemo" gave three, because the English filter clicked above is still on: of
    // the hits for "hemoglob" only the letter's is English text.
    EXPECT_EQ(screen.groups().size(), 1u);
    EXPECT_TRUE(screen.list()->isVisibleTo(&screen));
}

TEST(SearchScreen, SearchesAsTypedAndKeepsTheListWhileTheQueryIsOneCharacter) {
    SearchLibrary library;
    SearchScreen screen(library.model());
    screen.show();
    type(screen, "h");
    EXPECT_FALSE(screen.isSearching()) << "one character does not search";
    EXPECT_EQ(screen.emptyState()->face(), searchTexts::Face::introduction);

    type(screen, "he");
    EXPECT_TRUE(screen.isSearching());
    settle(screen);
    // Documents in the order of their best hit, each one's hits together; the other person's
    // document is listed, with its badge.
    EXPECT_EQ(screen.groups().size(), 3u);
    // The lab report matches on its pages 1 and 2 and in its title, which is no page.
    EXPECT_EQ(screen.summary()->text(), QStringLiteral("4 matching pages in 3 documents"));
    // A copy taken before the text changes, to compare the list with afterwards.
    const auto results = screen.results();

    type(screen, "h");  // back to one character: the list stays
    settle(screen);
    EXPECT_EQ(screen.results(), results);
    EXPECT_TRUE(screen.list()->isVisibleTo(&screen));

    type(screen, "");  // everything deleted: the list empties
    EXPECT_TRUE(screen.results().empty());
    EXPECT_EQ(screen.emptyState()->face(), searchTexts::Face::introduction);
}

// A one-page document that matches in its title and on its page in both languages is one
// matching page, in every language filter.
TEST(SearchScreen, TheSummaryCountsEachMatchingPageOnce) {
    // The added rows need no reload of the model, because the search reads the table itself. They
    // go to the document whose language is "sk", so the Slovak row counts as its original text.
    SearchLibrary library;
    library.index(library.other(), 0, "meta", "Ema MRI kolena");
    library.index(library.other(), 1, "sk", "MRI kolena bez n\u00E1lezu");
    library.index(library.other(), 1, "en", "MRI of the knee without findings");
    SearchScreen screen(library.model());
    screen.show();
    type(screen, "MRI");
    settle(screen);
    // Three hits but one page: the row on page 0 is the title and counts for nothing, and the
    // Slovak and English rows are both page 1.
    ASSERT_EQ(screen.results().size(), 3u);
    EXPECT_EQ(screen.summary()->text(), QStringLiteral("1 matching page in 1 document"));
    for (const char* language : {"en", "original"}) {
        // "en" leaves the English row and "original" the Slovak one, each on page 1, so the
        // summary must stay the same although the hits differ.
        screen.languagePicker()->segment(language)->click();
        EXPECT_EQ(screen.summary()->text(), QStringLiteral("1 matching page in 1 document")) << language;
    }
}

TEST(SearchScreen, ALateResultForAnEarlierQueryIsDropped) {
    SearchLibrary library;
    SearchScreen screen(library.model());
    screen.show();
    // No event loop runs between the two changes, so the answer to "kn", which would list the
    // letter, can only arrive when the field already holds "k". Showing it would put hits under a
    // query that did not ask for them.
    type(screen, "kn");
    type(screen, "k");  // before "kn" comes back
    settle(screen);
    EXPECT_TRUE(screen.results().empty());
    EXPECT_EQ(screen.emptyState()->face(), searchTexts::Face::introduction);

    // Return searches one character too, but does not remember it.
    screen.submit();
    settle(screen);
    const auto ids = groupIds(screen);
    // "k" begins words of the lab report ("krvný", "kontrola") and of the letter ("knee"), but
    // none in the third document's only row. Compared as sets, since the order is not the point
    // here.
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()), (std::set<std::string>{library.lab(), library.letter()}));
    EXPECT_TRUE(screen.recent().empty());
}

TEST(SearchScreen, MissingIgnoredAndDuplicateDocumentsAreLeftOut) {
    SearchLibrary library;
    zelt::Database& db = library.model().library()->db();
    // All three documents have a row that matches "hemo", so the two left out below are missing
    // because of their status, not for want of a hit.
    db.run("UPDATE documents SET status = 'missing' WHERE id = ?", {library.other()});
    db.run("UPDATE documents SET status = 'ignored' WHERE id = ?", {library.letter()});
    SearchScreen screen(library.model());
    screen.show();
    type(screen, "hemo");
    settle(screen);
    EXPECT_EQ(groupIds(screen), std::vector<std::string>{library.lab()});
}

TEST(SearchScreen, LanguageFilterNarrowsWithoutSearchingAgain) {
    SearchLibrary library;
    SearchScreen screen(library.model());
    screen.show();
    type(screen, "knee");
    settle(screen);
    ASSERT_EQ(groupIds(screen), std::vector<std::string>{library.letter()});

    // The letter's only hit is English text of an English document: "Original" keeps it.
    screen.languagePicker()->segment("original")->click();
    // The choice is kept in the defaults as well as on the screen.
    EXPECT_EQ(textOf(library.model().defaults(), keys::searchLanguage), "original");
    EXPECT_EQ(groupIds(screen), std::vector<std::string>{library.letter()});

    // The filter is still "original" here. The lab report's language is "sk" and its page 1
    // matches in Slovak, so it stays listed.
    type(screen, "krvn");
    settle(screen);
    ASSERT_EQ(groupIds(screen), std::vector<std::string>{library.lab()});
    screen.languagePicker()->segment("en")->click();
    // Its hits are the Slovak page and the document's own texts: nothing English.
    EXPECT_TRUE(screen.groups().empty());
    EXPECT_EQ(screen.emptyState()->face(), searchTexts::Face::noMatch);
    EXPECT_EQ(screen.emptyState()->noMatchTitle(), QStringLiteral("No matches for \u201Ckrvn\u201D"));
    EXPECT_EQ(screen.emptyState()->noMatchDescription(),
              QStringLiteral("Nothing in the English text. Try \u201CAll text\u201D."));
    const auto buttons = screen.emptyState()->visibleButtons();
    ASSERT_EQ(buttons.size(), 1u) << "no assistant to ask";
    EXPECT_EQ(buttons[0]->text(), QStringLiteral("Search All Text"));
    buttons[0]->click();
    // Checked right after the click, without settling: the hits of the last search are still held,
    // and widening the filter only shows them again.
    EXPECT_FALSE(screen.isSearching());
    EXPECT_EQ(groupIds(screen), std::vector<std::string>{library.lab()});
    EXPECT_EQ(textOf(library.model().defaults(), keys::searchLanguage), "all");
    EXPECT_TRUE(screen.languagePicker()->segment("all")->isChecked());
}

TEST(SearchScreen, AHandedOverRequestIsTakenOnceAndALibraryChangeDoesNotSearchAgain) {
    SearchLibrary library;
    AppModel& model = library.model();
    SearchScreen screen(model);
    screen.show();
    // Setting the property is enough: the screen watches it, takes the text into its field and
    // clears the request at once, so the same request cannot run twice.
    model.searchRequest = std::string("ferr");
    EXPECT_EQ(model.searchRequest(), std::nullopt);
    EXPECT_EQ(screen.field()->text(), QStringLiteral("ferr"));
    settle(screen);
    ASSERT_EQ(screen.results().size(), 1u);

    // This row would match "ferr" as well, so a second search would give two results. The single
    // result below shows that the reload left the old answer in place.
    library.index(library.letter(), 1, "en", "ferritin was low");
    model.reload();
    waitUntil([&] { return !model.isReloading(); });
    QApplication::processEvents();
    EXPECT_FALSE(screen.isSearching());
    EXPECT_EQ(screen.results().size(), 1u);
}

TEST(SearchScreen, OpeningRemembersAndGoesToTheDocumentPage) {
    SearchLibrary library;
    AppModel& model = library.model();
    // Recent searches are stored as one text, newest first, one to a line.
    model.defaults().set(keys::searchRecent.name, "knee\nHEMOGLOBIN");
    SearchScreen screen(model);
    screen.show();
    type(screen, "hemoglobin ");
    settle(screen);
    // A copy, so the iterator found in it stays valid while openHit changes the screen's state.
    const auto groups = screen.groups();
    const auto lab = std::find_if(groups.begin(), groups.end(), [&](const auto& group) { return group.id == library.lab(); });
    ASSERT_NE(lab, groups.end());
    // A hit on page 2 opens page 2.
    std::size_t pageTwo = 0;
    while (pageTwo < lab->hits.size() && lab->hits[pageTwo].page != 2) ++pageTwo;
    ASSERT_LT(pageTwo, lab->hits.size());
    // The second argument is the hit's position among its group's hits, not a page number; the
    // screen takes the page from the hit.
    screen.openHit(library.lab(), pageTwo);
    EXPECT_EQ(model.selection(), SidebarItem::documents);
    EXPECT_EQ(model.selectedDocIDs(), std::set<std::string>{library.lab()});
    EXPECT_EQ(model.requestedPage(), 2);
    // The query was "hemoglobin " with a space at its end. It is remembered trimmed and moves to
    // the front, replacing "HEMOGLOBIN", which differs only in case, so two entries remain and not
    // three.
    EXPECT_EQ(screen.recent(), (std::vector<std::string>{"hemoglobin", "knee"}));

    // The document's own texts open it without a page.
    std::size_t meta = 0;
    while (meta < lab->hits.size() && lab->hits[meta].lang != "meta") ++meta;
    ASSERT_LT(meta, lab->hits.size());
    screen.openHit(library.lab(), meta);
    // The page 2 asked for by the first opening must be gone too, or the document would open at a
    // page this hit never named.
    EXPECT_EQ(model.requestedPage(), std::nullopt);
}

// A click on a hit of a query that was typed but never searched with Return: opening remembers
// the query, which lays the list out again under the click; the hit still opens its document at
// its page. Return on a hit does the same.
TEST(SearchScreen, AHitOfANewQueryOpensItsDocumentAtItsPageByClickAndByReturn) {
    SearchLibrary library;
    AppModel& model = library.model();
    SearchScreen screen(model);
    // The list needs a real size, since the clicks below aim at the rectangles of its entries.
    screen.resize(900, 600);
    screen.show();
    SectionedList* list = screen.list();
    // Works out the middle of the first entry from the current layout, so it must be called anew
    // after each search has settled.
    const auto firstHit = [&] {
        const std::string id = list->layout().sections().front().rowIds.front();
        return list->entryRect(*list->layout().entryOf(id)).center();
    };
    // Sends press and release to the viewport, which receives a scroll area's mouse events, both
    // at the one point worked out beforehand. If the list is laid out again between them, the
    // release still lands where the press did.
    const auto click = [&](QPoint at) {
        QMouseEvent press(QEvent::MouseButtonPress, at, list->viewport()->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, list->viewport()->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &release);
    };

    type(screen, "ferr");  // the lab report's page 2 only
    settle(screen);
    // The query must not be remembered yet: only then does opening the hit change the recent
    // searches.
    ASSERT_TRUE(screen.recent().empty());
    ASSERT_EQ(groupIds(screen), std::vector<std::string>{library.lab()});
    click(firstHit());
    EXPECT_EQ(model.selection(), SidebarItem::documents);
    EXPECT_EQ(model.selectedDocIDs(), std::set<std::string>{library.lab()});
    EXPECT_EQ(model.requestedPage(), 2);
    EXPECT_EQ(screen.recent(), std::vector<std::string>{"ferr"});

    // Puts the model back as it was before the first opening, so that the checks below can only be
    // met by the second one.
    model.selection = SidebarItem::search;
    model.selectedDocIDs = std::set<std::string>{};
    type(screen, "knee");
    settle(screen);
    ASSERT_EQ(groupIds(screen), std::vector<std::string>{library.letter()});
    list->setFocus();
    // Return acts on the current entry, so the first hit is made current before the key is sent.
    list->setCurrentIndex(list->indexAt(firstHit()));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(list, &enter);
    EXPECT_EQ(model.selectedDocIDs(), std::set<std::string>{library.letter()});
    EXPECT_EQ(model.requestedPage(), 3);
    EXPECT_EQ(screen.recent(), (std::vector<std::string>{"knee", "ferr"}));
}

// The hits are three Tabs away from the field: Down goes straight to the first one, and
// Return there opens it.
TEST(SearchScreen, DownInTheFieldMovesToTheFirstHit) {
    SearchLibrary library;
    AppModel& model = library.model();
    SearchScreen screen(model);
    screen.resize(900, 600);
    screen.show();
    screen.activateWindow();
    // The application has a focus widget only while one of its windows is active, so the focus
    // checks below depend on this.
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == &screen; }));
    QLineEdit* field = screen.field()->lineEdit();
    type(screen, "hemo");
    settle(screen);
    ASSERT_EQ(QApplication::focusWidget(), field);
    SectionedList* list = screen.list();
    const std::string first = list->layout().sections().front().rowIds.front();

    QTest::keyClick(field, Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), list);
    // Focus alone is not enough: the first hit must also be the selected and the current entry,
    // and the only one selected, for Return to open it.
    EXPECT_EQ(list->selectedId(), first);
    ASSERT_TRUE(list->currentIndex().isValid());
    EXPECT_EQ(list->layout().idOf(std::size_t(list->currentIndex().row())), first);
    EXPECT_EQ(list->selectionModel()->selectedIndexes().size(), 1);

    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(model.selection(), SidebarItem::documents);
    EXPECT_EQ(model.selectedDocIDs(), std::set<std::string>{screen.groups().front().id});

    // Without hits there is nothing to move to: the field keeps the keyboard.
    model.selection = SidebarItem::search;
    // The first half left the keyboard in the list, so it is handed back before the next query.
    field->setFocus();
    type(screen, "zzqq");
    settle(screen);
    ASSERT_TRUE(screen.groups().empty());
    QTest::keyClick(field, Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), field);
}

TEST(SearchScreen, RecentSearchesRunWithoutMovingAndClearForGood) {
    SearchLibrary library;
    AppModel& model = library.model();
    model.defaults().set(keys::searchRecent.name, "knee\nferr");
    SearchScreen screen(model);
    screen.show();
    QApplication::processEvents();
    auto buttons = screen.emptyState()->visibleButtons();
    // One button for each of the two remembered searches, in stored order, and "Clear" after them.
    ASSERT_EQ(buttons.size(), 3u);
    EXPECT_EQ(buttons[0]->text(), QStringLiteral("knee"));
    EXPECT_EQ(buttons[2]->text(), QStringLiteral("Clear"));
    buttons[1]->click();
    EXPECT_EQ(screen.query(), "ferr");
    settle(screen);
    EXPECT_EQ(screen.results().size(), 1u);
    // Running a remembered search leaves the order alone: "ferr" stays second, where opening a hit
    // would have moved it to the front.
    EXPECT_EQ(screen.recent(), (std::vector<std::string>{"knee", "ferr"}));

    type(screen, "");
    buttons = screen.emptyState()->visibleButtons();
    ASSERT_EQ(buttons.size(), 3u);
    buttons[2]->click();
    // Checked in the defaults too, because a screen built later reads its recent searches from
    // there.
    EXPECT_EQ(textOf(model.defaults(), keys::searchRecent), "");
    EXPECT_TRUE(screen.emptyState()->visibleButtons().empty());
}

TEST(SearchScreen, TheAssistantIsOfferedOnlyWhileItCanTakeTheQuestion) {
    {
        // The "search" argument gives the screen its query from the start, so nothing is typed
        // here.
        SearchLibrary library(Arguments{{"search", "zzqq"}});
        library.model().settings.modify([](zelt::Settings& settings) { settings.openaiAPIKey = "sk-test"; });
        SearchScreen screen(library.model());
        screen.show();
        settle(screen);
        EXPECT_EQ(screen.query(), "zzqq");
        EXPECT_EQ(screen.emptyState()->face(), searchTexts::Face::noMatch);
        EXPECT_TRUE(screen.emptyState()->visibleButtons().empty()) << "a key, but no assistant";
    }
    SearchLibrary library(Arguments{{"search", "knee"}}, true);
    SearchScreen screen(library.model());
    screen.show();
    settle(screen);
    ASSERT_FALSE(screen.groups().empty());
    EXPECT_TRUE(screen.askButton()->isVisibleTo(&screen));
    EXPECT_EQ(screen.askButton()->text(), QStringLiteral("Ask the assistant about \u201Cknee\u201D"));
    screen.askButton()->click();
    EXPECT_EQ(library.model().selection(), SidebarItem::ask);
    // The query is set into a whole question, and it is sent once, by the click.
    EXPECT_EQ(library.chat->questions, std::vector<std::string>{"What do my records say about knee?"});
}

}  // namespace
}  // namespace zeltara::test
