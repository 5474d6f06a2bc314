/*
 * Switches between two pages built once in the constructor: an introduction with remembered
 * searches, and a message page shared by "no matches" and a failed read. Each call of show picks
 * the page from the given state, a failure first, then the face that searchTexts names for the
 * query, and rewrites what that page shows. The buttons for remembered searches are made anew each
 * time the introduction is chosen. Clicks change nothing here: they leave as signals, and the
 * owner answers by calling show again with a new state.
 */
#include "Zeltara/Search/SearchEmptyState.hpp"

#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "Zeltara/Views/ButtonStyle.hpp"
#include "Zeltara/Views/FlowLayout.hpp"
#include "Zeltara/Views/LayoutHelpers.hpp"
#include "Zeltara/Views/Look.hpp"
#include "Zeltara/Views/StyledLabel.hpp"
#include "Zeltara/Views/SymbolIcons.hpp"
#include "Zeltara/Views/QtText.hpp"
#include "Zeltara/Views/ActionTitle.hpp"

namespace zeltara {
namespace {

constexpr int textWidth = 520;

QLabel* symbolLabel(int size, SystemColor color, QWidget* parent) {
    auto* icon = new QLabel(parent);
    icon->setPixmap(symbols::tinted("text.magnifyingglass", size, look::color(color)));
    icon->setAlignment(Qt::AlignCenter);
    return icon;
}

// A remembered search: its text on a capsule of the secondary colour at 12 %.
QPushButton* capsule(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(actionTitle(text), parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    // The translucent colours are written as HexArgb because the plain name() gives only #rrggbb
    // and would lose the 12 and 22 % opacity. They are fixed when the capsule is made, and the
    // next introduction makes new capsules.
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: 11px; padding: 4px 10px; "
                                         "background: %1; color: %2; }"
                                         "QPushButton:hover { background: %3; }")
                              .arg(look::color(SystemColor::secondaryText, 0.12).name(QColor::HexArgb),
                                   look::color(SystemColor::text).name(),
                                   look::color(SystemColor::secondaryText, 0.22).name(QColor::HexArgb)));
    return button;
}

}  // namespace

SearchEmptyState::SearchEmptyState(QWidget* parent) : QWidget(parent) {
    // The first page added to a stacked layout is the current one, so the introduction must come
    // first to agree with the initial value of face_.
    faces_ = new QStackedLayout(this);
    faces_->addWidget(buildIntroduction());
    faces_->addWidget(buildNoMatch());
}

QWidget* SearchEmptyState::buildIntroduction() {
    introduction_ = new QWidget(this);
    auto* outer = new QVBoxLayout(introduction_);
    outer->setContentsMargins(30, 30, 30, 30);
    outer->addStretch();
    auto* column = new QVBoxLayout;
    column->setSpacing(14);
    column->addWidget(symbolLabel(34, SystemColor::tertiaryText, introduction_));
    auto* title = styledLabel(qt(searchTexts::introductionTitle),
                              {.text = TextStyle::title2, .weight = QFont::DemiBold, .alignment = Qt::AlignCenter},
                              introduction_);
    column->addWidget(title);
    auto* text = styledLabel(qt(searchTexts::introductionText),
                             {.text = TextStyle::body, .color = SystemColor::secondaryText, .wrap = true,
                              .alignment = Qt::AlignCenter},
                             introduction_);
    // A fixed width in a centred row: an alignment in the column would cost the wrapped lines
    // their height.
    text->setFixedWidth(textWidth);
    auto* textRow = new QHBoxLayout;
    textRow->addStretch();
    textRow->addWidget(text);
    textRow->addStretch();
    column->addLayout(textRow);

    recentHeading_ = styledLabel(QStringLiteral("Recent"),
                                 {.text = TextStyle::caption, .color = SystemColor::secondaryText,
                                  .weight = QFont::DemiBold, .alignment = Qt::AlignCenter},
                                 introduction_);
    recentHeading_->setContentsMargins(0, 6, 0, 0);
    column->addWidget(recentHeading_);
    recentButtons_ = new QWidget(introduction_);
    // The layout installs itself on its parent widget. show casts recentButtons_->layout() back to
    // FlowLayout without a check, so no other kind of layout may be put here.
    new FlowLayout(6, 6, recentButtons_);
    column->addWidget(recentButtons_, 0, Qt::AlignHCenter);
    outer->addLayout(column);
    outer->addStretch();
    return introduction_;
}

