/*
 * Shows a dialog that waits on a busy bar while the library is reviewed and then lists the
 * findings by section. The loader given to ScreenLoad produces the sections, and showReview stores
 * them, decides which start open and turns to the second page. From then on sections_ and
 * expanded_ hold all that the list shows: toggle changes expanded_, and rebuild replaces the chips
 * and cards with new ones made from both. Choosing a finding closes the sheet and goes to its
 * document or measurement through the model. The wording, tones and row limit come from the plain
 * functions in DataQualityRules.
 */
#include "Zeltara/Documents/DataQualitySheet.hpp"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "ZeltCore/clinical/DataQuality.hpp"
#include "ZeltCore/library/Library.hpp"
#include "Zeltara/Documents/DataQualityRules.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Model/Attempt.hpp"
#include "Zeltara/Model/ScreenLoad.hpp"
#include "Zeltara/Model/StandardDefaults.hpp"
#include "Zeltara/Views/Chip.hpp"
#include "Zeltara/Views/FlowLayout.hpp"
#include "Zeltara/Views/LayoutHelpers.hpp"
#include "Zeltara/Views/RoundedPanel.hpp"
#include "Zeltara/Views/ScrollColumn.hpp"
#include "Zeltara/Views/StyledLabel.hpp"
#include "Zeltara/Views/SymbolIcons.hpp"

namespace zeltara::documents {
namespace {

using zelt::DataQuality::Finding;
using zelt::DataQuality::Section;

QColor toneColor(QualityTone tone) {
    switch (tone) {
        case QualityTone::green: return look::color(SystemColor::green);
        case QualityTone::orange: return look::color(SystemColor::orange);
        // Leaves the switch for the return below, so the function also returns a colour for a
        // value outside the enum.
        case QualityTone::secondary: break;
    }
    return look::color(SystemColor::secondaryText);
}

// A card on the secondary colour at 6 %.
class SectionCard final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(look::color(SystemColor::secondaryText, 0.06));
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
    }
};

// A borderless button whose whole row is its label.
class RowButton final : public QPushButton {
public:
    explicit RowButton(QWidget* parent) : QPushButton(parent) {
        setFlat(true);
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter could then
        // press a row.
        setAutoDefault(false);
        setCursor(Qt::PointingHandCursor);
        setStyleSheet(QStringLiteral("QPushButton { border: none; text-align: left; padding: 0; }"));
    }
    // The button has no text or icon of its own, only child widgets in a layout, and QPushButton
    // does not count those in its size. Asking the layout makes the row as large as its content;
    // before a layout is set, the usual size applies.
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QPushButton::sizeHint(); }
    QSize minimumSizeHint() const override { return layout() ? layout()->minimumSize() : QPushButton::minimumSizeHint(); }
};

// An icon in its own colour, also inside a disabled button (a label would grey it).
class IconMark final : public QWidget {
public:
    IconMark(std::string_view symbol, int size, const QColor& colour, QWidget* parent)
        : QWidget(parent), pixmap_(symbols::tinted(symbol, size, colour)) {
        setFixedSize(size, size);
        // Lets a click on the icon through to the button under it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // Drawn into the widget's rectangle, so the pixmap is scaled to the mark's size whatever
        // its own number of pixels.
        painter.drawPixmap(rect(), pixmap_);
    }

private:
    QPixmap pixmap_;
};

QWidget* icon(std::string_view symbol, int size, const QColor& colour, QWidget* parent) {
    return new IconMark(symbol, size, colour, parent);
}

}  // namespace

