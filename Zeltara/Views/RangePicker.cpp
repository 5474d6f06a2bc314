/*
 * Keeps one period text, raw_, in step with a row of segments and a popup that edits two dates. A
 * click on a segment, Show or Show All Time ends in changeRaw, which stores the text, refreshes
 * the buttons and then tells the host; setRaw is the host's way in and does not call back. The
 * custom dates live in the user defaults, held by reference, so apply writes them before it
 * switches to "Custom": refresh reads them again for the button's text.
 */
#include "Zeltara/Views/RangePicker.hpp"

#include <QButtonGroup>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "Zeltara/Views/Look.hpp"
#include "Zeltara/Views/SegmentButton.hpp"
#include "Zeltara/Views/SymbolIcons.hpp"
#include "Zeltara/Views/QtText.hpp"
#include "Zeltara/Views/ActionTitle.hpp"

namespace zeltara {
namespace {

QDate toQDate(zelt::Date date) {
    const zelt::calendar::LocalFields f = zelt::calendar::localFields(date);
    return QDate(f.year, f.month, f.day);
}

// Gives the start of the local day, so a date that has passed through the editor loses its time of
// day. Where localMidnight has no answer, the result is a default-constructed Date.
zelt::Date fromQDate(QDate date) {
    return zelt::calendar::localMidnight(date.year(), date.month(), date.day()).value_or(zelt::Date{});
}

}  // namespace

RangePicker::RangePicker(std::string raw, UserDefaults& defaults, std::function<zelt::Date()> now,
                         std::function<void(const std::string&)> onRawChanged, QWidget* parent)
    : QWidget(parent), raw_(std::move(raw)), defaults_(defaults), now_(std::move(now)),
      onRawChanged_(std::move(onRawChanged)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);

    auto* segmented = new QWidget;
    segmented->setToolTip(QStringLiteral("Time period shown in the charts"));
    segmented->setAccessibleName(QStringLiteral("Time period"));
    auto* segmentRow = new QHBoxLayout(segmented);
    segmentRow->setContentsMargins(0, 0, 0, 0);
    segmentRow->setSpacing(0);
    segments_ = new QButtonGroup(this);
    segments_->setExclusive(false);  // so that a custom period can leave every segment off
    const auto presets = TimeRange::presets();
    for (int index = 0; index < static_cast<int>(presets.size()); ++index) {
        const TimeRange& range = presets[static_cast<std::size_t>(index)];
        auto* button = new SegmentButton(qt(range.rawValue()),
                                         SegmentButton::placeOf(index, static_cast<int>(presets.size())));
        button->setToolTip(qt(range.title()));
        button->setMinimumWidth(36);
        segments_->addButton(button);
        segmentRow->addWidget(button);
        // The closure owns a copy of the raw text, because presets ends with the constructor while
        // the button lives on. The setChecked calls in refresh do not emit clicked, so they cannot
        // lead back here.
        connect(button, &QToolButton::clicked, this, [this, raw = std::string(range.rawValue())] { changeRaw(raw); });
    }
    row->addWidget(segmented);

    custom_ = new QToolButton;
    custom_->setIcon(symbols::icon("calendar"));
    connect(custom_, &QToolButton::clicked, this, &RangePicker::openEditor);
    row->addWidget(custom_);

    // Qt::Popup makes the frame a window of its own, closed by a click outside it. Such a close
    // stores nothing, and openEditor reloads the dates next time.
    editor_ = new QFrame(this, Qt::Popup);
    editor_->setFrameShape(QFrame::StyledPanel);
    editor_->setFixedWidth(300);
    auto* column = new QVBoxLayout(editor_);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    auto* headline = new QLabel(QStringLiteral("Show results between"));
    headline->setFont(look::font(TextStyle::headline));
    column->addWidget(headline);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    auto* fromLabel = new QLabel(QStringLiteral("From"));
    look::setTextColor(*fromLabel, SystemColor::secondaryText);
    from_ = new QDateEdit;
    to_ = new QDateEdit;
    for (QDateEdit* edit : {from_, to_}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("d MMM yyyy"));
        // swapNote_ does not exist yet, and the slot uses it, so no date may be set on these
        // fields before the label is made below.
        connect(edit, &QDateEdit::dateChanged, this, &RangePicker::editedDatesChanged);
    }
    grid->addWidget(fromLabel, 0, 0);
    grid->addWidget(from_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("To")), 1, 0);
    grid->addWidget(to_, 1, 1);
    column->addLayout(grid);
    auto* quick = new QHBoxLayout;
    quick->setSpacing(6);
    for (auto [title, offset] : {std::pair{"This year", 0}, std::pair{"Last year", -1}}) {
        auto* button = new QPushButton(actionTitle(title));
        button->setFont(look::font(TextStyle::caption));
        connect(button, &QPushButton::clicked, this, [this, offset = offset] { chooseQuickly(offset); });
        quick->addWidget(button);
    }
    quick->addStretch(1);
    column->addLayout(quick);
    swapNote_ = new QLabel(QStringLiteral("The start is after the end; the two dates will be swapped."));
    swapNote_->setWordWrap(true);
    swapNote_->setFont(look::font(TextStyle::caption));
    look::setTextColor(*swapNote_, SystemColor::secondaryText);
    column->addWidget(swapNote_);
    auto* buttons = new QHBoxLayout;
    showAll_ = new QPushButton(QStringLiteral("Show All Time"));
    connect(showAll_, &QPushButton::clicked, this, &RangePicker::showAllTime);
    buttons->addWidget(showAll_);
    buttons->addStretch(1);
    auto* cancelButton = new QPushButton(QStringLiteral("Cancel"));
    cancelButton->setShortcut(Qt::Key_Escape);
    connect(cancelButton, &QPushButton::clicked, this, &RangePicker::cancel);
    auto* showButton = new QPushButton(QStringLiteral("Show"));
    showButton->setDefault(true);
    showButton->setShortcut(Qt::Key_Return);
    connect(showButton, &QPushButton::clicked, this, &RangePicker::apply);
    buttons->addWidget(cancelButton);
    buttons->addWidget(showButton);
    column->addLayout(buttons);

    // Has to come after the whole editor is built: setEditedDates uses swapNote_, and refresh uses
    // showAll_.
    const TimeRange::CustomDays stored = TimeRange::customDays({defaults_, now_()});
    setEditedDates(stored.from, stored.to);
    refresh();
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);  // keeps its ideal size in a toolbar
}

