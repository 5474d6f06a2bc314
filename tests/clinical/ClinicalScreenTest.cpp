/*
 * Drives the real clinical screen over an application model with a small library, covering tabs,
 * selection, mention loading and the medication timeline. The fixture writes rows straight into
 * the database and reloads the model; each screen is then shown, and its lists are filled by loads
 * that finish later, so the tests wait for a state before checking it. Launch arguments choose the
 * starting tab and, where periods matter, the current day. The timeline tests check that picker,
 * caption, rows and axis agree on the chosen period.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QThreadPool>

#include <atomic>

#include "ZeltCore/clinical/ClinicalDates.hpp"
#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/store/Database.hpp"
#include "Zeltara/Clinical/ClinicalDetailPane.hpp"
#include "Zeltara/Clinical/ClinicalScreen.hpp"
#include "Zeltara/Clinical/LinkRowList.hpp"
#include "Zeltara/Clinical/MedicationTimeline.hpp"
#include "Zeltara/Clinical/TimelineAxisStrip.hpp"
#include "Zeltara/Clinical/TimelineRowsView.hpp"
#include "Zeltara/Model/ScreenLoad.hpp"
#include "Zeltara/Views/RangePicker.hpp"
#include "tests/model/ModelHarness.hpp"
#include "tests/support/DrawnTexts.hpp"
#include "tests/support/JobGate.hpp"

namespace zeltara::clinical {
namespace {

using zeltara::test::Arguments;
using zeltara::test::Harness;
using zeltara::test::waitUntil;
using zeltara::test::spin;

// A model whose library holds two documents with medications and procedures written in
// several letter cases.
struct Fixture {
    // The harness must stay declared before the model: members are initialised in declaration
    // order, and the model reference is obtained from the harness.
    Harness harness;
    AppModel& model;

    explicit Fixture(Arguments arguments = {}) : harness(std::move(arguments)), model(harness.startAndSettle()) {
        zelt::Database& db = model.library()->db();
        for (const auto& [id, date] : {std::pair{"d1", "2024-05-20"}, std::pair{"d2", "2023-11-02"}}) {
            db.run("INSERT INTO documents (id, sha256, path, filename, file_type, status, title, doc_date, added_at) "
                   "VALUES (?, ?, ?, ?, 'pdf', 'processed', ?, ?, '2024-01-01T00:00:00Z')",
                   {std::string(id), std::string(id) + "x", std::string(id) + ".pdf", std::string(id) + ".pdf",
                    std::string("Letter ") + id, std::string(date)});
        }
        // Every medication is written on page 1 with the same frequency, so the two Ramipril rows
        // differ in dose, status and date: 5 mg in 2023, then 10 mg in 2024.
        const auto medication = [&](const char* doc, const char* name, const char* dose, const char* status, const char* date) {
            db.run("INSERT INTO medications (doc_id, page, date, name, dose, frequency, status) VALUES (?, 1, ?, ?, ?, "
                   "'1-0-0', ?)",
                   {std::string(doc), std::string(date), std::string(name), std::string(dose), std::string(status)});
        };
        medication("d2", "Ramipril", "5 mg", "started", "2023-11-02");
        medication("d1", "Ramipril", "10 mg", "changed", "2024-05-20");
        for (const auto& [doc, name] : {std::pair{"d1", "ECG"}, std::pair{"d2", "ecg"}, std::pair{"d2", "Ecg"}}) {
            // The date is NULL, so the procedure rows carry no day of their own.
            db.run("INSERT INTO procedures (doc_id, page, date, name) VALUES (?, 1, NULL, ?)", {std::string(doc), std::string(name)});
        }
        // The revision is read before the reload. Read afterwards, it might already include the
        // change, and the wait below for a higher number would then never succeed.
        const auto before = model.revision();
        model.reload();
        EXPECT_TRUE(waitUntil([&] { return model.revision() > before && !model.medications().empty(); }));
    }
};

TEST(ClinicalScreen, ATabTextThatNamesNoTabShowsConditions) {
    Fixture fixture(Arguments{{"clinicalTab", "medications x JOIN documents d --"}});
    ClinicalScreen screen(fixture.model);
    screen.show();
    EXPECT_EQ(screen.tab(), ClinicalTab::conditions);
    // Moves away from the tab chosen at launch, so that showing the screen again has something to
    // undo.
    screen.setTab(ClinicalTab::medications);
    screen.hide();
    screen.show();
    EXPECT_EQ(screen.tab(), ClinicalTab::conditions) << "the launch argument is read each time the screen appears";
}

TEST(ClinicalScreen, AProcedureRowListsAsManyMentionsAsItCounts) {
    Fixture fixture(Arguments{{"clinicalTab", "procedures"}});
    ClinicalScreen screen(fixture.model);
    screen.resize(1200, 800);
    screen.show();
    ASSERT_TRUE(waitUntil([&] { return !screen.items().empty(); }));
    // The fixture's "ECG", "ecg" and "Ecg" rows collapse into a single item.
    ASSERT_EQ(screen.items().size(), 1u);
    EXPECT_EQ(screen.items()[0].mentions, 3);
    // Nobody has clicked anything: the screen picks the first row by itself, and that choice
    // starts the load of its mentions.
    EXPECT_EQ(screen.selected(), screen.items()[0].id);
    // Mentions arrive through a load of their own after the items, so they need a second wait
    // before the heading and the list can be checked.
    ASSERT_TRUE(waitUntil([&] { return screen.mentions().size() == 3; }));
    EXPECT_EQ(screen.detail()->mentionsHeading()->text().toStdString(), "3 mentions in your documents");
    EXPECT_EQ(screen.detail()->mentionList()->rows().size(), 3u);
}

TEST(ClinicalScreen, AMedicationShowsItsDoseHistoryAndMentions) {
    Fixture fixture(Arguments{{"clinicalTab", "medications"}});
    ClinicalScreen screen(fixture.model);
    screen.resize(1200, 800);
    screen.show();
    ASSERT_TRUE(waitUntil([&] { return screen.selected() == std::optional<std::string>(fixture.model.medications()[0].id); }));
    ASSERT_TRUE(waitUntil([&] { return screen.mentions().size() == 2; }));
    EXPECT_EQ(screen.mentions()[0].date, "2024-05-20");
    ASSERT_NE(screen.detail()->doseList(), nullptr);
    // Both Ramipril rows state a dose, 5 mg and 10 mg, and each gets its line in the history.
    EXPECT_EQ(screen.detail()->doseList()->rows().size(), 2u);
    EXPECT_EQ(screen.detail()->askButton(), nullptr) << "no assistant to take the question";
    // The search action hands the name to the Search screen.
    screen.detail()->searchButton()->click();
    EXPECT_EQ(fixture.model.searchRequest(), std::optional<std::string>("Ramipril"));
    // The click does two things: it leaves the name as a search request in the model and switches
    // the sidebar to Search.
    EXPECT_EQ(fixture.model.selection(), SidebarItem::search);
}

TEST(ClinicalScreen, AMentionLoadForAnEarlierSelectionIsDropped) {
    Fixture fixture(Arguments{{"clinicalTab", "medications"}});
    ClinicalScreen screen(fixture.model);
    screen.show();
    ASSERT_TRUE(waitUntil([&] { return screen.mentions().size() == 2; }));
    // The cast is unchecked, so its template arguments must stay the same as those of the load the
    // screen creates.
    auto* load = static_cast<ScreenLoad<ClinicalScreen::LoadedMentions, MentionKey>*>(screen.mentionLoad());
    // The load for the selected medication finishes only after the library changed, and after
    // the load for the new revision.
    std::atomic<int> loads{0};
    // The loader captures the gate and the counter by reference, so both have to outlive the jobs
    // that use them.
    zelt::test::JobGate gate;
    load->setLoader([&loads, &gate](const ReadContext&) {
        // The first call blocks at the gate and would deliver three rows; later calls return one
        // row at once. The row count therefore tells which load the screen shows. The loader has
        // to run off the test's thread, since the gate is opened only further down.
        if (loads++ > 0) return ClinicalScreen::LoadedMentions{{MentionRow{}}};
        gate.wait();
        return ClinicalScreen::LoadedMentions{{MentionRow{}, MentionRow{}, MentionRow{}}};
    });
    // Clearing the selection first makes choosing the same medication again a real change, which
    // starts a load with the new loader.
    screen.select(std::nullopt);
    screen.select(fixture.model.medications()[0].id);
    // The first load must already have taken its turn at the counter before the revision moves;
    // otherwise the load for the new revision could be the one that gets held.
    ASSERT_TRUE(waitUntil([&] { return loads == 1; }));
    fixture.model.revision = fixture.model.revision() + 1;
    ASSERT_TRUE(waitUntil([&] { return screen.mentions().size() == 1; }));
    gate.open();
    zelt::test::drainJobs();
    // The held load has now been let go with its three rows. Still seeing one row shows that its
    // late result did not replace the newer one.
    EXPECT_EQ(screen.mentions().size(), 1u);
}

TEST(ClinicalScreen, ChoosingAMedicationOnTheTimelineOpensIt) {
    Fixture fixture(Arguments{{"clinicalTab", "timeline"}});
    ClinicalScreen screen(fixture.model);
    screen.resize(1200, 800);
    screen.show();
    TimelineRowsView* rows = screen.timeline()->rows();
    ASSERT_EQ(rows->rows().size(), 1u);
    // Hovering fills the line of text that invites the click, which is checked next.
    rows->hoverRow(0);
    EXPECT_NE(screen.timeline()->line()->text().indexOf(QStringLiteral("Click to see every mention.")), -1);
    // The signal is emitted directly, so the test covers what the screen does with a click and not
    // the mouse handling of the view.
    emit rows->rowClicked(QString::fromStdString(rows->rows()[0].id));
    EXPECT_EQ(screen.tab(), ClinicalTab::medications);
    EXPECT_EQ(screen.selected(), std::optional<std::string>(rows->rows()[0].id));
}

// The View menu's shorter and longer period change the stored period; the timeline follows at
// once: its picker, its caption and its rows.
TEST(ClinicalScreen, TheTimelineFollowsEveryChangeOfItsPeriod) {
    // Fixing the current day keeps the periods from drifting with the real clock: Ramipril's last
    // mention, 2024-05-20, stays inside the last 10 years and outside the last month.
    Fixture fixture(Arguments{{"clinicalTab", "timeline"}, {"now", "2026-11-20"}});
    ClinicalScreen screen(fixture.model);
    screen.resize(1200, 800);
    screen.show();
    fixture.model.selection = SidebarItem::clinical;
    MedicationTimeline& timeline = *screen.timeline();
    // The first checks need the stored period to start at all time; the steps below are counted
    // from there.
    ASSERT_EQ(timeline.rows()->rows().size(), 1u);
    EXPECT_TRUE(timeline.caption()->text().endsWith(QStringLiteral("all time")));

    fixture.model.stepRange(-1);  // 10 years
    EXPECT_TRUE(timeline.caption()->text().endsWith(QStringLiteral("last 10 years"))) << timeline.caption()->text().toStdString();
    EXPECT_EQ(timeline.findChild<RangePicker*>()->raw(), "10Y");
    EXPECT_EQ(timeline.rows()->rows().size(), 1u);
    for (int step = 0; step < 5; ++step) fixture.model.stepRange(-1);  // down to the last month
    EXPECT_EQ(timeline.findChild<RangePicker*>()->raw(), "1M");
    // With the last month chosen, the 2023 and 2024 mentions are both too old, so the placeholder
    // takes the place of the rows.
    EXPECT_TRUE(timeline.showsPlaceholder());
    fixture.model.stepRange(+1);
    EXPECT_TRUE(timeline.caption()->text().endsWith(QStringLiteral("last 3 months")));
}

// Chooses a period as the user does, with the picker's button.
void choosePeriod(MedicationTimeline& timeline, const QString& title) {
    // Buttons are found by their visible text, so the title passed in must match the label
    // exactly, as "3Y" or "All" do.
    for (QAbstractButton* button : timeline.findChild<RangePicker*>()->findChildren<QAbstractButton*>()) {
        if (button->text() == title) return button->click();
    }
    // This records a failure without stopping the test, so the caller carries on with the period
    // unchanged and later checks may fail as well.
    ADD_FAILURE() << "no period button " << title.toStdString();
}

// The last year of the axis sits at its right edge; its label is drawn whole, inside the strip.
TEST(ClinicalScreen, TheTimelinesAxisLabelsStayWithinTheStrip) {
    Fixture fixture(Arguments{{"clinicalTab", "timeline"}, {"now", "2026-11-20"}});
    ClinicalScreen screen(fixture.model);
    // The label positions depend on the width of the strip, so the same check runs on a narrow, a
    // medium and a wide window.
    for (const QSize size : {QSize(1160, 700), QSize(1720, 1000), QSize(2360, 1340)}) {
        screen.resize(size);
        screen.show();
        MedicationTimeline& timeline = *screen.timeline();
        choosePeriod(timeline, QStringLiteral("3Y"));
        // Pending layout and repaint events have to run first, because the strip's size is read
        // right after this.
        QApplication::processEvents();
        TimelineAxisStrip* axis = timeline.axis();
        ASSERT_NE(axis, nullptr);
        // The strip is painted onto a device that records each text with its box, so the labels
        // can be measured without comparing pixels.
        zelt::test::DrawnTexts drawn(axis->size());
        axis->render(&drawn);
        // With the day fixed at 2026-11-20, three years back reaches into November 2023, so 2024
        // is the first year to begin on the axis. The label 2027 lies just past the current day,
        // which puts it closest to the right edge.
        EXPECT_EQ(drawn.joined().toStdString(), "2024|2025|2026|2027");
        for (const zelt::test::DrawnText& label : drawn.texts()) {
            EXPECT_GE(label.box.left(), 0) << label.text.toStdString();
            EXPECT_LE(label.box.right(), axis->width()) << label.text.toStdString() << " at " << size.width();
        }
    }
}

// A medication whose only mention lies ahead of the axis would be a row with an empty chart in
// a short period: the period shows that nothing falls into it. All time shows the mention.
TEST(ClinicalScreen, APeriodWithNothingToDrawShowsThePlaceholder) {
    Fixture fixture(Arguments{{"clinicalTab", "timeline"}, {"now", "2026-11-20"}});
    zelt::Database& db = fixture.model.library()->db();
    // The date is about half a year after the fixed current day, so this mention lies in the
    // future for every period that ends near today.
    db.run("INSERT INTO medications (doc_id, page, date, name, dose, frequency, status) VALUES "
           "('d1', 1, '2027-06-01', 'Metformin', '500 mg', '1-0-1', 'recommended')", {});
    const auto before = fixture.model.revision();
    fixture.model.reload();
    // Waiting for two medications as well as a new revision makes sure the added row has reached
    // the model before the screen is built.
    ASSERT_TRUE(waitUntil([&] { return fixture.model.revision() > before && fixture.model.medications().size() == 2; }));
    ClinicalScreen screen(fixture.model);
    screen.resize(1160, 700);
    screen.show();
    MedicationTimeline& timeline = *screen.timeline();
    choosePeriod(timeline, QStringLiteral("1M"));
    EXPECT_TRUE(timeline.showsPlaceholder());
    EXPECT_TRUE(timeline.rows()->rows().empty());
    // Neither medication counts: Ramipril was last mentioned in 2024, and Metformin's only mention
    // is in June 2027.
    EXPECT_EQ(timeline.caption()->text().toStdString(), "0 medications mentioned, last month");

    choosePeriod(timeline, QStringLiteral("All"));
    ASSERT_EQ(timeline.rows()->rows().size(), 2u);
    EXPECT_FALSE(timeline.showsPlaceholder());
    const TimelineDomain domain = timeline.domain();
    // For all time the axis must stretch past the current day, at least to the mention on
    // 2027-06-01, or the Metformin row would have nothing drawn in it.
    EXPECT_GE(domain.upper, *zelt::Clinical::day("2027-06-01"));
}

}  // namespace
}  // namespace zeltara::clinical
