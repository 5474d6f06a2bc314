/*
 * Runs Qt widgets and their models inside the test application and checks what ends up on screen,
 * in the clipboard, in preferences or on disk. Results that arrive through the event loop or a
 * worker thread are waited for with waitUntil, processEvents or drainJobs; results expected at
 * once are checked without waiting, so the presence or absence of a wait is part of what is
 * tested. The thumbnail cache, the clipboard and the application's appearance belong to the whole
 * process, so the cases that change the cache or the appearance set a known state first and put it
 * back last. Callbacks passed to widgets mostly capture locals by reference, which lets a case
 * change an answer or read what was written.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QPdfWriter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTextDocument>
#include <QThreadPool>
#include <QVBoxLayout>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "Zeltara/Shared/InMemoryUserDefaults.hpp"
#include "Zeltara/Views/Chip.hpp"
#include "Zeltara/Views/FlowLayout.hpp"
#include "Zeltara/Views/PdfPageView.hpp"
#include "Zeltara/Views/RangePicker.hpp"
#include "Zeltara/Views/ReadingsTable.hpp"
#include "Zeltara/Views/ReadingsTableModel.hpp"
#include "Zeltara/Views/ScrollColumn.hpp"
#include "Zeltara/Views/SearchField.hpp"
#include "Zeltara/Views/SnippetHighlight.hpp"
#include "Zeltara/Views/Thumbnail.hpp"
#include "Zeltara/Views/ThumbnailCache.hpp"
#include "Zeltara/Views/WebView.hpp"
#include "tests/shared/TestDates.hpp"
#include "tests/support/CameraPictures.hpp"
#include "tests/support/DocumentFixtures.hpp"
#include "tests/support/TempDir.hpp"
#include "tests/support/WaitUntil.hpp"

using namespace zeltara;
using test::local;
using zelt::test::waitUntil;

namespace {

// A widget whose size hint is the size it was given, so the layout figures below depend on neither
// font nor style.
class FixedBox final : public QWidget {
public:
    FixedBox(int w, int h) : size_(w, h) {}
    QSize sizeHint() const override { return size_; }

private:
    QSize size_;
};

// The gaps are 10 across and 4 down, as the expected rectangles show: b starts at 40 + 10 = 50,
// and c at 20 + 4 = 24.
TEST(FlowLayoutWidget, PlacesChildrenInRows) {
    QWidget host;
    auto* flow = new FlowLayout(10, 4, &host);
    auto* a = new FixedBox(40, 10);
    auto* b = new FixedBox(30, 20);
    auto* c = new FixedBox(20, 10);
    auto* hidden = new FixedBox(500, 500);
    for (QWidget* w : {static_cast<QWidget*>(a), static_cast<QWidget*>(hidden), static_cast<QWidget*>(b),
                       static_cast<QWidget*>(c)})
        flow->addWidget(w);
    // Hidden while it already sits second in the layout. If its 500 by 500, or even the gap after
    // it, were counted, none of the figures below would hold.
    hidden->hide();
    // All three on one row: 40 + 10 + 30 + 10 + 20 = 110 wide, and as high as the tallest, 20.
    EXPECT_EQ(flow->sizeHint(), QSize(110, 20));
    // One pixel short of 110, so c moves to a second row: 20 + 4 + 10 = 34.
    EXPECT_EQ(flow->heightForWidth(109), 34);
    flow->setGeometry(QRect(0, 0, 109, 100));
    EXPECT_EQ(a->geometry(), QRect(0, 0, 40, 10));
    EXPECT_EQ(b->geometry(), QRect(50, 0, 30, 20));
    EXPECT_EQ(c->geometry(), QRect(0, 24, 20, 10));  // wrapped below the taller child
}

// Blocks added after the area is shown still follow its width: wrapped text never scrolls
// sideways, and a column taller than the area scrolls up and down.
TEST(ScrollColumn, BlocksAddedLaterFollowTheWidthAndScrollOnlyVertically) {
    QScrollArea area;
    // The margins are left, top, right, bottom; the two sides take 12 each, which is the 24
    // subtracted from the viewport at the end.
    QVBoxLayout* column = scrollColumn(area, {.margins = {12, 10, 12, 10}, .spacing = 4});
    ASSERT_EQ(column->parentWidget(), area.widget());
    area.resize(300, 200);
    area.show();
    for (int i = 0; i < 12; ++i) {
        auto* text = new QLabel(QStringLiteral("words that wrap to the width given ").repeated(6));
        text->setWordWrap(true);
        column->addWidget(text);
    }
    column->addStretch(1);
    // The labels are laid out again from posted events, so the scroll range grows only once the
    // event loop has run. The checks after this rely on that layout being done.
    ASSERT_TRUE(waitUntil([&] { return area.verticalScrollBar()->maximum() > 0; }));
    EXPECT_EQ(area.frameShape(), QFrame::NoFrame);
    EXPECT_FALSE(area.horizontalScrollBar()->isVisible());
    EXPECT_EQ(area.widget()->width(), area.viewport()->width());
    EXPECT_LE(column->itemAt(0)->widget()->width(), area.viewport()->width() - 24);
}

// Follows one picture through the cache at two sizes, then lets an outdated decode finish late,
// then asks for files that give no picture.
TEST(ThumbnailCache, KeysBySizeAndDropsDecodesForAnEarlierFile) {
    zelt::test::TempDir dir;
    const std::filesystem::path path = dir / "scan.png";
    QImage picture(400, 200, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    ASSERT_TRUE(picture.save(QString::fromStdString(path.string())));

    ThumbnailCache& cache = ThumbnailCache::shared();
    // The cache is shared by the whole process, and the decode count checked below has to start
    // from here.
    cache.clear();
    Thumbnail small(path, 100);
    ASSERT_TRUE(waitUntil([&] { return !small.image().isNull(); }));
    // The number is the longest side: 400 by 200 brought to 100 is a quarter, so 100 by 50. With
    // 300 it becomes 300 by 150.
    EXPECT_EQ(small.image().size(), QSize(100, 50));
    // A larger request is decoded afresh rather than handed the smaller picture.
    Thumbnail large(path, 300);
    ASSERT_TRUE(waitUntil([&] { return !large.image().isNull(); }));
    EXPECT_EQ(large.image().size(), QSize(300, 150));
    // The same size again comes from the cache at once.
    Thumbnail again(path, 100);
    // Checked without waiting: a cached picture has to be there as soon as the constructor
    // returns.
    EXPECT_EQ(again.image().size(), QSize(100, 50));
    // Three thumbnails, two decodes: one for each size, none for the repeat.
    EXPECT_EQ(cache.decodeCount(), 2);

    // A slow decode of the first file finishes after the view moved on to a second one.
    std::atomic<bool> release{false};
    cache.setDecoder([&](const std::filesystem::path& file, int maxPixel) {
        if (file.filename() == "slow.png") {
            while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            QImage slow(10, 10, QImage::Format_RGB32);
            slow.fill(Qt::red);
            return slow;
        }
        return ThumbnailCache::decode(file, maxPixel);
    });
    // The view asks for the slow file and is pointed at the first picture before that decode can
    // end. The first picture is already cached at 100, so it shows at once.
    Thumbnail reused(std::filesystem::path("/nowhere/slow.png"), 100);
    reused.setPath(path);
    EXPECT_EQ(reused.image().size(), QSize(100, 50));  // cached
    // Set before the jobs are drained: a decode still looping on the flag would never end.
    release = true;
    zelt::test::drainJobs();
    // The late red picture is 10 by 10, so an unchanged 100 by 50 shows that it did not replace
    // the current one.
    EXPECT_EQ(reused.image().size(), QSize(100, 50));
    EXPECT_TRUE(cache.cached("/nowhere/slow.png", 100).isNull()) << "a superseded decode is dropped";
    // The decoder refers to release, a local of this case, so it must not stay behind in the
    // shared cache. By now the jobs that used it have been drained.
    cache.setDecoder({});

    // No file, or not a picture: the placeholder, nothing cached.
    Thumbnail none(std::nullopt, 100);
    EXPECT_TRUE(none.image().isNull());
    const std::filesystem::path missing = path.string() + ".missing";
    Thumbnail broken(missing, 100);
    zelt::test::drainJobs();
    EXPECT_TRUE(broken.image().isNull());
    EXPECT_TRUE(cache.cached(missing, 100).isNull());
    cache.clear();
}

// The path and the requested size are the same before and after, so the cache has to notice the
// replacement from the file itself.
TEST(ThumbnailCache, APhotoReplacedUnderTheSameNameGetsANewThumbnail) {
    zelt::test::TempDir dir;
    const std::filesystem::path file = dir / "photo.png";
    const QString path = QString::fromStdString(file.string());
    QImage first(300, 100, QImage::Format_RGB32);
    first.fill(Qt::red);
    ASSERT_TRUE(first.save(path));
    ThumbnailCache& cache = ThumbnailCache::shared();
    cache.clear();
    Thumbnail before(file, 100);
    ASSERT_TRUE(waitUntil([&] { return !before.image().isNull(); }));
    // 300 by 100 brought to a longest side of 100 gives a height of 33.3, kept as 33.
    EXPECT_EQ(before.image().size(), QSize(100, 33));

    // Another photo under the same name, with another size and date.
    QImage second(100, 200, QImage::Format_RGB32);
    second.fill(Qt::blue);
    ASSERT_TRUE(second.save(path));
    // Two saves in quick succession can get the same time on a file system with a coarse clock;
    // five more seconds make the dates differ for certain.
    std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) + std::chrono::seconds(5));
    // The lookup already misses before a thumbnail asks for the new photo, so the old picture
    // cannot be shown even briefly.
    EXPECT_TRUE(cache.cached(file, 100).isNull());
    Thumbnail after(file, 100);
    ASSERT_TRUE(waitUntil([&] { return !after.image().isNull(); }));
    // The new photo is upright, so its height is the longest side: 100 by 200 becomes 50 by 100.
    // The old one would still be 100 by 33, and red.
    EXPECT_EQ(after.image().size(), QSize(50, 100));
    EXPECT_EQ(after.image().pixelColor(10, 10), QColor(Qt::blue));
    EXPECT_EQ(cache.decodeCount(), 2);
    cache.clear();
}

// A photo cut short: its thumbnail is a warning sign on black, never the part of it that
// decoded, stretched or repeated as if it were the whole photo.
TEST(ThumbnailCache, ADamagedPhotosThumbnailIsAWarningSign) {
    zelt::test::TempDir dir;
    const std::filesystem::path file = dir / "cut.jpg";
    zelt::test::writeBytes(file, zelt::test::cameraPicture("camera-half.jpg"));
    ThumbnailCache& cache = ThumbnailCache::shared();
    cache.clear();
    Thumbnail thumbnail(file, 120);
    ASSERT_TRUE(waitUntil([&] { return !thumbnail.image().isNull(); }));
    const QImage& image = thumbnail.image();
    // The sign fills a square of the requested size, whatever the proportions of the photo. The
    // two pixels below tell its black ground from its yellow shape.
    EXPECT_EQ(image.size(), QSize(120, 120));
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(50, 78), QColor(255, 204, 0));  // the sign, beside its mark
    cache.clear();
}

// Escape has two stages: a field with text uses the key up to clear itself, while an empty one
// leaves it to whatever surrounds it. Each field also carries the name of its screen, against
// which a Find request is compared.
TEST(SearchField, EscapeClearsFirstAndFindFollowsTheScreen) {
    QWidget window;
    SearchField labs(QStringLiteral("Search"), std::string("labs"), &window);
    SearchField documents(QStringLiteral("Search"), std::string("documents"), &window);
    window.show();
    labs.setText(QStringLiteral("tsh"));
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(labs.lineEdit(), &escape);
    EXPECT_TRUE(escape.isAccepted());
    EXPECT_EQ(labs.text(), QString());
    // A separate event, so that its accepted flag speaks for the second press alone.
    QKeyEvent second(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(labs.lineEdit(), &second);
    EXPECT_FALSE(second.isAccepted());  // passes on, for example to close a sheet

    QApplication::setActiveWindow(&window);
    labs.findRequested(std::string("labs"));
    EXPECT_FALSE(documents.lineEdit()->hasFocus());
    // Here the documents field itself receives the request, but for another screen, and must leave
    // the focus where it is.
    documents.findRequested(std::string("labs"));
    EXPECT_FALSE(documents.lineEdit()->hasFocus());
}

// The text is escaped and the markers become a bold tag, so markup found in a document is shown as
// characters and not acted on.
TEST(SearchField, HighlightedSnippetIsEscapedText) {
    const std::string open(snippet::openMarker), close(snippet::closeMarker);
    const QString html = highlightedHtml("<img src=x> \u00ABa\u00BB " + open + "b&c" + close);
    EXPECT_TRUE(html.startsWith(QStringLiteral("&lt;img src=x&gt; \u00ABa\u00BB <b style=")));
    EXPECT_TRUE(html.endsWith(QStringLiteral(">b&amp;c</b>")));
    // A marker left in the result would appear as a stray character in the snippet.
    EXPECT_FALSE(html.contains(QString::fromStdString(open)));
}

TEST(WebView, SameFileAfterStandardising) {
    // Two spellings of one file: the "." step and the doubled slash both have to go before the
    // addresses compare equal. Different folders must stay different.
    EXPECT_EQ(standardizedFileUrl(QUrl::fromLocalFile(QStringLiteral("/disc/viewer/./index.html"))),
              standardizedFileUrl(QUrl::fromLocalFile(QStringLiteral("/disc//viewer/index.html"))));
    EXPECT_NE(standardizedFileUrl(QUrl::fromLocalFile(QStringLiteral("/disc/a/index.html"))),
              standardizedFileUrl(QUrl::fromLocalFile(QStringLiteral("/disc/b/index.html"))));
}

TEST(RangePicker, CustomPeriodEditing) {
    InMemoryUserDefaults defaults;
    const zelt::Date now = local(2024, 6, 15, 12);
    std::vector<std::string> written;
    // The clock is passed in, so "now" stays at noon on 15 June 2024 whatever the day of the run.
    // The last argument receives the period each time the picker writes one.
    RangePicker picker("1Y", defaults, [&] { return now; }, [&](const std::string& raw) { written.push_back(raw); });
    // The number counts years from the current one: 0 runs from 1 January 2024 to now, and -1 ends
    // on 31 December 2023.
    EXPECT_EQ(RangePicker::quickChoice(0, now).from, local(2024, 1, 1));
    EXPECT_EQ(RangePicker::quickChoice(0, now).to, now);
    EXPECT_EQ(RangePicker::quickChoice(-1, now).to, local(2023, 12, 31));

    // Reversed dates are stored in order and the period becomes custom.
    picker.openEditor();
    picker.setEditedDates(local(2024, 5, 1), local(2024, 2, 1));
    picker.apply();
    // Exactly one entry: opening the editor and setting its dates write nothing, apply does.
    EXPECT_EQ(written, std::vector<std::string>{"Custom"});
    EXPECT_EQ(defaults.string("range.customFrom"), "2024-02-01");
    EXPECT_EQ(defaults.string("range.customTo"), "2024-05-01");
    EXPECT_FALSE(picker.editing());

    // Cancel stores nothing; Show All Time keeps the stored dates.
    picker.openEditor();
    // The quick choice alters only the dates being edited; since cancel follows, the stored start
    // is still February 2024.
    picker.chooseQuickly(-1);
    picker.cancel();
    EXPECT_EQ(defaults.string("range.customFrom"), "2024-02-01");
    picker.openEditor();
    picker.showAllTime();
    // Only the period changes to "All". The custom dates stay in the preferences, ready for the
    // next time a custom period is wanted.
    EXPECT_EQ(written.back(), "All");
    EXPECT_EQ(defaults.string("range.customTo"), "2024-05-01");
}

// Makes a reading from the three values the cases vary. The id is what selection() and rowOf() go
// by, and context is left at its default so that the tooltip case can set it on one row only.
Reading row(std::int64_t id, zelt::Date date, double value) {
    Reading r;
    r.id = id;
    r.date = date;
    r.value = value;
    r.valueText = "x";
    r.unit = "g/L";
    r.series = "Document";
    r.source = "Lab";
    return r;
}

TEST(ReadingsTable, OneCopiedRowIsSaidInTheSingular) {
    InMemoryUserDefaults defaults;
    DateBinding selected;
    ReadingsTableInputs in;
    in.readings = {row(1, local(2024, 3, 1), 1)};
    ReadingsTable table(in, defaults, &selected, {});
    table.copyCSV();
    EXPECT_EQ(table.message(), QStringLiteral("Copied 1 row"));
}

TEST(ReadingsTable, CopiesSortedRowsAndLinksItsSelectionToTheChart) {
    InMemoryUserDefaults defaults;
    DateBinding selected;
    ReadingsTableInputs in;
    // Given oldest first, so the newest-first order found in the clipboard must come from the
    // table.
    in.readings = {row(1, local(2024, 3, 1), 1), row(2, local(2024, 3, 3), 2)};
    ReadingsTable table(in, defaults, &selected, {});
    table.copyCSV();
    EXPECT_EQ(table.message(), QStringLiteral("Copied 2 rows"));
    // The leading line break shows that the date begins its row. The field after it is empty, and
    // the value follows as 2.
    EXPECT_TRUE(QApplication::clipboard()->text().contains(QStringLiteral("\n2024-03-03,,2,")));
    EXPECT_LT(QApplication::clipboard()->text().indexOf(QStringLiteral("2024-03-03")),
              QApplication::clipboard()->text().indexOf(QStringLiteral("2024-03-01")));  // newest first

    // A date on the chart halfway between selects the earlier row, whose date is written back.
    selected.setValue(local(2024, 3, 2));
    // 2 March is one day from either row, and the tie goes to the earlier, id 1. The table answers
    // the binding directly, with no turn of the event loop in between.
    EXPECT_EQ(table.selection(), 1);
    EXPECT_EQ(selected.value(), local(2024, 3, 1));

    zelt::test::TempDir dir;
    const QString path = QString::fromStdString((dir / "out.csv").string());
    table.saveCSV(path);
    EXPECT_EQ(table.message(), QStringLiteral("Saved out.csv"));
    // The parent folder does not exist, so the file cannot be created. The failure is reported
    // through the same message that announces a successful save.
    table.saveCSV(QString::fromStdString((dir / "no-such-folder" / "out.csv").string()));
    EXPECT_TRUE(table.message()->startsWith(QStringLiteral("Could not save: ")));
}

TEST(ReadingsTable, ContextTooltipShowsTheDocumentsTextAsWritten) {
    ReadingsTableModel model;
    Reading withContext = row(1, local(2024, 3, 1), 1);
    withContext.context = "<b>fasting</b> & rested";
    Reading withoutContext = row(2, local(2024, 3, 2), 2);
    model.setRows({withContext, withoutContext}, readings::Layout::readings, QStringLiteral("Glucose"));
    int contextColumn = -1;
    // The column is looked up by its key, since its position depends on the layout chosen in
    // setRows. The rows are likewise found by id and not by the order they were passed in.
    for (int c = 0; c < model.columnCount(); ++c) {
        if (model.columnKey(c) == readings::Column::context) contextColumn = c;
    }
    ASSERT_GE(contextColumn, 0);
    const int first = model.rowOf(1);
    QTextDocument shown;  // a tooltip is shown as rich text whenever it looks like it
    // Reads the tooltip the way Qt would show it. Were the text passed on unescaped, its tags
    // would be taken as formatting and the plain text would be "fasting & rested".
    shown.setHtml(model.data(model.index(first, contextColumn), Qt::ToolTipRole).toString());
    EXPECT_EQ(shown.toPlainText(), QStringLiteral("<b>fasting</b> & rested"));
    // An invalid value means no tooltip at all, where an empty string would still count as an
    // answer.
    EXPECT_FALSE(model.data(model.index(model.rowOf(2), contextColumn), Qt::ToolTipRole).isValid());
}

// The preference names a file to which the table exports by itself, but a table on a screen that
// is not in front must leave it alone.
TEST(ReadingsTable, ExportHookOnlyOnTheScreenInFront) {
    zelt::test::TempDir dir;
    InMemoryUserDefaults defaults;
    const std::string path = (dir / "hook.csv").string();
    defaults.set("testExportCSV", path);
    ReadingsTableInputs in;
    in.readings = {row(1, local(2024, 3, 1), 1)};
    bool inFront = false;
    // The third callback tells whether the screen is in front. It reads the local flag through a
    // reference, so the same table gets a different answer later.
    ReadingsTable table(in, defaults, nullptr, {{}, {}, [&] { return inFront; }});
    table.show();
    EXPECT_FALSE(std::filesystem::exists(path));
    inFront = true;
    // Setting the flag tells the table nothing; it is the second reading, passed through
    // setInputs, that makes it ask again.
    in.readings.push_back(row(2, local(2024, 3, 2), 2));
    table.setInputs(in);  // the number of readings changed: checked again
    EXPECT_TRUE(std::filesystem::exists(path));
}

}  // namespace

namespace {

// Writes a PDF with the given number of pages, each bearing its number, and returns its path. The
// name is fixed, so a second call with the same folder replaces the first file.
QString writePdf(const zelt::test::TempDir& dir, int pages) {
    const QString path = QString::fromStdString((dir / "doc.pdf").string());
    QPdfWriter writer(path);
    QPainter painter(&writer);
    for (int i = 0; i < pages; ++i) {
        // A new writer already stands on its first page, so a break is needed only before the
        // second and later ones.
        if (i) writer.newPage();
        painter.drawText(QPointF(500, 500), QStringLiteral("Page %1").arg(i + 1));
    }
    // Ending the painter completes the PDF, which the caller goes on to load.
    painter.end();
    return path;
}

// Page numbers here start at 1, while those of the Qt navigator inside the view start at 0.
TEST(PdfPageView, KeepsThePageInStep) {
    zelt::test::TempDir dir;
    QPdfDocument document;
    ASSERT_EQ(document.load(writePdf(dir, 8)), QPdfDocument::Error::None);
    std::vector<int> written;
    PdfPageView view(&document, 3, [&](int page) { written.push_back(page); });
    view.resize(400, 500);
    view.show();
    // The starting page is reached only after the view has been shown and events have run.
    ASSERT_TRUE(waitUntil([&] { return view.currentPage() == 3; }));
    // The two ends differ: 0 is raised to page 1, while 99 in a document of 8 pages is ignored and
    // not lowered to 8.
    view.setPage(0);  // below 1: the first page
    EXPECT_EQ(view.currentPage(), 1);
    view.setPage(99);  // beyond the last page: stays
    EXPECT_EQ(view.currentPage(), 1);
    view.setDocument(&document);  // the same object keeps its place
    EXPECT_EQ(view.currentPage(), 1);
    // The user paging on: the new page is written back on the next turn of the event loop.
    view.view()->pageNavigator()->jump(6, {}, 0);
    // Navigator page 6 is page 7 here. The jump itself must not write it back; that happens later,
    // from the event loop.
    EXPECT_TRUE(written.empty() || written.back() != 7);
    ASSERT_TRUE(waitUntil([&] { return !written.empty() && written.back() == 7; }));
    EXPECT_EQ(view.page(), 7);
}

// Counts the resizes of a widget. Past `limit` in one count it swallows them: that ends a chain
// of resizes that would otherwise never give the event loop back.
class ResizeCounter final : public QObject {
public:
    static constexpr int limit = 20;
    // Filters the events of the watched widget ahead of the widget itself. Qt removes the filter
    // when the counter is destroyed.
    explicit ResizeCounter(QWidget& watched) { watched.installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::Resize) return false;
        // Returning true keeps the event from the widget: the first 20 resizes pass, and the 21st
        // and later ones stop here.
        return ++count > limit;
    }
};

TEST(PdfPageView, EveryHeightSettlesInOneLayoutPass) {
    // A page fitted to the width is taller than some heights only while the scroll bar is away:
    // a bar that came and went with it changed the width again, and the page, without end.
    zelt::test::TempDir dir;
    QPdfDocument document;
    ASSERT_EQ(document.load(writePdf(dir, 1)), QPdfDocument::Error::None);
    PdfPageView view(&document, 1, [](int) {});
    view.resize(420, 300);
    view.show();
    QApplication::processEvents();
    // Attached after the first layout, so the resizes of showing the view are not counted.
    ResizeCounter resizes(*view.view()->viewport());
    const int width = view.view()->viewport()->width();
    std::vector<int> unsettled;
    // The page is A4, about 1.41 times as high as it is wide, so at a width near 420 it is
    // somewhat under 600 high. The sweep therefore starts where the page is too tall and ends
    // where it fits, passing the critical heights in steps of 2.
    for (int height = 400; height <= 760; height += 2) {
        resizes.count = 0;
        view.resize(420, height);
        QApplication::processEvents();
        // A second turn catches resizes that the first one posted, which would otherwise be
        // counted under the next height.
        QApplication::processEvents();
        // One resize of the page's viewport, and nothing left to do afterwards.
        if (resizes.count > 1) unsettled.push_back(height);
        // A constant width shows that the scroll bar does not come and go and take its room with
        // it.
        EXPECT_EQ(view.view()->viewport()->width(), width) << height;
    }
    // The message is put together only when the check fails, so front() is not reached on an empty
    // list.
    EXPECT_TRUE(unsettled.empty()) << unsettled.size() << " heights took more than one pass, the first " << unsettled.front();
}

}  // namespace

#include <QLabel>

#include "Zeltara/Views/Look.hpp"

namespace {

TEST(Look, LabelsTakeTheirColourAgainWhenTheAppearanceChanges) {
    auto& app = *static_cast<QApplication*>(QCoreApplication::instance());
    look::apply(app, Appearance::light);
    QLabel label(QStringLiteral("caption"));
    // The colour is given by its role and not as a fixed value, so it can be looked up again under
    // another appearance.
    look::setTextColor(label, SystemColor::secondaryText);
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(0x6E6E73));
    look::apply(app, Appearance::dark);
    // The label picks up its new colour while events are handled, so they have to run before its
    // palette is read.
    QApplication::processEvents();
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(0x9B9BA1));
    // The appearance applies to the whole application; ending on light keeps dark out of the cases
    // that follow.
    look::apply(app, Appearance::light);
}

}  // namespace
