/*
 * Lays out a warning row with an icon, the error text, a settings button and a dismiss button.
 * setError replaces the text and decides anew whether the settings button shows, so it has to run
 * before the bar is first shown. The dismiss button only calls the callback it was given; taking
 * the bar away is left to the caller.
 */
#include "Zeltara/Ask/VoiceErrorBar.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "Zeltara/Ask/AskTexts.hpp"
#include "Zeltara/Views/StyledLabel.hpp"
#include "Zeltara/Views/SymbolIcons.hpp"

namespace zeltara {

VoiceErrorBar::VoiceErrorBar(std::function<void()> dismiss, std::function<void()> openSoundSettings, QWidget* parent)
    : RoundedPanel(0, SystemColor::orange, 0.18, parent), canOpenSettings_(bool(openSoundSettings)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 8, 14, 8);
    auto* icon = new QLabel(this);
    const int size = QFontMetrics(look::font(TextStyle::callout)).height();
    icon->setPixmap(symbols::tinted("exclamationmark.triangle.fill", size, look::color(SystemColor::text)));
    row->addWidget(icon, 0, Qt::AlignTop);
    text_ = styledLabel(QString(), {TextStyle::callout, std::nullopt, 1, std::nullopt, true, {}}, this);
    // Holds the label to three lines of its own font, however long the error is.
    text_->setMaximumHeight(3 * text_->fontMetrics().lineSpacing());
    row->addWidget(text_, 1);
    settings_ = new QPushButton(QStringLiteral("Open Sound Settings"), this);
    if (openSoundSettings) connect(settings_, &QPushButton::clicked, this, openSoundSettings);
    row->addWidget(settings_);
    auto* close = new QToolButton(this);
    close->setAutoRaise(true);
    close->setIcon(symbols::icon("xmark"));
    close->setAccessibleName(QStringLiteral("Dismiss"));
    close->setToolTip(QStringLiteral("Dismiss"));
    // Called without a check, so the caller must not pass an empty function.
    connect(close, &QToolButton::clicked, this, [dismiss] { dismiss(); });
    row->addWidget(close);
}

void VoiceErrorBar::setError(const std::string& text) {
    text_->setText(QString::fromStdString(text));
    // Decided from the wording of each error, so a later one that doesn't mention the microphone
    // hides the button again.
    settings_->setVisible(canOpenSettings_ && ask::mentionsMicrophone(text));
}

QString VoiceErrorBar::text() const { return text_->text(); }

// Reads the button's own flag: isVisible would be false whenever the bar itself is not on screen.
bool VoiceErrorBar::offersSettings() const { return !settings_->isHidden(); }

}  // namespace zeltara
