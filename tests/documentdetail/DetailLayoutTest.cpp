// The detail pane in the narrowest column the window gives it: the Details tab and the page
// text wrap within it instead of being cut or scrolling sideways; wide tables scroll in their
// own block.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>

#include <string>
#include <utility>

#include "Zeltara/DocumentDetail/DocumentDetailPane.hpp"
#include "Zeltara/DocumentDetail/DocumentEditView.hpp"
#include "Zeltara/DocumentDetail/PageTextPane.hpp"
#include "Zeltara/Views/SidewaysScrollArea.hpp"
#include "tests/model/ModelHarness.hpp"

namespace zeltara::test {
namespace {

// Every widget of `kind` lies within the scroll area's viewport, at no less than its own
// minimum width.
template <typename Kind>
void expectWithin(const QScrollArea& scroll, const char* what) {
    const QWidget* viewport = scroll.viewport();
    for (const Kind* widget : scroll.widget()->findChildren<Kind*>()) {
        if (!widget->isVisible()) continue;
        const QRect shown(widget->mapTo(viewport, QPoint(0, 0)), widget->size());
        EXPECT_GE(shown.left(), 0) << what;
        EXPECT_LE(shown.right(), viewport->width()) << what << ' ' << widget->metaObject()->className();
    }
}

// A text document of one page with the given transcription.
std::pair<DocRow, zelt::PageFile> textDocument(std::string transcription) {
    DocRow row;
    row.id = "d";
    row.fileType = zelt::FileType::text;
    zelt::PageFile page;
    page.page = 1;
    page.transcription = std::move(transcription);
    return {row, page};
}

bool hasLabel(const QWidget& widget, const QString& text) {
    for (const QLabel* label : widget.findChildren<QLabel*>()) {
        if (label->text() == text) return true;
    }
    return false;
}

TEST(DetailLayout, TheDetailsTabFitsTheNarrowestColumnAndShowsARenamedRow) {
    Harness harness;
    harness.put("Labs/a.txt", "Blood count\n");
    AppModel& model = harness.startAndSettle();
    model.selection = SidebarItem::documents;
    const DocRow row = model.documents().front();

    DocumentDetailPane pane(model);
    pane.resize(490, 640);  // the right side of the smallest window
    pane.show();
    pane.showDocument(QString::fromStdString(row.id));
    pane.setTab("details");
    auto* split = pane.findChild<QSplitter*>();
    ASSERT_NE(split, nullptr);
    split->setSizes({240, 250});  // the reading column at its least
    QApplication::processEvents();

    DocumentEditView* edit = pane.editView();
    ASSERT_NE(edit, nullptr);
    const QScrollArea& scroll = *edit->scrollArea();
    EXPECT_LE(scroll.widget()->width(), scroll.viewport()->width());
    EXPECT_FALSE(scroll.horizontalScrollBar()->isVisible());
    expectWithin<QPushButton>(scroll, "button");
    expectWithin<QLineEdit>(scroll, "field");
    expectWithin<QLabel>(scroll, "label");
    for (const QPushButton* button : scroll.widget()->findChildren<QPushButton*>()) {
        EXPECT_GE(button->width(), button->minimumSizeHint().width()) << button->text().toStdString();
    }
    EXPECT_TRUE(hasLabel(*edit, QString::fromStdString(row.path)));

    // A rename reloads the row: the file rows show the new path, what was typed stays.
    edit->findChildren<QLineEdit*>().front()->setText(QStringLiteral("typed"));
    DocRow renamed = row;
    renamed.path = "Labs/2024 blood count.txt";
    renamed.filename = "2024 blood count.txt";
    model.documents = std::vector<DocRow>{renamed};
    EXPECT_EQ(pane.editView(), edit);
    EXPECT_TRUE(hasLabel(*edit, QStringLiteral("Labs/2024 blood count.txt")));
    EXPECT_FALSE(hasLabel(*edit, QString::fromStdString(row.path)));
    EXPECT_EQ(edit->findChildren<QLineEdit*>().front()->text(), QStringLiteral("typed"));
}

TEST(DetailLayout, PageTextWrapsAndAWideTableScrollsInItsOwnBlock) {
    const auto [row, page] = textDocument(
        "The patient was seen for a routine check of blood pressure and reported no complaints since the last "
        "visit in the spring.\n"
        "| Analyte | Result | Unit | Reference range | Flag | Comment from the laboratory |\n"
        "|---|---|---|---|---|---|\n"
        "| Haemoglobin | 138 | g/L | 120-160 | normal | measured twice, the second sample was haemolysed |\n"
        "After the table.");
    PageTextPane pane(row, {page}, "orig", 1, std::nullopt, "", std::nullopt, {});
    pane.resize(260, 600);
    pane.show();
    QApplication::processEvents();

    auto* scroll = pane.findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_LE(scroll->widget()->width(), scroll->viewport()->width());
    const auto labels = scroll->widget()->findChildren<QLabel*>();
    const auto prose = std::find_if(labels.begin(), labels.end(),
                                    [](const QLabel* label) { return label->text().startsWith("The patient"); });
    ASSERT_NE(prose, labels.end());
    EXPECT_LE((*prose)->mapTo(scroll->viewport(), QPoint((*prose)->width(), 0)).x(), scroll->viewport()->width());
    EXPECT_GT((*prose)->height(), 2 * (*prose)->fontMetrics().lineSpacing());  // wrapped

    auto* table = scroll->widget()->findChild<SidewaysScrollArea*>();
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(table->scrolls());
    EXPECT_TRUE(table->horizontalScrollBar()->isVisible());
    EXPECT_GT(table->horizontalScrollBar()->maximum(), 0);
    // The whole table, scroll bar included, is on the page: nothing cut at the bottom.
    EXPECT_GE(table->height(), table->widget()->minimumSizeHint().height() + table->horizontalScrollBar()->height());
    // Scrolled to its end, the last column is in view.
    EXPECT_GE(table->horizontalScrollBar()->maximum() + table->viewport()->width(), table->widget()->minimumSizeHint().width());
}

// The page text column of a 1366 × 768 window, and a table a little wider than it: the widest
// column wraps before anything is cut, so the table needs no sideways bar and every cell shows
// whole. With room for it, no cell wraps.
TEST(DetailLayout, ATableSizesItsColumnsToTheirContentBeforeScrolling) {
    const auto [row, page] = textDocument(
        "Blood taken: 09.11.2026 07:40, fasting\n"
        "| Test | Result | Unit | Reference range |\n"
        "|---|---|---|---|\n"
        "| Glucose (fasting) | 5,9 | mmol/l | 3,9 – 5,6 |\n"
        "| Total cholesterol | 4,05 | mmol/l | < 5,00 |\n"
        "| eGFR | 89 | ml/min/1,73 m² | > 90 |");
    PageTextPane pane(row, {page}, "orig", 1, std::nullopt, "", std::nullopt, {});
    pane.show();
    for (const int width : {386, 900}) {
        pane.resize(width, 600);
        QApplication::processEvents();
        auto* scroll = pane.findChild<QScrollArea*>();
        ASSERT_NE(scroll, nullptr);
        auto* table = scroll->widget()->findChild<SidewaysScrollArea*>();
        ASSERT_NE(table, nullptr);
        EXPECT_FALSE(table->scrolls()) << width;
        EXPECT_FALSE(table->horizontalScrollBar()->isVisible()) << width;
        const QWidget* viewport = table->viewport();
        for (const QLabel* cell : table->widget()->findChildren<QLabel*>()) {
            const std::string text = cell->text().toStdString();
            const QRect shown(cell->mapTo(viewport, QPoint(0, 0)), cell->size());
            EXPECT_LE(shown.right(), viewport->width()) << text << " at " << width;
            EXPECT_LE(shown.bottom(), viewport->height()) << text << " at " << width;
            EXPECT_GE(cell->width(), cell->minimumSizeHint().width()) << text << " at " << width;
            EXPECT_GE(cell->height(), cell->heightForWidth(cell->width())) << text << " at " << width;
            if (width == 900) {
                EXPECT_EQ(cell->heightForWidth(cell->width()), cell->heightForWidth(10000)) << text << " wraps";
            }
        }
    }
}

TEST(DetailLayout, AnOffProcessNowSaysWhy) {
    DocRow row;
    row.id = "d";
    row.fileType = zelt::FileType::pdf;
    const std::string noKey = "Reading documents needs your OpenAI API key: add it in Settings (Ctrl+,).";
    const struct {
        std::optional<std::string> blocked;
        bool enabled;
    } cases[] = {{std::nullopt, true}, {noKey, false}, {"Documents are being read now.", false}};
    for (const auto& c : cases) {
        PageTextPane pane(row, {}, "en", 1, c.blocked, "", std::nullopt, {});
        const auto* button = pane.findChild<QPushButton*>(QStringLiteral("processNow"));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->isEnabled(), c.enabled);
        bool said = false;
        for (const QLabel* label : pane.findChildren<QLabel*>()) {
            if (c.blocked && label->text().contains(QString::fromStdString(*c.blocked))) said = true;
        }
        EXPECT_EQ(said, c.blocked.has_value()) << c.blocked.value_or("on");
        EXPECT_EQ(button->toolTip().toStdString(), c.blocked.value_or(""));
    }
}

}  // namespace
}  // namespace zeltara::test
