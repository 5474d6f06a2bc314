// Renders every shared view with sample data into PNGs, light and dark, for looking at:
//   zeltara_gallery [output folder]     (default: gallery)
// Runs offscreen. The web view needs QTWEBENGINE_DISABLE_SANDBOX=1 when run as root.

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QEventLoop>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>
#include <functional>

#include "Zeltara/Gallery/SampleList.hpp"
#include "Zeltara/Shared/InMemoryUserDefaults.hpp"
#include "Zeltara/Shared/SeriesColor.hpp"
#include "Zeltara/Measurements/Sparkline.hpp"
#include "Zeltara/Views/Card.hpp"
#include "Zeltara/Views/ChartDomains.hpp"
#include "Zeltara/Views/Chip.hpp"
#include "Zeltara/Views/FlowLayout.hpp"
#include "Zeltara/Views/Look.hpp"
#include "Zeltara/Views/PdfPageView.hpp"
#include "Zeltara/Views/RangePicker.hpp"
#include "Zeltara/Views/ReadingsTable.hpp"
#include "Zeltara/Views/SampleCharts.hpp"
#include "Zeltara/Views/SectionedList.hpp"
#include "Zeltara/Views/SearchField.hpp"
#include "Zeltara/Views/SnippetHighlight.hpp"
#include "Zeltara/Views/SparklineView.hpp"
#include "Zeltara/Views/Thumbnail.hpp"
#include "Zeltara/Views/TrendChart.hpp"
#include "Zeltara/Views/WebView.hpp"

using namespace zeltara;

