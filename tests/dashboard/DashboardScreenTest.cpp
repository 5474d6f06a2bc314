#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include <functional>
#include <map>

#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/store/Database.hpp"
#include "Zeltara/Dashboard/DashboardCards.hpp"
#include "Zeltara/Dashboard/DashboardScreen.hpp"
#include "Zeltara/Dashboard/MetricGrid.hpp"
#include "Zeltara/Model/ScreenLoad.hpp"
#include "Zeltara/Shared/DefaultsKeys.hpp"
#include "Zeltara/Views/RowButton.hpp"
#include "tests/model/ModelHarness.hpp"
#include "tests/support/FakeModelServer.hpp"
#include "tests/support/JobGate.hpp"

namespace zeltara::dashboard {
namespace {

using zeltara::test::Harness;
using zeltara::test::waitUntil;

bool shows(const QWidget& root, const QString& text) {
    for (const QLabel* label : root.findChildren<QLabel*>())
        if (label->text() == text && label->isVisibleTo(&root)) return true;
    return false;
}

RowButton* rowNamed(const QWidget& root, const QString& prefix) {
    for (RowButton* button : root.findChildren<RowButton*>())
        if (button->accessibleName().startsWith(prefix) && button->isVisibleTo(&root)) return button;
    return nullptr;
}

// A processed lab report of May 2026 with one HbA1c reading, pinned as the one trend.
void pinOneHbA1cReading(AppModel& model) {
    zelt::Database& db = model.library()->db();
    db.run("INSERT INTO documents (id, sha256, path, filename, file_type, status, title, doc_date, added_at) "
           "VALUES ('d', 'dd', 'lab.pdf', 'lab.pdf', 'pdf', 'processed', 'Lab report', '2026-05-01', "
           "'2024-01-01T00:00:00Z')", {});
    db.run("INSERT INTO observations (doc_id, page, date, category, name, value_num, unit, value_norm, unit_norm) "
           "VALUES ('d', 1, '2026-05-01', 'lab', 'HbA1c', 6.1, '%', 6.1, '%')", {});
    model.trendNames = std::vector<std::string>{"HbA1c"};
}

struct DashboardScreenTest : ::testing::Test {
    Harness harness{{{"now", "2026-11-20"}}};
    AppModel& model = harness.startAndSettle();
};

TEST_F(DashboardScreenTest, ListsWaitForTheFirstLoadThenSayTheyAreEmpty) {
    DashboardScreen screen(model);
    EXPECT_TRUE(shows(screen, QStringLiteral("Loading\u2026")));
    EXPECT_TRUE(shows(screen, QStringLiteral("No future appointments found in your documents.")));
    screen.resize(1200, 900);
    screen.show();
    // Widgets added to a shown screen appear on the next turn of the event loop.
    ASSERT_TRUE(waitUntil(
        [&] { return screen.loaded() && shows(screen, QStringLiteral("No active conditions mentioned in the past three years.")); }));
    EXPECT_TRUE(shows(screen, QStringLiteral("No current medications mentioned in the past two years.")));
    // Nothing flagged, no activity, no imaging, no pinned readings: those parts are absent.
    EXPECT_FALSE(shows(screen, QStringLiteral("Flagged in recent results")));
    EXPECT_FALSE(shows(screen, QStringLiteral("Imaging")));
    EXPECT_FALSE(shows(screen, QStringLiteral("Trends")));
    EXPECT_TRUE(shows(screen, QStringLiteral("Appears once your documents contain a dated visit.")));
}

// The footer names Apple Health among the sources only in a library that holds some.
TEST_F(DashboardScreenTest, TheFooterNamesAppleHealthOnlyWhereThereIsSome) {
    DashboardScreen screen(model);
    screen.show();
    ASSERT_TRUE(waitUntil([&] { return screen.loaded() && !model.isReloading(); }));
    QLabel* footer = nullptr;
    for (QLabel* label : screen.findChildren<QLabel*>())
        if (label->text().startsWith(QStringLiteral("Built from your own documents"))) footer = label;
    ASSERT_NE(footer, nullptr);
    EXPECT_EQ(footer->text(),
              QStringLiteral("Built from your own documents by machine OCR, translation and extraction. It "
                             "shows what the records say \u2014 always check the original before "
                             "relying on a value."));
    model.library()->db().run(
        "INSERT INTO health_imports (export_date, mode, records_seen) VALUES ('2026-11-19', 'full', 10)", {});
    model.reload();
    ASSERT_TRUE(waitUntil([&] { return model.healthDataThrough().has_value() && !model.isReloading(); }));
    EXPECT_TRUE(footer->text().startsWith(QStringLiteral(
        "Built from your own documents by machine OCR, translation and extraction, plus Apple Health. It "
        "shows")))
        << footer->text().toStdString();
}

TEST_F(DashboardScreenTest, PinningReloadsAndThePeriodDoesNot) {
    DashboardScreen screen(model);
    screen.show();
    ASSERT_TRUE(waitUntil([&] { return screen.loaded() && !screen.load()->isLoading(); }));
    const auto started = screen.load()->loadsStarted();
    model.defaults().set(keys::dashboardRange.name, "1Y");
    std::vector<std::string> names = model.trendNames();
    std::reverse(names.begin(), names.end());
    model.trendNames = names;  // the same pins in another order
    EXPECT_EQ(screen.load()->loadsStarted(), started);
    names.pop_back();
    model.trendNames = names;
    EXPECT_EQ(screen.load()->loadsStarted(), started + 1);
}

// Looks at the screen wherever a frame may be drawn: at the end of every pass of the event
// loop over its posted events, where a pending repaint (posted at the lowest priority) is
// handled. Whatever a pass leaves half-built is seen.
class FrameProbe final : public QObject {
public:
    explicit FrameProbe(std::function<void()> look) : look_(std::move(look)) { post(); }
    int frames() const { return frames_; }

protected:
    bool event(QEvent* event) override {
        if (event->type() != kind) return QObject::event(event);
        ++frames_;
        look_();
        post();
        return true;
    }

private:
    static constexpr QEvent::Type kind = static_cast<QEvent::Type>(QEvent::User + 61);
    void post() { QCoreApplication::postEvent(this, new QEvent(kind), Qt::LowEventPriority); }
    std::function<void()> look_;
    int frames_ = 0;
};

// How often each text shows on the screen.
std::map<QString, int> shownTexts(const QWidget& root) {
    std::map<QString, int> counts;
    for (const QLabel* label : root.findChildren<QLabel*>())
        if (label->isVisibleTo(&root)) ++counts[label->text()];
    return counts;
}

// A reload while processing finishes documents: the cards keep what they show while the
// dashboard's own load is held, and its result replaces them in place: in no frame is a card
// missing or shown twice, nor the pinned value both old and new.
TEST_F(DashboardScreenTest, AReloadKeepsEveryCardOnScreenAndReplacesItsContentInPlace) {
    pinOneHbA1cReading(model);
    DashboardScreen screen(model);
    screen.resize(1366, 900);
    screen.show();
    const std::vector<QString> titles{QStringLiteral("Upcoming"),   QStringLiteral("Recent documents"),
                                      QStringLiteral("Conditions"), QStringLiteral("Medications"),
                                      QStringLiteral("Trends"),     QStringLiteral("HbA1c")};
    const QString before = QStringLiteral("6.1");
    const QString after = QStringLiteral("6.4");
    // What is wrong with a frame; empty when every card shows once with one of the values.
    const auto wrong = [&](const std::map<QString, int>& shown) {
        const auto times = [&](const QString& text) { return shown.count(text) ? shown.at(text) : 0; };
        QString found;
        for (const QString& text : titles)
            if (times(text) != 1) found += text + QStringLiteral(" \u00D7") + QString::number(times(text)) + u' ';
        if (times(before) + times(after) != 1)
            found += QStringLiteral("values ") + QString::number(times(before)) + u'+' + QString::number(times(after));
        return found;
    };
    ASSERT_TRUE(waitUntil(
        [&] { return screen.loaded() && !screen.load()->isLoading() && wrong(shownTexts(screen)).isEmpty(); }));
    ASSERT_EQ(shownTexts(screen).count(before), 1u);

    zelt::test::JobGate gate;
    auto* load = static_cast<ScreenLoad<DashboardData>*>(screen.load());
    load->setLoader([&gate, names = model.trendNames()](const ReadContext& read) {
        gate.wait();
        return DashboardData::load(read.db, names, read.now, &read.failures, read.stop);
    });
    model.library()->db().run(
        "INSERT INTO observations (doc_id, page, date, category, name, value_num, unit, value_norm, unit_norm) "
        "VALUES ('d', 1, '2026-10-01', 'lab', 'HbA1c', 6.4, '%', 6.4, '%')",
        {});
    QString fault;
    FrameProbe probe([&] {
        if (fault.isEmpty()) fault = wrong(shownTexts(screen));
    });
    const auto started = screen.load()->loadsStarted();
    model.reload();
    // Held: the model's lists came in again, the dashboard's own result has not.
    ASSERT_TRUE(waitUntil([&] { return !model.isReloading() && screen.load()->loadsStarted() > started; }));
    const int held = probe.frames();
    ASSERT_TRUE(waitUntil([&] { return probe.frames() > held + 20; }));
    EXPECT_TRUE(fault.isEmpty()) << "while the load was held, a frame showed " << fault.toStdString();
    EXPECT_EQ(shownTexts(screen).count(after), 0u);

    fault.clear();
    gate.open();
    ASSERT_TRUE(waitUntil([&] { return !screen.load()->isLoading() && shownTexts(screen).count(after) == 1; }));
    const int applied = probe.frames();
    ASSERT_TRUE(waitUntil([&] { return probe.frames() > applied + 20; }));
    EXPECT_TRUE(fault.isEmpty()) << "as the new content came, a frame showed " << fault.toStdString();
    EXPECT_EQ(shownTexts(screen).count(before), 0u);
    EXPECT_EQ(screen.trendsGrid()->cards().size(), 1u);
}

// The View menu's shorter and longer period change the stored period; the trends follow at
// once, without a reload.
TEST_F(DashboardScreenTest, TheTrendsFollowEveryChangeOfTheirPeriod) {
    pinOneHbA1cReading(model);
    DashboardScreen screen(model);
    screen.resize(1200, 900);
    screen.show();
    model.selection = SidebarItem::dashboard;
    ASSERT_TRUE(waitUntil([&] { return screen.loaded() && shows(screen, QStringLiteral("Last 5 years")); }));
    model.stepRange(-1);
    EXPECT_TRUE(waitUntil([&] { return shows(screen, QStringLiteral("Last 3 years")); }));
    model.stepRange(+1);
    model.stepRange(+1);
    EXPECT_TRUE(waitUntil([&] { return shows(screen, QStringLiteral("Last 10 years")); }));
}

// "Process Now" starts a run, and the cards are rebuilt: the banner then says why the button is
// off, and the focus stays in the banner, on the button beside it, instead of travelling down
// the page to the trends' period picker and scrolling the banner out of sight.
TEST(DashboardProcessNow, ARunStartedFromTheBannerKeepsThePageAndTheFocusInTheBanner) {
    using zelt::test::FakeModelServer;
    FakeModelServer server;
    server.respondWith([](const FakeModelServer::Request&) { return FakeModelServer::Reply::stalled(); });
    Harness harness{{{"now", "2026-11-20"}}};
    harness.settings.openaiAPIKey = server.apiKey();
    harness.env.pipeline.client.baseURL = server.baseURL();
    harness.put("2026-11-02 letter.txt", "A letter to read");
    AppModel& model = harness.startAndSettle();
    ASSERT_EQ(model.processableCount(), 1);
    pinOneHbA1cReading(model);

    DashboardScreen screen(model);
    screen.resize(1366, 560);
    screen.show();
    screen.activateWindow();
    model.selection = SidebarItem::dashboard;
    const auto button = [&](const QString& title) -> QPushButton* {
        for (QPushButton* candidate : screen.findChildren<QPushButton*>())
            if (candidate->text() == title && candidate->isVisibleTo(&screen)) return candidate;
        return nullptr;
    };
    QScrollBar* scroll = screen.findChild<QScrollArea*>()->verticalScrollBar();
    // Laid out, and taller than the window.
    ASSERT_TRUE(waitUntil([&] {
        return screen.loaded() && shows(screen, QStringLiteral("Last 5 years")) && button(QStringLiteral("Process Now")) &&
               QApplication::activeWindow() == &screen && scroll->maximum() > 0;
    }));
    ASSERT_EQ(scroll->value(), 0);

    QPushButton* processNow = button(QStringLiteral("Process Now"));
    processNow->setFocus(Qt::TabFocusReason);
    processNow->click();
    ASSERT_TRUE(waitUntil([&] { return model.isProcessing() && shows(screen, QStringLiteral("Documents are being read now.")); }));
    EXPECT_FALSE(button(QStringLiteral("Process Now"))->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), button(QStringLiteral("Review")));
    EXPECT_EQ(scroll->value(), 0);