DataQualitySheet::DataQualitySheet(AppModel& model, QWidget* parent) : QDialog(parent), model_(model) {
    setWindowTitle(QStringLiteral("Data Quality"));
    setWindowModality(Qt::WindowModal);
    setFixedSize(860, 660);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(18, 18, 18, 18);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(6);
    titleRow->addWidget(icon("checkmark.seal", 22, look::color(SystemColor::accent), this));
    auto* title = styledLabel(QStringLiteral("Data Quality"), TextStyle::title2, std::nullopt, this);
    QFont font = title->font();
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    titleRow->addWidget(title);
    titleRow->addStretch();
    texts->addLayout(titleRow);
    auto* intro =
        styledLabel(QStringLiteral("Everything here was read by a machine from scans, photos and e-mails. This review "
                                   "points at what is most likely to be wrong or missing \u2014 it changes nothing."),
                    TextStyle::callout, SystemColor::secondaryText, this);
    intro->setWordWrap(true);
    texts->addWidget(intro);
    header->addLayout(texts, 1);
    auto* done = new QPushButton(QStringLiteral("Done"), this);
    // Keeps Enter from pressing Done by default.
    done->setAutoDefault(false);
    connect(done, &QPushButton::clicked, this, &QDialog::reject);  // Escape rejects as well
    header->addWidget(done, 0, Qt::AlignTop);
    column->addLayout(header);
    column->addWidget(divider(this, SystemColor::tertiaryText, 0.4));

    // The order of the pages matters: the waiting page is added first and is shown at the start as
    // index 0, and the scroll area becomes index 1, which showReview switches to.
    body_ = new QStackedWidget(this);
    auto* waiting = new QWidget(body_);
    auto* waitingColumn = new QVBoxLayout(waiting);
    waitingColumn->addStretch();
    auto* spinner = new QProgressBar(waiting);
    // An equal minimum and maximum of 0 make Qt show a moving busy bar instead of a percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedWidth(160);
    waitingColumn->addWidget(spinner, 0, Qt::AlignHCenter);
    waitingColumn->addWidget(
        styledLabel(QStringLiteral("Reviewing\u2026"), TextStyle::body, SystemColor::secondaryText, waiting), 0,
        Qt::AlignHCenter);
    waitingColumn->addStretch();
    body_->addWidget(waiting);
    auto* scroll = new QScrollArea(body_);
    reviewColumn_ = scrollColumn(
        *scroll, {.margins = {18, 18, 18, 18}, .spacing = 10,
                  .scroll = {.bar = Qt::ScrollBarAlwaysOn, .sideways = Qt::ScrollBarAsNeeded}});
    review_ = scroll->widget();
    body_->addWidget(scroll);
    column->addWidget(body_, 1);

    // Reviewed once the sheet is on screen, also when asked for while the library still opens
    // (at launch); a reload meanwhile leaves the review shown as it is.
    using Review = ScreenLoad<std::vector<Section>>;
    new Review(
        model_, *this, {},
        [this]() -> Review::Loader {
            // loading_ stays true until showReview has run. After that an empty loader is
            // returned, so a reload cannot replace the list or close sections while someone is
            // reading it.
            if (!loading_) return {};
            // Captures nothing of the sheet: the library, database, time and failure list all come
            // from the read context, so no widget is touched while reading.
            return [](const ReadContext& read) {
                // The review never fails: a failing read only leaves its findings out, and its
                // message goes to the activity log.
                const auto groups =
                    valueOrNothing([&] { return read.library.duplicateCandidates(&read.failures); }, read.failures);
                return zelt::DataQuality::report(read.db, groups, read.now, &read.failures);
            };
        },
        [this](std::vector<Section> sections) { showReview(std::move(sections)); });
}

// Takes over the finished review. The sections are stored first because the next line and rebuild
// read them from sections_. The "dataQuality" default can name one section to open; otherwise
// their numbers of findings decide.
void DataQualitySheet::showReview(std::vector<Section> sections) {
    sections_ = std::move(sections);
    expanded_ = initialExpanded(sections_, model_.defaults().string("dataQuality"));
    loading_ = false;
    body_->setCurrentIndex(1);
    rebuild();
}

void DataQualitySheet::toggle(const std::string& sectionID) {
    // erase returns how many entries it removed. 0 means that the section was closed, so it is
    // added; 1 means that it was open and is now closed.
    if (!expanded_.erase(sectionID)) expanded_.insert(sectionID);
    rebuild();
}

// The document wins when a finding names both a document and a measurement. With neither, nothing
// happens and the sheet stays open.
void DataQualitySheet::choose(const Finding& finding) {
    if (finding.docID) {
        // The sheet is window-modal, so it is closed before the model shows something in the
        // window behind it.
        reject();
        model_.open(*finding.docID, finding.page);
    } else if (finding.metric) {
        reject();
        model_.openMetric(*finding.metric);
    }
}

// Makes the whole content anew from sections_ and expanded_, so no card has to be updated in
// place. Sections without findings get a chip and a card as well, which shows that they were
// looked at.
void DataQualitySheet::rebuild() {
    clearLayout(*reviewColumn_);
    auto* chips = new QWidget(review_);
    auto* flow = new FlowLayout(8, 6, chips);
    for (const Section& section : sections_) {
        flow->addWidget(new Chip(QString::fromStdString(chipText(section)), toneColor(chipTone(section)), chips));
    }
    reviewColumn_->addWidget(chips);
    for (const Section& section : sections_) reviewColumn_->addWidget(sectionCard(section, review_));
    // Takes the spare height, so a few closed cards stay at the top instead of spreading out.
    reviewColumn_->addStretch();
}

