#include <gtest/gtest.h>

#include <QEvent>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionProgressBar>
#include <QVBoxLayout>

#include "Zeltara/Views/BusyBarStyle.hpp"
#include "tests/support/WaitUntil.hpp"

namespace zeltara::test {
namespace {

// Every region a widget is asked to paint.
class BusyPaints final : public QObject {
public:
    explicit BusyPaints(QWidget& widget) { widget.installEventFilter(this); }
    std::vector<QRegion> regions;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) regions.push_back(static_cast<QPaintEvent*>(event)->region());
        return false;
    }
};

// A row that draws a busy bar in one small part of itself, as a list row does.
class CornerBar final : public QWidget {
public:
    CornerBar(QRect bar, QPoint offset) : bar_(bar), offset_(offset) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.translate(offset_);
        QStyleOptionProgressBar option;
        option.initFrom(this);
        option.rect = bar_;
        option.minimum = 0;
        option.maximum = 0;
        style()->drawControl(QStyle::CE_ProgressBar, &option, &painter, this);
    }

private:
    QRect bar_;
    QPoint offset_;
};

// A bar without a measure is seen to move while it is shown; one with a measure stays put.
TEST(BusyBarStyle, ABusyBarMovesAMeasuredOneStaysStill) {
    BusyBarStyle style;
    QProgressBar bar;
    bar.setStyle(&style);
    bar.setTextVisible(false);
    bar.setRange(0, 0);
    bar.resize(200, 10);
    bar.show();
    const QImage first = bar.grab().toImage();
    EXPECT_TRUE(zelt::test::waitUntil([&] { return bar.grab().toImage() != first; }));

    bar.setRange(0, 100);
    bar.setValue(40);
    const QImage measured = bar.grab().toImage();
    bar.repaint();
    EXPECT_EQ(bar.grab().toImage(), measured);
}

// Each frame of the sweep repaints the bar's own area, not the widget that drew it.
TEST(BusyBarStyle, AFrameRepaintsOnlyTheBar) {
    struct Case {
        const char* name;
        QRect bar;      // as the widget's painter sees it
        QPoint offset;  // where that painter is moved to
        QRect onWidget;
    };
    const Case cases[] = {
        {"bar in a corner", QRect(10, 10, 60, 8), QPoint(), QRect(10, 10, 60, 8)},
        {"bar drawn through a moved painter", QRect(0, 0, 60, 8), QPoint(200, 90), QRect(200, 90, 60, 8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BusyBarStyle style;
        CornerBar row(c.bar, c.offset);
        row.setStyle(&style);
        row.resize(300, 120);
        BusyPaints paints(row);
        row.show();
        ASSERT_TRUE(zelt::test::waitUntil([&] { return paints.regions.size() >= 5; }));
        // The first paint is the whole row being shown; the sweep's frames follow.
        for (std::size_t i = 1; i < paints.regions.size(); ++i) {
            const QRect painted = paints.regions[i].boundingRect();
            EXPECT_TRUE(paints.regions[i].subtracted(c.onWidget).isEmpty())
                << "frame " << i << " repainted " << painted.width() << " x " << painted.height() << " at "
                << painted.x() << ", " << painted.y();
        }
    }
}

// No timer runs for a bar that is not on the screen; it moves again when it is.
TEST(BusyBarStyle, NoTimerRunsForABarOutOfSight) {
    BusyBarStyle style;
    QScrollArea area;
    area.setStyle(&style);
    area.resize(240, 100);
    auto* column = new QWidget;
    column->setStyle(&style);
    auto* layout = new QVBoxLayout(column);
    auto* bar = new QProgressBar;
    bar->setStyle(&style);
    bar->setTextVisible(false);
    bar->setRange(0, 0);
    bar->setFixedSize(160, 10);
    layout->addWidget(bar);
    layout->addSpacing(1000);
    area.setWidget(column);
    area.show();
    ASSERT_TRUE(zelt::test::waitUntil([&] { return style.animating(); }));

    // Scrolled out of the view, then hidden: both stop the timer; each return starts it again.
    area.verticalScrollBar()->setValue(area.verticalScrollBar()->maximum());
    EXPECT_TRUE(zelt::test::waitUntil([&] { return !style.animating(); }));
    area.verticalScrollBar()->setValue(0);
    EXPECT_TRUE(zelt::test::waitUntil([&] { return style.animating(); }));

    bar->hide();
    EXPECT_TRUE(zelt::test::waitUntil([&] { return !style.animating(); }));
    bar->show();
    EXPECT_TRUE(zelt::test::waitUntil([&] { return style.animating(); }));
    // Frames asked for by the timer, not by a grab.
    BusyPaints paints(*bar);
    EXPECT_TRUE(zelt::test::waitUntil([&] { return paints.regions.size() >= 3; }));
    const QImage shown = bar->grab().toImage();
    EXPECT_TRUE(zelt::test::waitUntil([&] { return bar->grab().toImage() != shown; }));
}

}  // namespace
}  // namespace zeltara::test
