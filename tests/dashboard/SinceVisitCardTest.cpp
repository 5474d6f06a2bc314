#include <gtest/gtest.h>

#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include "Zeltara/Dashboard/SinceVisitCard.hpp"
#include "Zeltara/Views/RowButton.hpp"
#include "tests/model/ModelHarness.hpp"

namespace zeltara::dashboard {
namespace {

using zeltara::test::Harness;
using zeltara::test::waitUntil;

// Content built a moment ago is shown on the next turn of the event loop; content taken away
// is hidden at once. So "present" means not hidden on purpose, whether drawn yet or not.
bool present(const QWidget& root, const QWidget* widget) {
    for (const QWidget* w = widget; w && w != &root; w = w->parentWidget())
        if (w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide)) return false;
    return true;
}

bool showsPresent(const QWidget& root, const QString& text) {
    for (const QLabel* label : root.findChildren<QLabel*>())
        if (label->text() == text && present(root, label)) return true;
    return false;
}

RowButton* line(const QWidget& root, const QString& name) {
    for (RowButton* button : root.findChildren<RowButton*>())
        if (button->accessibleName() == name && present(root, button)) return button;
    return nullptr;
}

// A check-up in September and a cardiology visit in July, each with an HbA1c, and a lab
// report in November with a newer one.
struct SinceVisitCardTest : ::testing::Test {
    Harness harness{{{"now", "2026-11-20"}}};
    AppModel& model = harness.startAndSettle();

    void SetUp() override {
        zelt::Database& db = model.library()->db();
        const auto document = [&](const char* id, const char* date, const char* title) {
            db.run("INSERT INTO documents (id, sha256, path, filename, file_type, status, title, doc_date, added_at) "
                   "VALUES (?, ?, ?, ?, 'pdf', 'processed', ?, ?, '2026-01-01T00:00:00Z')",
                   {std::string(id), std::string(id) + "x", std::string(id) + ".pdf", std::string(id) + ".pdf",
                    std::string(title), std::string(date)});
        };
        document("heart", "2026-07-01", "Cardiology letter");
        document("gp", "2026-09-01", "Check-up letter");
        document("lab", "2026-11-01", "Lab report");
        const auto event = [&](const char* id, const char* date, const char* title) {
            db.run("INSERT INTO events (doc_id, date, title) VALUES (?, ?, ?)",
                   {std::string(id), std::string(date), std::string(title)});
        };
        event("heart", "2026-07-01", "Cardiology consultation");
        event("gp", "2026-09-01", "Annual check-up");
        const auto hba1c = [&](const char* id, const char* date, double value) {
            db.run("INSERT INTO observations (doc_id, page, date, category, name, value_num, unit, value_norm, unit_norm) "
                   "VALUES (?, 1, ?, 'lab', 'HbA1c', ?, '%', ?, '%')",
                   {std::string(id), std::string(date), value, value});
        };
        hba1c("heart", "2026-06-28", 6.4);
        hba1c("gp", "2026-08-30", 6.1);
        hba1c("lab", "2026-11-01", 5.8);
    }

    void choose(SinceVisitCard& card, const QString& label) {
        auto* menuButton = card.findChild<QPushButton*>(QStringLiteral("sinceVisitMenu"));
        ASSERT_NE(menuButton, nullptr);
        ASSERT_NE(menuButton->menu(), nullptr);
        for (QAction* action : menuButton->menu()->actions())
            if (action->text() == label) return action->trigger();
        FAIL() << "no menu entry " << label.toStdString();
    }
};

TEST_F(SinceVisitCardTest, ShowsTheVisitsLinesAndKeepsThemPerVisit) {
    SinceVisitCard card(model);
    card.resize(900, 400);
    card.show();
    const QString fromCheckup = QStringLiteral("HbA1c: 6.1 to 5.8 %, \u22120.3");
    ASSERT_TRUE(waitUntil([&] { return line(card, fromCheckup) != nullptr; }));
    EXPECT_TRUE(showsPresent(card, QStringLiteral("1 document dated after it")));
    EXPECT_EQ(card.findChild<QPushButton*>(QStringLiteral("sinceVisitMenu"))->text(),
              QStringLiteral("1 Sep 2026 \u2014 Annual check-up"));

    // Another visit: a progress line until its own lines arrive, never the other visit's.
    choose(card, QStringLiteral("1 Jul 2026 \u2014 Cardiology consultation"));
    EXPECT_EQ(line(card, fromCheckup), nullptr);
    EXPECT_TRUE(showsPresent(card, QStringLiteral("Comparing with this visit\u2026")));
    const QString fromCardiology = QStringLiteral("HbA1c: 6.4 to 5.8 %, \u22120.6");
    ASSERT_TRUE(waitUntil([&] { return line(card, fromCardiology) != nullptr; }));
    EXPECT_TRUE(showsPresent(card, QStringLiteral("2 documents dated after it")));

    // Back to the check-up: its lines are held, so they show at once.
    choose(card, QStringLiteral("1 Sep 2026 \u2014 Annual check-up"));
    EXPECT_NE(line(card, fromCheckup), nullptr);
    EXPECT_FALSE(showsPresent(card, QStringLiteral("Comparing with this visit\u2026")));

    // A result line opens the measurement on Labs & Vitals.
    model.compareMetric = std::string("Weight");
    ASSERT_TRUE(waitUntil([&] { return line(card, fromCheckup)->isVisible(); }));
    line(card, fromCheckup)->click();
    EXPECT_EQ(model.selectedMetric(), "HbA1c");
    EXPECT_EQ(model.compareMetric(), std::nullopt);
    EXPECT_EQ(model.selection(), SidebarItem::labs);
}

}  // namespace
}  // namespace zeltara::dashboard