    model.stopProcessing();
    server.releaseStalled();
    EXPECT_TRUE(waitUntil([&] { return !model.isProcessing(); }));
}

TEST_F(DashboardScreenTest, FlaggedLinesOpenLabsWithoutTheComparison) {
    Analyte flagged;
    flagged.name = "LDL cholesterol";
    flagged.latestFlag = "high";
    flagged.last = "2026-10-01";
    flagged.latestText = "4.1 mmol/L";
    model.analytes = std::vector<Analyte>{flagged};
    model.compareMetric = std::string("Weight");
    DashboardScreen screen(model);
    screen.show();
    RowButton* line = rowNamed(screen, QStringLiteral("LDL cholesterol, 4.1 mmol/L, flagged high on 1 Oct 2026"));
    ASSERT_NE(line, nullptr);
    line->click();
    EXPECT_EQ(model.selectedMetric(), "LDL cholesterol");
    EXPECT_EQ(model.compareMetric(), std::nullopt);
    EXPECT_EQ(model.selection(), SidebarItem::labs);
}

TEST_F(DashboardScreenTest, CalendarButtonsOnlyForFullDaysHandTheEventOver) {
    struct HandedOver {
        std::string title, day, notes;
    };
    std::vector<HandedOver> handed;
    std::optional<std::string> answer;
    const CalendarHandOff handOff = [&](const std::string& title, const std::string& day, const std::string& notes) {
        handed.push_back({title, day, notes});
        return answer;
    };
    const std::vector<UpcomingEntry> entries{{"2026-12-03", std::nullopt, std::nullopt, std::nullopt},
                                             {"2027-02", "Preventive check-up", "gone", 1}};
    std::unique_ptr<QWidget> content(upcomingContent(model, entries, handOff));
    const auto buttons = content->findChildren<QToolButton*>(QStringLiteral("calendarButton"));
    ASSERT_EQ(buttons.size(), 1);  // a month alone has no day to add
    EXPECT_EQ(buttons[0]->accessibleName(), QStringLiteral("Add \u201cappointment\u201d to your calendar program"));

    buttons[0]->click();
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0].title, "Appointment");
    EXPECT_EQ(handed[0].day, "2026-12-03");
    EXPECT_EQ(handed[0].notes, "From your medical documents (Zelt): ");
    EXPECT_EQ(model.alertMessage(), std::nullopt);

    // What went wrong is shown, not dropped.
    answer = "No program here opens calendar files.";
    buttons[0]->click();
    EXPECT_EQ(model.alertMessage(), answer);
}

}  // namespace
}  // namespace zeltara::dashboard
