/*
 * Sends key, mouse and accessibility events to a real chart widget and reads the outcome from the
 * plot's own state, the two date bindings and the list of opened points. The linked date follows
 * the hover or the keyboard point, the selected date outlasts both, and opening goes through an
 * action callback. Harness wires these together, and steps within a test run in order because what
 * a key or click does depends on the state left before. One test compares rendered images instead.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include "Zeltara/Views/ChartDomains.hpp"
#include "Zeltara/Views/Look.hpp"
#include "Zeltara/Views/TrendChart.hpp"
#include "tests/views/ChartFixtures.hpp"

using namespace zeltara;

namespace {

// Owns a shown chart together with what it refers to. The chart takes pointers to the bindings and
// lambdas holding this, so a Harness must stay at its address; chart is declared last so that it
// is destroyed first, while the rest is still alive.
struct Harness {
    test::Period period;
    DateBinding linked;
    DateBinding selected;
    std::vector<ChartPoint> opened;
    std::unique_ptr<TrendChart> chart;

    explicit Harness(TrendChartInputs inputs, bool connectSelection = true) {
        chart = std::make_unique<TrendChart>(
            std::move(inputs), period.defaults, [this] { return period.now; }, &linked,
            connectSelection ? &selected : nullptr,
            TrendChartActions{[this](const ChartPoint& p) { opened.push_back(p); }, {}, [] {}});
        chart->resize(640, 400);
        chart->show();
        // Delivers pending show and layout events, so that the plot is laid out before positions
        // are computed.
        QApplication::processEvents();
    }

    // Qt offers an ignored key press to the parent widgets too, so false means that neither the
    // plot nor a parent took it.
    bool press(Qt::Key key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(chart->plot(), &event);
        return event.isAccepted();
    }

    // Where point i of the first series lies in plot coordinates. The scene is fetched on each
    // call, so the result fits the current size and data.
    QPointF at(std::size_t i) const {
        const ChartScene s = chart->plot()->scene();
        const ChartPoint& p = chart->prepared()[0].points[i];
        return {s.scale.x(p.date), s.scale.y(p.value)};
    }

    void mouse(QEvent::Type type, QPointF position) {
        // A move carries no button, the other events the left one. The tests send a release
        // without a press before it, relying on the release to act as the click.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, position, chart->plot()->mapToGlobal(position), button,
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(chart->plot(), &event);
    }

    zelt::Date date(std::size_t i) const { return chart->prepared()[0].points[i].date; }
};

TrendChartInputs tenPoints() {
    TrendChartInputs in;
    in.series = {test::dailySeries(10)};
    return in;
}

TEST(TrendChartWidget, KeysStepSelectAndEscape) {
    Harness h(tenPoints());
    EXPECT_TRUE(h.press(Qt::Key_Right));
    // With no point to start from, Right begins at the last one, index 9, not at the first.
    EXPECT_EQ(h.chart->plot()->keyIndex(), 9u);
    EXPECT_EQ(h.chart->plot()->announcement().right(8), QStringLiteral("10 of 10"));
    EXPECT_EQ(h.selected.value(), h.date(9));
    EXPECT_TRUE(h.press(Qt::Key_Home));
    EXPECT_EQ(h.chart->plot()->keyIndex(), 0u);
    EXPECT_EQ(h.linked.value(), h.date(0));
    EXPECT_FALSE(h.press(Qt::Key_Return));  // no document behind the point: passed on

    // Escape ends the keyboard point and the linked date but keeps the selection.
    EXPECT_TRUE(h.press(Qt::Key_Escape));
    EXPECT_FALSE(h.chart->plot()->keyIndex());
    EXPECT_FALSE(h.linked.value());
    EXPECT_EQ(h.selected.value(), h.date(0));
    EXPECT_FALSE(h.press(Qt::Key_Escape));  // nothing to end: passed on, to close a sheet
    EXPECT_FALSE(h.press(Qt::Key_A));

    // From the selection on the fourth point, Right moves to the fifth.
    h.selected.setValue(h.date(3));
    h.press(Qt::Key_Right);
    EXPECT_EQ(h.chart->plot()->keyIndex(), 4u);
    // A hover in a linked chart elsewhere takes the keyboard point away.
    h.linked.setValue(h.date(7));
    EXPECT_FALSE(h.chart->plot()->keyIndex());
    // The pair is the series index and the point index.
    EXPECT_EQ(h.chart->plot()->activePoint(), (ChartHover{0, 7}));
}

TEST(TrendChartWidget, ClickSelectsAndDoubleClickOpens) {
    TrendChartInputs in = tenPoints();
    in.series[0].points[4].docID = "doc-5";
    Harness h(in);
    h.mouse(QEvent::MouseMove, h.at(4));
    EXPECT_EQ(h.linked.value(), h.date(4));
    h.mouse(QEvent::MouseButtonRelease, h.at(4));
    EXPECT_EQ(h.selected.value(), h.date(4));
    EXPECT_EQ(h.chart->plot()->keyIndex(), 4u);
    EXPECT_TRUE(h.opened.empty());  // with a selection, a click selects
    h.mouse(QEvent::MouseButtonDblClick, h.at(4));
    ASSERT_EQ(h.opened.size(), 1u);
    EXPECT_EQ(h.opened[0].docID, "doc-5");

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(h.chart->plot(), &leave);
    EXPECT_FALSE(h.linked.value());

    // Without a selection a click opens the point at once.
    Harness plain(in, false);
    plain.mouse(QEvent::MouseMove, plain.at(4));
    plain.mouse(QEvent::MouseButtonRelease, plain.at(4));
    EXPECT_EQ(plain.opened.size(), 1u);
}

// The plot keeps its drawing without hover and selection between frames. After whatever
// changed, it draws what a plot made afresh in the same state draws.
TEST(TrendChartWidget, KeptDrawingFollowsEveryChange) {
    TrendChartInputs bars = tenPoints();
    bars.bars = true;
    TrendChartInputs other = tenPoints();
    other.series = {test::dailySeries(14, "Weight")};
    struct Case {
        const char* what;
        TrendChartInputs inputs;
        std::function<void(Harness&)> change;
    };
    // A change here must set the linked date itself, because kept starts with point 2 linked and
    // fresh with none. In the new-data case the inputs come first: point 12 exists in the 14-point
    // series but not in the ten-point one.
    const std::vector<Case> cases = {
        {"hover and selection moved", tenPoints(), [](Harness& h) { h.linked.setValue(h.date(7)), h.selected.setValue(h.date(1)); }},
        {"hover gone", tenPoints(), [](Harness& h) { h.linked.setValue(std::nullopt), h.selected.setValue(std::nullopt); }},
        {"new data", tenPoints(), [other](Harness& h) { h.chart->setInputs(other), h.linked.setValue(h.date(12)); }},
        {"resized", tenPoints(), [](Harness& h) { h.chart->resize(480, 400), h.linked.setValue(h.date(6)); }},
        {"another bar active", bars, [](Harness& h) { h.linked.setValue(h.date(8)); }},
        {"dark appearance", tenPoints(), [](Harness& h) {
             QApplication::setPalette(look::palette(Appearance::dark));
             h.linked.setValue(h.date(5));
         }},
    };
    const QPalette light = QApplication::palette();
    for (const Case& c : cases) {
        Harness kept(c.inputs);
        kept.linked.setValue(kept.date(2));
        kept.selected.setValue(kept.date(4));
        (void)kept.chart->plot()->grab();  // drawn once before the change
        // Fresh starts without a selection, so this one is cleared; changes that leave the
        // selection alone would otherwise end in different states.
        kept.selected.setValue(std::nullopt);
        c.change(kept);
        QApplication::processEvents();
        const QImage after = kept.chart->plot()->grab().toImage();
        Harness fresh(c.inputs);
        c.change(fresh);
        QApplication::processEvents();
        EXPECT_TRUE(after == fresh.chart->plot()->grab().toImage()) << c.what;
        // The palette belongs to the whole application, so it is put back before the next case,
        // and not before fresh has been drawn under the same one.
        QApplication::setPalette(light);
    }
}

// Finds the first button with exactly this text that would show whenever root does. Hidden ones
// are skipped, so null also covers a button that exists but is hidden.
QPushButton* button(QWidget& root, const QString& text) {
    for (QPushButton* b : root.findChildren<QPushButton*>()) {
        if (b->text() == text && b->isVisibleTo(&root)) return b;
    }
    return nullptr;
}

TEST(TrendChartWidget, KeyToggleAndEmptyState) {
    TrendChartInputs in = tenPoints();
    const zelt::Date start = in.series[0].points[0].date;
    // Ten events are one more than the key lists at first, hence "+1 earlier".
    for (int i = 0; i < 10; ++i) {
        in.annotations.push_back({"e" + std::to_string(i), start, "Event", "pills", {}, {}, {}});
    }
    Harness h(in);
    QPushButton* more = button(*h.chart, QStringLiteral("+1 earlier"));
    ASSERT_TRUE(more);
    more->click();
    QApplication::processEvents();
    EXPECT_TRUE(button(*h.chart, QStringLiteral("Show fewer")));

    TrendChartInputs none;
    none.range = TimeRange::m3;
    Harness empty(none);
    EXPECT_TRUE(button(*empty.chart, QStringLiteral("Show All Time")));
    bool found = false;
    for (QLabel* l : empty.chart->findChildren<QLabel*>()) found |= l->text() == QStringLiteral("No results in the past 3 months.");
    EXPECT_TRUE(found);
    // With all time already chosen there is no longer range to offer, so the button goes.
    none.range = TimeRange::all;
    empty.chart->setInputs(none);
    EXPECT_FALSE(button(*empty.chart, QStringLiteral("Show All Time")));
}

TEST(TrendChartWidget, CompactChartTakesNoKeyboard) {
    TrendChartInputs in = tenPoints();
    in.compact = true;
    in.height = 118;
    Harness h(in);
    EXPECT_EQ(h.chart->plot()->focusPolicy(), Qt::NoFocus);
    // Sending the event straight to the plot bypasses focus, so this shows that the key itself is
    // refused, not merely that focus is missing.
    EXPECT_FALSE(h.press(Qt::Key_Right));
    h.mouse(QEvent::MouseMove, h.at(2));
    h.mouse(QEvent::MouseButtonRelease, h.at(2));
    EXPECT_FALSE(h.chart->plot()->keyIndex());
    EXPECT_EQ(h.chart->plot()->height(), 118);
}

}  // namespace

#include <QAccessible>
#include <QAccessibleActionInterface>

namespace {

TEST(TrendChartWidget, ScreenReaderStepsLikeTheArrowKeys) {
    Harness h(tenPoints());
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(h.chart->plot());
    ASSERT_TRUE(element);
    EXPECT_TRUE(element->text(QAccessible::Name).startsWith(QStringLiteral("Chart of 10 values")));
    // The hint names no one platform's screen reader.
    EXPECT_EQ(element->text(QAccessible::Description),
              QStringLiteral("Use the left and right arrow keys, or adjust with your screen reader, to go through the "
                             "values one by one. Every value is also in the table below."));
    EXPECT_TRUE(element->text(QAccessible::Value).isEmpty());
    ASSERT_TRUE(element->actionInterface());
    // The first step lands on the last point although it is a decrease, just as the first Right
    // does with the keys.
    element->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
    EXPECT_EQ(h.chart->plot()->keyIndex(), 9u);
    element->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
    EXPECT_EQ(h.chart->plot()->keyIndex(), 8u);
    // Index 8 is the ninth daily point, hence the value 9 on 9 January.
    EXPECT_EQ(element->text(QAccessible::Value), QStringLiteral("9 mmol/L, 9 Jan 2024, Glucose"));
}

}  // namespace