QWidget* SearchEmptyState::buildNoMatch() {
    noMatch_ = new QWidget(this);
    auto* outer = new QVBoxLayout(noMatch_);
    outer->setContentsMargins(30, 30, 30, 30);
    outer->setSpacing(10);
    outer->addStretch();
    outer->addWidget(symbolLabel(44, SystemColor::secondaryText, noMatch_));
    noMatchTitle_ = styledLabel(QString(), {.text = TextStyle::title2, .weight = QFont::DemiBold, .wrap = true,
                                            .alignment = Qt::AlignCenter},
                                noMatch_);
    outer->addWidget(noMatchTitle_);
    noMatchDescription_ = styledLabel(QString(), {.text = TextStyle::body, .color = SystemColor::secondaryText,
                                                  .wrap = true, .alignment = Qt::AlignCenter},
                                      noMatch_);
    outer->addWidget(noMatchDescription_);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(10);
    actions->addStretch();
    allText_ = new QPushButton(QStringLiteral("Search All Text"), noMatch_);
    connect(allText_, &QPushButton::clicked, this, &SearchEmptyState::searchAllText);
    actions->addWidget(allText_);
    ask_ = new QPushButton(QStringLiteral("Ask the Assistant Instead"), noMatch_);
    connect(ask_, &QPushButton::clicked, this, &SearchEmptyState::askAssistant);
    actions->addWidget(ask_);
    actions->addStretch();
    outer->addSpacing(4);
    outer->addLayout(actions);
    outer->addStretch();
    return noMatch_;
}

// Fills and selects a page; it does not make the widget itself visible. The name hides
// QWidget::show() for callers that hold this type, so they need the qualified name or setVisible
// for that.
void SearchEmptyState::show(const State& state) {
    // A search that could not read is no answer: no way out of "no matches" is offered for it.
    if (state.failed) {
        face_ = searchTexts::Face::failed;
        // Names the query that failed, which is carried with the failure and need not be the one
        // in state.query.
        noMatchTitle_->setText(qt(searchTexts::failedTitle(state.failed->query)));
        noMatchDescription_->setText(qt(state.failed->reason));
        allText_->setVisible(false);
        ask_->setVisible(false);
        faces_->setCurrentWidget(noMatch_);
        return;
    }
    face_ = searchTexts::face(state.query);
    if (face_ == searchTexts::Face::noMatch) {
        noMatchTitle_->setText(qt(searchTexts::noMatchTitle(state.query)));
        noMatchDescription_->setText(qt(searchTexts::noMatchDescription(state.language)));
        allText_->setVisible(searchTexts::offersAllText(state.language));
        ask_->setVisible(state.canAsk);
        faces_->setCurrentWidget(noMatch_);
        return;
    }
    auto* flow = static_cast<FlowLayout*>(recentButtons_->layout());
    // The old buttons go at once from the screen; clearLayout deletes them later.
    for (QPushButton* old : recentButtons_->findChildren<QPushButton*>()) old->hide();
    // The late deletion matters when a click on a capsule leads back here: that button is still
    // sending its signal. Until they are deleted, the old buttons remain children of
    // recentButtons_, and being hidden keeps them out of visibleButtons.
    clearLayout(*flow);
    for (const std::string& text : state.recent) {
        auto* button = capsule(qt(text), recentButtons_);
        // The text is copied into the handler, since the state it comes from may be gone by the
        // time of the click.
        connect(button, &QPushButton::clicked, this, [this, text] { emit recentChosen(text); });
        button->show();  // not hidden, so that the flow counts it before the screen is shown
        flow->addWidget(button);
    }
    if (!state.recent.empty()) {
        auto* clear = buttons::link(QStringLiteral("Clear"), TextStyle::caption, recentButtons_);
        connect(clear, &QPushButton::clicked, this, &SearchEmptyState::clearRecent);
        clear->show();
        flow->addWidget(clear);
    }
    recentHeading_->setVisible(!state.recent.empty());
    recentButtons_->setVisible(!state.recent.empty());
    // As wide as the buttons need, at most the text's width, and as tall as their lines.
    const int width = std::min(textWidth, flow->sizeHint().width());
    recentButtons_->setFixedSize(width, flow->heightForWidth(width));
    faces_->setCurrentWidget(introduction_);
}

// Both labels keep their last text while the introduction is shown, so face() tells whether it
// still applies.
QString SearchEmptyState::noMatchTitle() const { return noMatchTitle_->text(); }
QString SearchEmptyState::noMatchDescription() const { return noMatchDescription_->text(); }

std::vector<QPushButton*> SearchEmptyState::visibleButtons() const {
    std::vector<QPushButton*> shown;
    QWidget* current = faces_->currentWidget();
    for (QPushButton* button : current->findChildren<QPushButton*>()) {
        // Asks whether the button would show if the page did. Plain isVisible() would be false for
        // every button as long as the window is not on screen.
        if (button->isVisibleTo(current)) shown.push_back(button);
    }
    return shown;
}

}  // namespace zeltara