void RangePicker::setRaw(std::string raw) {
    raw_ = std::move(raw);
    refresh();
}

// The callback runs last, so a host that reads raw() inside it finds the new text.
void RangePicker::changeRaw(const std::string& raw) {
    raw_ = raw;
    refresh();
    if (onRawChanged_) onRawChanged_(raw_);
}

void RangePicker::refresh() {
    // A raw_ that equals no segment's text leaves them all off. Clicking the segment already in
    // effect would toggle a checkable button off; this pass turns it on again.
    for (QAbstractButton* button : segments_->buttons()) button->setChecked(button->text().toStdString() == raw_);
    const bool custom = raw_ == "Custom";
    if (custom) {
        const QString text = QString::fromStdString(TimeRange::customText({defaults_, now_()}));
        custom_->setText(actionTitle(text));
        custom_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        custom_->setToolTip(QStringLiteral("Showing ") + text + QStringLiteral(" \u2014 click to change the dates"));
        custom_->setAccessibleName(QStringLiteral("Custom period, ") + text);
        QPalette p = custom_->palette();
        p.setColor(QPalette::ButtonText, look::color(SystemColor::accent));
        custom_->setPalette(p);
    } else {
        custom_->setText(QStringLiteral("Choose dates"));
        custom_->setToolButtonStyle(Qt::ToolButtonIconOnly);
        custom_->setToolTip(QStringLiteral("Show a period between two dates"));
        custom_->setAccessibleName(QStringLiteral("Choose a custom period"));
        // Puts the picker's own palette back, which undoes the accent text colour of the custom
        // state.
        custom_->setPalette(palette());
    }
    showAll_->setVisible(custom);
}

void RangePicker::openEditor() {
    const TimeRange::CustomDays stored = TimeRange::customDays({defaults_, now_()});
    setEditedDates(stored.from, stored.to);
    refresh();
    // The swap note and Show All Time come and go, so the height is fitted at each opening.
    editor_->adjustSize();
    // Centres the editor below the button: for a button 30 wide and the editor's 300, x is 15 -
    // 150 = -135 from the button's left edge. A popup is placed in screen coordinates, hence
    // mapToGlobal.
    editor_->move(custom_->mapToGlobal(QPoint(custom_->width() / 2 - editor_->width() / 2, custom_->height())));
    editor_->show();
}

bool RangePicker::editing() const { return editor_->isVisible(); }

// With now on 14 May 2024, offset 0 gives 1 January 2024 to now, and offset -1 gives 1 January
// 2023 to the midnight that begins 31 December 2023.
TimeRange::CustomDays RangePicker::quickChoice(int offset, zelt::Date now) {
    const int year = zelt::calendar::localFields(now).year + offset;
    const zelt::Date from = zelt::calendar::localMidnight(year, 1, 1).value_or(now);
    if (offset == 0) return {from, now};
    return {from, zelt::calendar::localMidnight(year, 12, 31).value_or(now)};
}

// Fills the two fields only; nothing is stored until apply.
void RangePicker::chooseQuickly(int offset) {
    const TimeRange::CustomDays days = quickChoice(offset, now_());
    setEditedDates(days.from, days.to);
}

void RangePicker::setEditedDates(zelt::Date from, zelt::Date to) {
    // Only dates up to the present can be picked.
    const QDate today = toQDate(now_());
    // The limits move before the dates: in a picker kept past midnight, the new day would
    // otherwise be held to the old maximum.
    from_->setMaximumDate(today);
    to_->setMaximumDate(today);
    from_->setDate(toQDate(from));
    to_->setDate(toQDate(to));
    // dateChanged is silent when a date stays the same, so the note is brought up to date here in
    // any case.
    editedDatesChanged();
}

void RangePicker::editedDatesChanged() { swapNote_->setVisible(from_->date() > to_->date()); }

// changeRaw calls the host even if raw_ was "Custom" already, which is how it hears of a change in
// the dates alone.
void RangePicker::apply() {
    TimeRange::setCustom(defaults_, fromQDate(from_->date()), fromQDate(to_->date()));
    editor_->hide();
    changeRaw("Custom");
}

// Leaves the stored custom dates untouched.
void RangePicker::showAllTime() {
    editor_->hide();
    changeRaw("All");
}

void RangePicker::cancel() { editor_->hide(); }

}  // namespace zeltara