// Builds one card: a clickable header, the explanation and, when the section is open, a box with
// its findings. It only reads the state, so a change of expanded_ shows after the next rebuild.
QWidget* DataQualitySheet::sectionCard(const Section& section, QWidget* parent) {
    auto* card = new SectionCard(parent);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(6);
    const bool found = !section.findings.empty();
    const bool open = expanded_.count(section.id) > 0;

    auto* header = new RowButton(card);
    // Nothing to unfold without findings. The mark keeps its colour even so, as IconMark paints a
    // ready pixmap.
    header->setEnabled(found);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* mark = new QWidget(header);
    // Wider than its 18-pixel icon and equal in each card, so the titles line up. With the row's
    // spacing of 8 the title starts at 22 + 8 = 30, the indent used for the explanation and the
    // box below.
    mark->setFixedWidth(22);
    mark->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* markLayout = new QHBoxLayout(mark);
    markLayout->setContentsMargins(0, 0, 0, 0);
    markLayout->addWidget(found ? icon(section.icon, 18, look::color(SystemColor::orange), mark)
                                : icon("checkmark.circle", 18, look::color(SystemColor::green), mark));
    row->addWidget(mark);
    row->addWidget(styledLabel(QString::fromStdString(section.title), TextStyle::headline, std::nullopt, header));
    auto* count = styledLabel(QString::fromStdString(findingCountText(section.findings.size())), TextStyle::body,
                              SystemColor::secondaryText, header);
    row->addWidget(count);
    row->addStretch();
    if (found) row->addWidget(icon(open ? "chevron.down" : "chevron.right", 12, look::color(SystemColor::secondaryText), header));
    // Lets clicks on the text reach the button. It has to run after the labels have been added,
    // since findChildren sees only those that exist by then.
    for (QLabel* label : header->findChildren<QLabel*>()) label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The title is a child label and the button's own text is empty, so assistive tools need the
    // name set here.
    header->setAccessibleName(QString::fromStdString(sectionAccessibilityLabel(section)));
    header->setAccessibleDescription(QString::fromStdString(sectionAccessibilityHint(section, open)));
    // The ID is copied, as `section` refers to an element of sections_ and must not be kept beyond
    // this call.
    connect(header, &QPushButton::clicked, this, [this, id = section.id] { toggle(id); });
    column->addWidget(header);

    auto* explanation =
        styledLabel(QString::fromStdString(section.explanation), TextStyle::caption, SystemColor::secondaryText, card);
    explanation->setWordWrap(true);
    explanation->setContentsMargins(30, 0, 0, 0);
    column->addWidget(explanation);
    // A closed card ends after its header and explanation; no rows are made for it.
    if (!open) return card;

    auto* box = new RoundedPanel(10, SystemColor::secondaryBackground, card);
    auto* list = new QVBoxLayout(box);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    // Limits the widgets made for a long section. With 75 findings the loop makes rows 0 to 59
    // with 59 dividers between them, and the line after it says "and 15 more".
    const std::size_t shown = shownFindingRows(section.findings.size());
    for (std::size_t i = 0; i < shown; ++i) {
        const Finding& finding = section.findings[i];
        auto* button = new RowButton(box);
        auto* line = new QHBoxLayout(button);
        line->setContentsMargins(10, 6, 10, 6);
        line->setSpacing(8);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        auto* findingTitle = styledLabel(QString::fromStdString(finding.title), TextStyle::body, std::nullopt, button);
        findingTitle->setWordWrap(true);
        texts->addWidget(findingTitle);
        if (!finding.detail.empty()) {
            auto* detail = styledLabel(QString::fromStdString(finding.detail), TextStyle::caption,
                                       SystemColor::secondaryText, button);
            detail->setWordWrap(true);
            texts->addWidget(detail);
        }
        line->addLayout(texts, 1);
        line->addSpacing(4);
        // The chevron marks the rows that choose can act on. The others look the same otherwise,
        // and a click on them does nothing.
        if (findingLeadsSomewhere(finding)) {
            line->addWidget(icon("chevron.right", 11, look::color(SystemColor::tertiaryText), button), 0, Qt::AlignTop);
        }
        // As in the header, the labels must all be in place before this runs.
        for (QLabel* label : button->findChildren<QLabel*>()) label->setAttribute(Qt::WA_TransparentForMouseEvents);
        if (const auto tip = findingTooltip(finding)) button->setToolTip(QString::fromStdString(*tip));
        // The finding is copied into the handler, so the row does not refer to sections_ when it
        // is clicked later.
        connect(button, &QPushButton::clicked, this, [this, finding] { choose(finding); });
        list->addWidget(button);
        // Only between rows, so the last one has no line under it.
        if (i + 1 < shown) {
            list->addWidget(divider(box, SystemColor::tertiaryText, 0.3));
        }
    }
    if (const auto more = moreFindingsText(section.findings.size())) {
        auto* line = styledLabel(QString::fromStdString(*more), TextStyle::caption, SystemColor::secondaryText, box);
        line->setContentsMargins(6, 6, 6, 6);
        list->addWidget(line);
    }
    // A layout of its own carries the indent, because the box's margins would move its content and
    // not its painted edge.
    auto* indent = new QHBoxLayout;
    indent->setContentsMargins(30, 0, 0, 0);
    indent->addWidget(box);
    column->addLayout(indent);
    return card;
}

}  // namespace zeltara::documents