namespace {

// Set once at the start of main; save() builds each path from it.
QString outputDir;
// "light" or "dark", changed by main before each pass, so that the second pass doesn't overwrite
// the pictures of the first.
QString suffix;
// One store for all charts, pickers and tables of the run: what one picture writes into it is
// still there for the next, and for the dark pass.
InMemoryUserDefaults defaults;
// A fixed moment, noon on 15 June 2026, used wherever a view asks for the time, so that pictures
// don't change with the day they are made.
const zelt::Date now = zelt::calendar::localMidnight(2026, 6, 15).value() + std::chrono::hours(12);

// Runs a nested event loop instead of sleeping, so timers, loading and repainting go on during the
// wait.
void wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// A window-coloured frame with a margin around the view, so that each picture shows the view
// as it stands on a screen.
QWidget* framed(QWidget* view, int margin = 16) {
    // The layout makes the view a child of the frame, so deleting the frame deletes the view too.
    // The stretch takes up spare height, which keeps the view at the top.
    auto* frame = new QWidget;
    frame->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->addWidget(view);
    layout->addStretch(1);
    return frame;
}

// Grabs the widget with its children into a file such as gallery/cards-light.png. A failed write
// is reported on stderr and the run goes on with the next picture. Two renders with the same name
// would overwrite each other.
void save(QWidget* widget, const QString& name) {
    const QString path = outputDir + u'/' + name + u'-' + suffix + QStringLiteral(".png");
    if (!widget->grab().save(path)) std::fprintf(stderr, "Could not write %s\n", qPrintable(path));
    else std::printf("%s\n", qPrintable(path));
}

// Makes one picture from start to end: build the view, show it in a frame, let it settle, change
// it if asked, save it and delete it. The optional hook gets the frame rather than the view, so it
// finds its widget with findChild. The wait is for views that need time after showing, such as
// those that load a file.
void render(const QString& name, QSize size, const std::function<QWidget*()>& build,
            const std::function<void(QWidget*)>& before = {}, int waitMs = 0) {
    QWidget* frame = framed(build());
    frame->resize(size);
    frame->show();
    // Lets the pending layout and show events run first, so that the hook meets widgets with their
    // final positions and sizes.
    QApplication::processEvents();
    if (before) before(frame);
    if (waitMs) wait(waitMs);
    // The hook and the wait may have queued further layout or repaint events; these are handled
    // before the grab.
    QApplication::processEvents();
    save(frame, name);
    delete frame;
}

// The glucose chart's inputs, shared by several pictures, which then change single fields. The
// events are spread by the same number of days as the series, so both cover one period.
TrendChartInputs glucose(std::size_t days, bool pause) {
    TrendChartInputs in;
    in.series = {samples::daily(days, now, 5.4, SeriesColor::documents, "Glucose", pause)};
    in.range = TimeRange::all;
    in.height = 220;
    in.band = ReferenceBand{4.0, 6.0, "Reference 4–6 mmol/L", false};
    in.annotations = samples::events(6, now, double(days));
    return in;
}

// Fills in what the pictures don't vary: the shared defaults, the fixed clock and callbacks that
// do nothing. The two bindings may be left out, and are then null.
TrendChart* chart(TrendChartInputs in, DateBinding* linked = nullptr, DateBinding* selected = nullptr) {
    return new TrendChart(std::move(in), defaults, [] { return now; }, linked, selected,
                          {[](const ChartPoint&) {}, [](const ChartAnnotation&) {}, [] {}});
}

// Moves the pointer over the plot at a fraction of its width, as the mouse would.
void hover(TrendChart* c, double fraction) {
    // The position comes from the scene's own scale, so the plot must have its final size before
    // this is called. With a plot starting at 40 and 700 wide, a fraction of 0.3 gives 40 + 210 =
    // 250.
    TrendPlot* plot = c->plot();
    const ChartScene s = plot->scene();
    const QPointF at(s.scale.plot.x + fraction * s.scale.plot.width, s.scale.plot.y + s.scale.plot.height / 2);
    QMouseEvent move(QEvent::MouseMove, at, plot->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // Delivered at once and not queued, which is why the event can live on the stack.
    QApplication::sendEvent(plot, &move);
}

// The trend chart in its main states: hovered, stepped through, two series, bars, compact and
// empty.
void charts() {
    render(QStringLiteral("trend-chart"), {820, 380}, [] {
        auto* c = chart(glucose(730, true), nullptr, new DateBinding(qApp));
        // The chart has no final size while it is being built. A timer of zero fires once events
        // run, which render() allows only after showing the frame. Naming the chart as context
        // drops the call if the chart is gone by then.
        QTimer::singleShot(0, c, [c] { hover(c, 0.3); });
        return c;
    }, {}, 50);
    render(QStringLiteral("trend-chart-keyboard"), {820, 380}, [] {
        TrendChartInputs in = glucose(60, false);
        // Raw smoothing and no annotations leave just the daily readings to step through.
        in.smoothing = Smoothing::raw;
        in.annotations.clear();
        auto* c = chart(in, new DateBinding(qApp), new DateBinding(qApp));
        QTimer::singleShot(0, c, [c] {
            c->plot()->setFocus();
            // Four separate steps back, as each one starts from the place the last one reached.
            for (int i = 0; i < 4; ++i) c->plot()->step(-1, std::nullopt);
        });
        return c;
    }, {}, 50);
    render(QStringLiteral("trend-chart-compare"), {820, 340}, [] {
        TrendChartInputs in;
        in.series = {samples::daily(365, now, 130, SeriesColor::documents, "Systolic", false),
                     samples::daily(365, now, 82, SeriesColor::secondary, "Diastolic", false)};
        // samples::daily is given no unit here, so blood pressure sets it on each point of both
        // series.
        for (auto& s : in.series) for (auto& p : s.points) p.unit = "mmHg";
        in.range = TimeRange::y1;
        in.smoothing = Smoothing::weekly;
        in.height = 200;
        return chart(in);
    });
    render(QStringLiteral("trend-chart-bars"), {820, 320}, [] {
        TrendChartInputs in;
        ChartSeries steps = samples::daily(90, now, 8000, SeriesColor::appleHealth, "Steps", false);
        // Both assignments belong to the loop, joined by a comma. They come before the bucketing
        // below, which starts from these points.
        for (auto& p : steps.points) p.unit = "steps", p.flag.reset();
        // Groups the days by week: 90 days span about 13 weeks, so the chart has few enough bars
        // to tell apart.
        in.series = {steps.bucketed(zelt::CalendarComponent::weekOfYear)};
        in.range = TimeRange::m3;
        in.bars = true;
        in.height = 180;
        auto* c = chart(in);
        QTimer::singleShot(0, c, [c] { hover(c, 0.62); });
        return c;
    }, {}, 50);
    render(QStringLiteral("trend-chart-compact"), {360, 190}, [] {
        TrendChartInputs in = glucose(400, false);
        in.compact = true;
        in.height = 118;
        in.annotations.clear();
        return chart(in);
    });
    render(QStringLiteral("trend-chart-empty"), {600, 240}, [] {
        // No series at all, only a range and a hint, which makes this the chart's empty state.
        TrendChartInputs in;
        in.range = TimeRange::m3;
        in.emptyHint = "Results appear here once documents are processed.";
        return chart(in);
    });
}

// The smaller building blocks: cards with chips, a wrapping layout, search fields with a
// highlighted snippet, and the range picker closed and open.
void smallViews() {
    render(QStringLiteral("cards"), {760, 420}, [] {
        auto* box = new QWidget;
        auto* column = new QVBoxLayout(box);
        column->setSpacing(12);
        column->addWidget(new SectionHeader(QStringLiteral("Labs & Vitals"), QStringLiteral("12 measurements"),
                                            new StatusChip(zelt::IndexStatus::processed)));
        auto* row = new QHBoxLayout;
        auto* figure = new QLabel(QStringLiteral("5.4 mmol/L"));
        figure->setFont(look::font(TextStyle::title3));
        row->addWidget(new StatTile(QStringLiteral("Latest glucose"), figure));
        auto* spark = new SparklineView(Sparkline::condense({5.1, 5.6, 5.3, 6.2, 5.8, 5.9, 6.4, 5.7, 5.2, 5.5}, 28),
                                        SeriesColor::documents);
        spark->setFixedSize(65, 26);
        row->addWidget(new StatTile(QStringLiteral("Trend"), spark));
        row->addStretch(1);
        column->addLayout(row);
        auto* chips = new QWidget;
        auto* flow = new FlowLayout(6, 4, chips);
        using zelt::IndexStatus;
        // One chip for each status in the list, so that their colours and words can be compared
        // side by side.
        for (IndexStatus status :
             {IndexStatus::new_, IndexStatus::processing, IndexStatus::processed, IndexStatus::failed,
              IndexStatus::locked, IndexStatus::duplicate, IndexStatus::ignored})
            flow->addWidget(new StatusChip(status));
        flow->addWidget(new Chip(QStringLiteral("cardiology"), look::color(SystemColor::blue)));
        flow->addWidget(new FlagBadge(std::string("high"), false));
        flow->addWidget(new FlagBadge(std::string("low"), false));
        flow->addWidget(new FlagBadge(std::string("abnormal"), true));
        flow->addWidget(new FlagBadge(std::string("High"), false));  // not a flag word: nothing
        auto* content = new QLabel(QStringLiteral("Chips wrap onto further lines when the card is narrow."));
        content->setWordWrap(true);
        // The card is given a single content widget, so the text and the chips are stacked in one
        // of their own. Its margins are zero so that it adds no spacing around them.
        auto* inner = new QWidget;
        auto* innerColumn = new QVBoxLayout(inner);
        innerColumn->setContentsMargins(0, 0, 0, 0);
        innerColumn->addWidget(content);
        innerColumn->addWidget(chips);
        column->addWidget(new Card(QStringLiteral("Documents"), std::string("doc.text"), QStringLiteral("Show All"),
                                   [] {}, false, inner));
        return box;
    });
    render(QStringLiteral("flow-layout"), {380, 200}, [] {
        auto* box = new QWidget;
        auto* flow = new FlowLayout(6, 4, box);
        // The frame is 380 wide with 16 of margin on each side, which leaves 348: too narrow for
        // all the words on one line, so the wrapping shows.
        for (const char* word : {"blood", "kidney", "annual check-up", "cardiology", "thyroid", "x-ray",
                                 "a rather long tag that wraps", "vaccination", "eyes"})
            flow->addWidget(new Chip(QString::fromUtf8(word), look::color(SystemColor::accent)));
        return box;
    });
    render(QStringLiteral("search-field"), {520, 160}, [] {
        auto* box = new QWidget;
        auto* column = new QVBoxLayout(box);
        auto* empty = new SearchField(QStringLiteral("Search documents"), std::nullopt);
        auto* filled = new SearchField(QStringLiteral("Search documents"), std::nullopt);
        filled->setText(QStringLiteral("glucose"));
        column->addWidget(empty);
        column->addWidget(filled);
        const std::string open(snippet::openMarker), close(snippet::closeMarker);
        // The sample mixes the highlight markers with quotes, ellipses and literal bold tags, to
        // show how text that looks like markup comes out.
        auto* snippetLabel = new QLabel(highlightedHtml("…the doctor wrote \u00ABfasting " + open + "glucose" + close +
                                                        " slightly raised\u00BB, repeat " + open + "glucose" + close +
                                                        " <b>in</b> 3 months…"));
        // Set outright, because a label otherwise guesses from its text whether it holds HTML.
        snippetLabel->setTextFormat(Qt::RichText);
        column->addWidget(snippetLabel);
        return box;
    });
    render(QStringLiteral("range-picker"), {560, 90}, [] {
        return new RangePicker("1Y", defaults, [] { return now; }, [](const std::string&) {});
    });
    render(QStringLiteral("range-picker-custom"), {560, 300}, [] {
        // The custom dates are stored before the picker is built, so they are there from its first
        // look at the defaults. They stay in the shared store after this picture.
        TimeRange::setCustom(defaults, zelt::calendar::localMidnight(2025, 11, 3).value(), zelt::calendar::localMidnight(2026, 2, 20).value());
        auto* picker = new RangePicker("Custom", defaults, [] { return now; }, [](const std::string&) {});
        return picker;
    }, [](QWidget* frame) {
        // The popup is a window of its own: picture it inside the frame.
        auto* picker = frame->findChild<RangePicker*>();
        QFrame* editor = picker->editor();
        picker->openEditor();
        // The start, 1 March, lies after the end, 1 January, on purpose: the picture shows the
        // editor with its dates the wrong way round.
        picker->setEditedDates(zelt::calendar::localMidnight(2026, 3, 1).value(), zelt::calendar::localMidnight(2026, 1, 1).value());
        // A separate window wouldn't be part of the frame's grab, so the editor is turned into an
        // ordinary child of the frame. Qt hides a widget when its parent changes, so show() has to
        // come last. The 16 lines it up with the frame's margin.
        editor->hide();
        editor->setWindowFlags(Qt::Widget);
        editor->setParent(frame);
        editor->move(16, 50);
        editor->show();
    });
}

// Draws a pale ellipse on a grey gradient, a stand-alone picture for the thumbnails, and returns
// its path.
QString writeSamplePicture(const QString& folder) {
    QImage image(1200, 800, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient gradient(0, 0, 1200, 800);
    gradient.setColorAt(0, QColor(30, 30, 40));
    gradient.setColorAt(1, QColor(200, 200, 210));
    // A new QImage starts with undefined pixels, so the gradient must cover the whole of it before
    // anything else is drawn.
    p.fillRect(image.rect(), gradient);
    p.setBrush(QColor(240, 240, 240));
    p.drawEllipse(QPointF(600, 400), 260, 330);
    // Ends painting before the image is saved.
    p.end();
    const QString path = folder + QStringLiteral("/sample-scan.png");
    image.save(path);
    return path;
}

// Writes a PDF of three pages and returns its path. Positions are in the writer's own units, 1200
// to the inch by default, so 600 is half an inch.
QString writeSamplePdf(const QString& folder) {
    const QString path = folder + QStringLiteral("/sample.pdf");
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter p(&writer);
    for (int page = 1; page <= 3; ++page) {
        // The writer already starts on a first page; asking for one there as well would put a
        // blank page in front.
        if (page > 1) writer.newPage();
        QFont f(QStringLiteral("Inter"));
        f.setPointSize(20);
        p.setFont(f);
        p.drawText(QRect(600, 600, 8000, 800), QStringLiteral("Laboratory report — page %1").arg(page));
        // The painter keeps its own copy of the font, so a new size counts only after another
        // setFont().
        f.setPointSize(11);
        p.setFont(f);
        // Twelve lines from 1800 down to 6200, with values from 5.0 to 6.1, so the last one passes
        // the printed limit of 6.0. At 11 points a line is about 183 units high and fits its step
        // of 400.
        for (int line = 0; line < 12; ++line)
            p.drawText(QRect(600, 1800 + line * 400, 8000, 400), QStringLiteral("Glucose (fasting)    %1 mmol/L    4.0–6.0").arg(QString::number(5.0 + line / 10.0, 'f', 1)));
    }
    // The file is complete only once the painter has ended, and the caller loads it straight
    // after.
    p.end();
    return path;
}

// Views that read files. Their input is written into the given folder first, and again in the
// second pass under the same names.
void fileViews(const QString& folder) {
    const QString picture = writeSamplePicture(folder);
    render(QStringLiteral("thumbnails"), {460, 170}, [picture] {
        auto* row = new QWidget;
        auto* layout = new QHBoxLayout(row);
        const std::filesystem::path file = picture.toStdString();
        using File = std::optional<std::filesystem::path>;
        // The three cases side by side: a picture that exists, no path at all, and a path to a
        // file that isn't there.
        for (const File& path : {File(file), File(), File(file.string() + ".missing")}) {
            auto* thumb = new Thumbnail(path, 256);
            thumb->setFixedSize(128, 128);
            layout->addWidget(thumb);
        }
        return row;
    }, {}, 400);

    const QString pdfPath = writeSamplePdf(folder);
    render(QStringLiteral("pdf-view"), {520, 560}, [pdfPath] {
        // Belongs to the application and not to the view, so it is still there while render()
        // deletes the view. Each pass adds one, freed when the application ends.
        auto* document = new QPdfDocument(qApp);
        document->load(pdfPath);
        auto* view = new PdfPageView(document, 2, [](int) {});
        view->setMinimumHeight(500);
        return view;
    }, {}, 300);
}

// Pictures a small page written here and, where the sample library has it, a real viewer. Both get
// a longer wait, since a web page loads and draws after the widget is already on screen.
void webView(const QString& folder) {
    const QString html = folder + QStringLiteral("/viewer.html");
    QFile file(html);
    if (file.open(QIODevice::WriteOnly)) {
        file.write("<html><body style='font-family:sans-serif;background:#335;color:#eef'>"
                   "<h2>Study viewer</h2><p>A local page with its files beside it.</p>"
                   "<div style='width:200px;height:120px;background:#88a;border-radius:12px'></div></body></html>");
        file.close();
    }
    render(QStringLiteral("web-view"), {520, 320}, [html, folder] {
        auto* view = new WebView(html);
        // The page lies directly in this folder, so the folder holds everything it may need.
        view->setAllowedFolder(folder);
        view->setMinimumHeight(280);
        return view;
    }, {}, 1500);

    // The chest CT disc's own viewer in the sample library, kept to its study folder.
    const QString study = QStringLiteral(ZELT_SAMPLE_LIBRARY "/CT hrudn\u00EDka 2024");
    // Without the sample library only this second picture is left out; the first has been saved by
    // then.
    if (!QFileInfo::exists(study + QStringLiteral("/3D/viewer.html"))) return;
    render(QStringLiteral("web-view-disc-viewer"), {760, 560}, [study] {
        auto* view = new WebView(study + QStringLiteral("/3D/viewer.html"));
        // The study folder and not the 3D folder inside it, so the viewer can also reach the
        // study's files beside its own.
        view->setAllowedFolder(study);
        view->setMinimumHeight(520);
        return view;
    }, {}, 1500);
}

// The readings table with single readings, with daily averages, and empty.
void tables() {
    const ChartSeries series = samples::daily(40, now, 5.4, SeriesColor::documents, "Glucose", false);
    render(QStringLiteral("readings-table"), {820, 470}, [series] {
        ReadingsTableInputs in{samples::readingsOf(series, 14), false, QStringLiteral("Glucose"), QStringLiteral("Glucose"),
                               QStringLiteral("last 3 months"), QStringLiteral("Values from documents are shown as printed."), false};
        auto* table = new ReadingsTable(in, defaults, new DateBinding(qApp), {[] {}, {}, [] { return true; }});
        // Copying before the table is handed over makes the picture show the state a copy leaves
        // behind.
        table->copyCSV();
        return table;
    });
    render(QStringLiteral("readings-table-daily"), {820, 300}, [series] {
        std::vector<Reading> rows = samples::readingsOf(series, 5);
        // Turns single readings into daily ones: a value of 5.4 gets the span 5.0 to 6.0 and a
        // count of 24. Each reading must have a value, as it is read unchecked. The links are
        // cleared, so no row points to a document.
        for (Reading& r : rows) r.low = *r.value - 0.4, r.high = *r.value + 0.6, r.count = 24, r.links.clear();
        ReadingsTableInputs in{rows, true, QStringLiteral("Average"), QStringLiteral("Heart rate"), QStringLiteral("last month"), {}, false};
        return new ReadingsTable(in, defaults, nullptr, {});
    });
    render(QStringLiteral("readings-table-empty"), {820, 200}, [] {
        ReadingsTableInputs in{{}, false, QStringLiteral("Glucose"), QStringLiteral("Glucose"), QStringLiteral("last month"), {}, false};
        return new ReadingsTable(in, defaults, nullptr, {[] {}, {}, {}});
    });
}

// The sectioned list with results grouped as on the Labs screen: a selected row with a flag,
// a hovered row, a folded section; then scrolled, with the header of the section at the top
// pinned, and pushed up by the next; and empty.
void lists() {
    // One list for all four pictures: each painter shares it, and the sections below come from it
    // too, which keeps the painter's row positions right.
    auto data = std::make_shared<const samples::SampleList>(samples::resultList());
    const auto make = [data](int height) {
        auto* list = new SectionedList(samples::resultPainter(data));
        list->setFolded("Urine", true);
        list->setSections(data->sections);
        list->setSelectedId("LDL");
        // The frames are 32 taller than the list, 640 to 608 and 300 to 268, which is the margin
        // of 16 above and below.
        list->setFixedHeight(height);
        return list;
    };
    const auto hoverOver = [](SectionedList* list, const char* id) {
        // The id must belong to a row that the layout contains, since the result of the lookup is
        // used unchecked.
        const QPoint at = list->entryRect(*list->layout().entryOf(id)).center();
        // The rectangle is in the viewport's coordinates, so the event goes to the viewport and
        // not to the list. The old position of -1, -1 lies outside, as if the pointer had just
        // come in.
        QHoverEvent hover(QEvent::HoverMove, at, list->viewport()->mapToGlobal(at), QPoint(-1, -1));
        QApplication::sendEvent(list->viewport(), &hover);
    };
    render(
        QStringLiteral("sectioned-list"), {420, 640}, [make] { return make(608); },
        [hoverOver](QWidget* frame) { hoverOver(frame->findChild<SectionedList*>(), "Glucose"); });
    render(
        QStringLiteral("sectioned-list-pinned"), {420, 300}, [make] { return make(268); },
        [](QWidget* frame) {
            auto* list = frame->findChild<SectionedList*>();
            // Scrolls 12 pixels past the top of HDL, a row in the middle of Lipids, so that
            // section's own header has scrolled away. This runs in the hook because a scroll bar
            // limits a value to its range, which is known only after the layout.
            list->verticalScrollBar()->setValue(list->layout().top(*list->layout().entryOf("HDL")) + 12);
        });
    render(
        QStringLiteral("sectioned-list-pushed"), {420, 300}, [make] { return make(268); },
        [](QWidget* frame) {
            auto* list = frame->findChild<SectionedList*>();
            const SectionedLayout& layout = list->layout();
            // Stops 14 pixels before the next header reaches the top. The pinned header is 30
            // high, so 16 of it are pushed out of view.
            list->verticalScrollBar()->setValue(
                layout.top(*layout.headerEntry(*layout.sectionOfKey("Kidney & electrolytes"))) - 14);
        });
    render(QStringLiteral("sectioned-list-empty"), {420, 300}, [data] {
        // The painter still has its data, but no sections are set, so the list has no rows and
        // shows the empty state.
        auto* list = new SectionedList(samples::resultPainter(data));
        list->setEmptyState("magnifyingglass", QStringLiteral("No Results for \u201Cferritin\u201D"),
                            QStringLiteral("Check the spelling or try a new search."));
        list->setFixedHeight(268);
        return list;
    });
}

}  // namespace

int main(int argc, char* argv[]) {
    zelt::calendar::pinLocalZone();
    // Qt needs this set before the application object exists, for the web view's sake.
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    outputDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("gallery");
    // An output folder that exists already counts as success.
    if (!QDir().mkpath(outputDir)) {
        std::fprintf(stderr, "Could not create %s\n", qPrintable(outputDir));
        return 1;
    }
    // The generated input files live in a folder of their own inside the output, apart from the
    // pictures, so they can be deleted as a whole.
    const QString samplesDir = outputDir + QStringLiteral("/.samples");
    QDir().mkpath(samplesDir);
    // Only the exact value "0" turns the web pictures off; when the variable is unset the text is
    // empty and they are made.
    const bool withWeb = qEnvironmentVariable("ZELT_GALLERY_WEB") != QStringLiteral("0");
    // The look and the suffix are set before any view is built, so each pass creates all its
    // widgets afresh in its own appearance and saves them under its own names.
    for (Appearance appearance : {Appearance::light, Appearance::dark}) {
        look::apply(app, appearance);
        suffix = appearance == Appearance::light ? QStringLiteral("light") : QStringLiteral("dark");
        charts();
        smallViews();
        fileViews(samplesDir);
        tables();
        lists();
        if (withWeb) webView(samplesDir);
    }
    // Removed only after both passes, as the dark one uses the folder again.
    QDir(samplesDir).removeRecursively();
    return 0;
}
