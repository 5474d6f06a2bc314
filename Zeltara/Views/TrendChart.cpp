/*
 * Lays out a time-series chart as a column of widgets: a unit caption, the plot, then a legend and
 * an event key, or a message when the prepared series have no points. The caption and the plot
 * live as long as the chart; the rest is deleted and made again by rebuild(), which runs at
 * construction, on new inputs and when the event list is expanded or collapsed. It prepares the
 * series first, because the legend, the key and the plot's domain are worked out from that
 * prepared copy.
 */
#include "Zeltara/Views/TrendChart.hpp"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ZeltCore/util/Numbers.hpp"
#include "Zeltara/Shared/UserDefaults.hpp"
#include "Zeltara/Views/AnnotationPill.hpp"
#include "Zeltara/Views/ChartDomains.hpp"
#include "Zeltara/Views/ChartLegend.hpp"
#include "Zeltara/Views/ChartTexts.hpp"
#include "Zeltara/Views/FlowLayout.hpp"
#include "Zeltara/Views/LegendItem.hpp"
#include "Zeltara/Views/Look.hpp"
#include "Zeltara/Views/SymbolIcons.hpp"
#include "Zeltara/Views/ActionTitle.hpp"

namespace zeltara {
namespace {

// Only the first chart shown in a run gets the keyboard test's presses.
bool testKeysUsed = false;

}  // namespace

// The static is filled by the first call, so a later call with other defaults still gets the first
// one's values. A missing key leaves its field empty.
TrendChartTestValues TrendChart::testValues(const UserDefaults& defaults) {
    static const TrendChartTestValues values = [&] {
        TrendChartTestValues v;
        auto number = [&](std::string_view key) -> std::optional<double> {
            const auto text = defaults.string(key);
            return text ? zelt::numbers::parseDouble(*text) : std::nullopt;
        };
        v.hover = number("testHover");
        v.select = number("testSelect");
        if (const auto keys = defaults.string("testChartKeys")) {
            if (const auto n = zelt::numbers::parseInteger(*keys)) v.keys = *n;
        }
        return v;
    }();
    return values;
}

// `defaults` is kept as a reference and must outlive the chart. The caption and the plot have to
// exist before rebuild() runs, since it uses both without a check.
TrendChart::TrendChart(TrendChartInputs inputs, const UserDefaults& defaults, std::function<zelt::Date()> now,
                       DateBinding* linkedDate, DateBinding* selectedDate, TrendChartActions actions, QWidget* parent)
    : QWidget(parent), inputs_(std::move(inputs)), defaults_(defaults), now_(std::move(now)), actions_(std::move(actions)) {
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(8);
    unit_ = new QLabel(this);
    unit_->setFont(look::font(TextStyle::caption2));
    unit_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    unit_->setTextFormat(Qt::PlainText);
    look::setTextColor(*unit_, SystemColor::secondaryText);
    layout_->addWidget(unit_);
    // The plot gets its own copy of onOpen. The last entry answers true once per process: with two
    // charts on screen, the first to ask gets the key presses and the second gets false.
    TrendPlot::Wiring wiring{linkedDate, selectedDate, actions_.onOpen, testValues(defaults), [] {
                                 if (testKeysUsed) return false;
                                 testKeysUsed = true;
                                 return true;
                             }};
    plot_ = new TrendPlot(std::move(wiring), this);
    layout_->addWidget(plot_);
    rebuild();
}

void TrendChart::setInputs(TrendChartInputs inputs) {
    inputs_ = std::move(inputs);
    rebuild();
}

void TrendChart::rebuild() {
    const PeriodContext period{defaults_, now_()};
    prepared_ = trend::prepared(inputs_.series, inputs_.smoothing, inputs_.compact, inputs_.bars);
    const bool empty = trend::pointCount(prepared_) == 0;
    // Deleting a child widget also takes it out of the layout and deletes its own children, so old
    // rows do not pile up. Both pointers go back to null because the code below makes one of the
    // two at most, and the next rebuild deletes both again.
    delete extras_;
    extras_ = nullptr;
    delete empty_;
    empty_ = nullptr;

    const auto unit = trend::unitCaption(prepared_);
    // Without a unit the label keeps its former text, which does not matter because it is hidden
    // here.
    unit_->setVisible(!empty && !inputs_.compact && unit);
    if (unit) {
        unit_->setText(QString::fromStdString(*unit));
        unit_->setAccessibleName(QStringLiteral("Unit: ") + QString::fromStdString(*unit));
        // 14 points to the plot with events (their badges stand above it), 6 without.
        unit_->setContentsMargins(0, 0, 0, inputs_.annotations.empty() ? 0 : 6);
    }
    // An empty chart returns before setData(), so the hidden plot keeps the data it had until
    // points come back.
    plot_->setVisible(!empty);
    if (empty) {
        empty_ = buildEmptyState();
        layout_->addWidget(empty_);
        return;
    }
    // The plot receives a copy of the prepared series; the chart keeps its own for the legend, the
    // key and prepared().
    plot_->setData(inputs_, prepared_, trend::domainInUse(inputs_, prepared_, period),
                   trend::accessibilitySummary(prepared_, inputs_.range, period));
    if (!inputs_.compact) {
        extras_ = new QWidget(this);
        auto* rows = new QVBoxLayout(extras_);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(6);
        if (QWidget* legend = buildLegend()) rows->addWidget(legend);
        if (QWidget* key = buildKey()) rows->addWidget(key);
        layout_->addWidget(extras_);
    }
}

// The widget is made without a parent and gets one when rebuild() adds it to a layout. Null means
// no row at all, so no empty gap is left. The entries are also joined for screen readers: "A" and
// "B" become "A, B".
QWidget* TrendChart::buildLegend() {
    const auto entries = trend::legendEntries(prepared_, inputs_.bars, inputs_.band);
    if (entries.empty()) return nullptr;
    auto* legend = new QWidget;
    auto* flow = new FlowLayout(14, 4, legend);
    QStringList texts;
    for (const auto& entry : entries) {
        flow->addWidget(new LegendItem(entry));
        texts << QString::fromStdString(entry.text);
    }
    legend->setAccessibleName(texts.join(QStringLiteral(", ")));
    return legend;
}

// The events are narrowed in two steps: first to those visible in the domain the plot is drawn
// over, then to the shorter or full list that showAllEvents_ asks for. Null is returned when the
// first step leaves nothing, even if the inputs do hold events.
QWidget* TrendChart::buildKey() {
    if (inputs_.annotations.empty()) return nullptr;
    const PeriodContext period{defaults_, now_()};
    const auto items = trend::keyItems(trend::visibleAnnotations(inputs_.annotations, trend::domainInUse(inputs_, prepared_, period)));
    if (items.empty()) return nullptr;
    auto* key = new QWidget;
    auto* flow = new FlowLayout(6, 4, key);
    for (const trend::KeyItem& item : trend::shownKeyItems(items, showAllEvents_)) {
        auto* pill = new AnnotationPill(item.number, item.event.icon, QString::fromStdString(AnnotationCluster::line(item.event)));
        pill->setToolTip(QStringLiteral("Open the source of this event"));
        pill->setAccessibleName(QString::fromStdString(trend::pillAccessibilityLabel(item)));
        // The event is copied into the handler because `item` belongs to a list that is gone when
        // this method returns.
        connect(pill, &QAbstractButton::clicked, this, [this, event = item.event] {
            if (actions_.onAnnotation) actions_.onAnnotation(event);
        });
        flow->addWidget(pill);
    }
    // The title is worked out from the count of all items, not of the pills shown. No title means
    // no toggle.
    if (const auto title = trend::keyToggleTitle(items.size(), showAllEvents_)) {
        auto* toggle = new QPushButton(actionTitle(*title));
        toggle->setFlat(true);
        toggle->setFont(look::font(TextStyle::caption));
        toggle->setCursor(Qt::PointingHandCursor);
        look::setTextColor(*toggle, SystemColor::accent);
        QPalette p = toggle->palette();
        p.setColor(QPalette::ButtonText, look::color(SystemColor::accent));
        toggle->setPalette(p);
        connect(toggle, &QPushButton::clicked, this, [this] {
            // The flag is not reset by setInputs(), so an expanded list stays expanded when new
            // data arrives.
            showAllEvents_ = !showAllEvents_;
            rebuild();
        });
        flow->addWidget(toggle);
    }
    return key;
}

QWidget* TrendChart::buildEmptyState() {
    const PeriodContext period{defaults_, now_()};
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->setSpacing(8);
    column->addStretch(1);
    // A compact chart keeps its full height, so it takes the same room with or without data. A
    // larger one is held to 160 at most: a height of 220 gives 160, and 120 stays 120.
    box->setMinimumHeight(static_cast<int>(inputs_.compact ? inputs_.height : std::min(inputs_.height, 160.0)));
    auto* icon = new QLabel;
    icon->setPixmap(symbols::tinted("calendar.badge.exclamationmark", 28, look::color(SystemColor::tertiaryText)));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    QStringList spoken;
    // Adds a line to the column and to `spoken`, so that the box's accessible name reads the same
    // words in the same order.
    auto text = [&](const std::string& s, TextStyle style) {
        auto* label = new QLabel(QString::fromStdString(s));
        label->setTextFormat(Qt::PlainText);
        label->setFont(look::font(style));
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        look::setTextColor(*label, SystemColor::secondaryText);
        column->addWidget(label);
        spoken << label->text();
    };
    text(trend::emptyMessage(inputs_.range, period), TextStyle::callout);
    if (inputs_.emptyHint) text(*inputs_.emptyHint, TextStyle::caption);
    // The button is left out when the whole time is already shown or nobody handles it. Its
    // handler can therefore call onShowAll without a check, as actions_ does not change after
    // construction.
    if (inputs_.range != TimeRange::all && actions_.onShowAll) {
        auto* button = new QPushButton(QStringLiteral("Show All Time"));
        button->setFont(look::font(TextStyle::caption));
        connect(button, &QPushButton::clicked, this, [this] { actions_.onShowAll(); });
        column->addWidget(button, 0, Qt::AlignCenter);
    }
    column->addStretch(1);
    box->setAccessibleName(spoken.join(QStringLiteral(" ")));
    return box;
}

}  // namespace zeltara
