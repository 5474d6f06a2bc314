/*
 * Builds a scrolling, centred page once, in the constructor; later calls change only the caption,
 * the voice button's enabled state and the grid. Clicks leave through the two callbacks: a
 * suggestion passes its own text to send, the voice button calls startVoice. Each resize runs
 * arrange(), which fits the grid's width to the viewport and places the buttons again when the
 * number of columns changes.
 */
#include "Zeltara/Ask/StartingScreen.hpp"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>

#include "Zeltara/Ask/AskTexts.hpp"
#include "Zeltara/Ask/ClickablePanel.hpp"
#include "Zeltara/Views/ScrollColumn.hpp"
#include "Zeltara/Views/StyledLabel.hpp"
#include "Zeltara/Views/SymbolIcons.hpp"

namespace zeltara {
namespace {

constexpr int gridWidth = 820;
constexpr int columnWidth = 260;
constexpr int gap = 10;

}  // namespace

StartingScreen::StartingScreen(std::function<void(const std::string& question)> send, std::function<void()> startVoice,
                               QWidget* parent)
    : QScrollArea(parent) {
    // The bar stays on so that taller content does not narrow the viewport, whose width arrange()
    // turns into a column count.
    auto* column = scrollColumn(*this, {.margins = {24, 24 + 40, 24, 24}, .spacing = 18,
                                        .scroll = {.bar = Qt::ScrollBarAlwaysOn}});
    QWidget* content = widget();

    auto* picture = new QLabel(content);
    // The picture grows with the body font, in whole numbers: a line height of 13 gives 13 * 40 /
    // 13 + 8 = 48.
    const int size = QFontMetrics(look::font(TextStyle::body)).height() * 40 / 13 + 8;
    picture->setPixmap(symbols::tinted("bubble.left.and.text.bubble.right", size, look::color(SystemColor::accent)));
    picture->setAlignment(Qt::AlignHCenter);
    column->addWidget(picture);
    column->addWidget(styledLabel(QStringLiteral("Ask about your records"),
                                  {TextStyle::title2, std::nullopt, 1, QFont::DemiBold, false, Qt::AlignHCenter}, content));
    QLabel* about = styledLabel(
        QStringLiteral("Type or talk. The assistant searches your documents, lab values and Apple Health data, checks the "
                       "original pages, can draw charts, and links every answer to its sources. It explains what your "
                       "records say; it isn't a doctor."),
        {TextStyle::body, SystemColor::secondaryText, 1, std::nullopt, true, Qt::AlignHCenter}, content);
    about->setMaximumWidth(600);
    // Centred by stretches, not by alignment: an aligned label gets its narrow hinted width and
    // a height for that width, and its last lines were cut.
    auto* aboutRow = new QHBoxLayout();
    aboutRow->addStretch(1);
    // The factor of 100 against 1 on each side gives the text nearly all the width until it
    // reaches its 600 maximum; the stretches share the rest.
    aboutRow->addWidget(about, 100);
    aboutRow->addStretch(1);
    column->addLayout(aboutRow);

    gridHost_ = new QWidget(content);
    gridHost_->setMaximumWidth(gridWidth);
    grid_ = new QGridLayout(gridHost_);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setHorizontalSpacing(gap);
    grid_->setVerticalSpacing(gap);
    for (std::string_view question : ask::suggestions) {
        const std::string text(question);
        // The click handler keeps its own copies of send and text, since it runs long after this
        // loop and the constructor's arguments are gone.
        auto* button = new ClickablePanel(10, SystemColor::secondaryBackground, 1, [send, text] { send(text); }, gridHost_);
        button->setAccessibleName(QString::fromStdString(text));
        button->setMinimumHeight(44);
        auto* inside = new QVBoxLayout(button);
        inside->setContentsMargins(10, 10, 10, 10);
        QLabel* label = styledLabel(QString::fromStdString(text), {TextStyle::body, std::nullopt, 1, std::nullopt, true, {}}, button);
        inside->addWidget(label);
        // gridHost_ owns the buttons as their parent; this list keeps their order for arrange(),
        // which puts them into the grid.
        suggestions_.push_back(button);
    }
    column->addWidget(gridHost_, 0, Qt::AlignHCenter);

    voice_ = new QPushButton(symbols::icon("waveform"), QStringLiteral("Start a voice conversation"), content);
    voice_->setIconSize(QSize(20, 20));
    voice_->setMinimumHeight(36);
    voice_->setFont(look::font(TextStyle::headline));
    connect(voice_, &QPushButton::clicked, this, [startVoice] { startVoice(); });
    column->addWidget(voice_, 0, Qt::AlignHCenter);

    caption_ = styledLabel(QString(), {TextStyle::caption, SystemColor::secondaryText, 1, std::nullopt, true, Qt::AlignHCenter},
                           content);
    column->addWidget(caption_);
    column->addStretch(1);
    // Has to come after the loop: columns_ is still 0, so this call places the buttons for the
    // first time.
    arrange();
}

void StartingScreen::setCaption(const std::string& text) { caption_->setText(QString::fromStdString(text)); }

QString StartingScreen::caption() const { return caption_->text(); }

void StartingScreen::setVoiceEnabled(bool enabled) { voice_->setEnabled(enabled); }

void StartingScreen::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    arrange();
}

void StartingScreen::arrange() {
    // Adaptive columns of at least 260 points within the grid's 820.
    const int available = std::min(gridWidth, std::max(columnWidth, viewport()->width() - 48));
    // Each column but the first also needs a gap, hence the gap added on both sides: 820 gives 830
    // / 270 = 3 columns, 530 gives 540 / 270 = 2, and 529 only 1.
    const int wanted = std::max(1, (available + gap) / (columnWidth + gap));
    gridHost_->setFixedWidth(available);
    // The host's width is already set above, so the columns still stretch with the window when
    // their number stays the same.
    if (wanted == columns_) return;
    columns_ = wanted;
    for (ClickablePanel* button : suggestions_) grid_->removeWidget(button);
    // Fills row by row: with 3 columns, button 4 goes to row 1, column 1.
    for (std::size_t i = 0; i < suggestions_.size(); ++i)
        grid_->addWidget(suggestions_[i], int(i) / columns_, int(i) % columns_);
    // A grid layout keeps the stretch of columns that no longer hold anything, so going from 3 to
    // 2 must set column 2 back to 0 or it would still take a third of the width. At most 3 columns
    // fit in 820, so 4 covers them.
    for (int c = 0; c < 4; ++c) grid_->setColumnStretch(c, c < columns_ ? 1 : 0);
}

}  // namespace zeltara
