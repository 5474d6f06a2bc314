/*
 * Lays out the bar of a running voice conversation and keeps it in step with the chat model. The
 * controls change nothing on the bar themselves beyond their own pressed look: they call the chat
 * model, and its change notices lead back to refresh(), which reads the whole state again. Sound
 * levels take a separate path through showLevels(), so a new level does not set the texts and
 * icons again. The settings are watched too, because the privacy line depends on the chosen
 * realtime model.
 */
#include "Zeltara/Ask/VoiceBar.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include "Zeltara/Ask/ChatModel.hpp"
#include "Zeltara/Ask/HoldToTalkButton.hpp"
#include "Zeltara/Ask/LevelMeter.hpp"
#include "Zeltara/Ask/VoiceBarRules.hpp"
#include "Zeltara/Ask/VoiceIndicator.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Views/StyledLabel.hpp"
#include "Zeltara/Views/SymbolIcons.hpp"

namespace zeltara {

VoiceBar::VoiceBar(AppModel& model, ChatModel& chat, QWidget* parent)
    : RoundedPanel(0, SystemColor::red, 0.07, parent), model_(model), chat_(chat) {
    setObjectName(QStringLiteral("voiceBar"));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(16, 10, 16, 10);
    outer->addStretch(1);
    auto* content = new QWidget(this);
    content->setMaximumWidth(900);
    // Takes nearly all the width up to the content's 900 maximum; beyond that the two outer
    // stretches keep it centred.
    outer->addWidget(content, 100);
    outer->addStretch(1);

    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* row = new QHBoxLayout();
    row->setSpacing(12);
    column->addLayout(row);

    indicator_ = new VoiceIndicator(content);
    row->addWidget(indicator_, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(3);
    state_ = styledLabel(QString(), {TextStyle::callout, std::nullopt, 1, QFont::Medium, false, {}}, content);
    state_->setObjectName(QStringLiteral("voiceState"));
    texts->addWidget(state_);
    auto* meters = new QHBoxLayout();
    meters->setSpacing(8);
    you_ = new LevelMeter(QStringLiteral("You"), SystemColor::red, content);
    assistant_ = new LevelMeter(QStringLiteral("Assistant"), SystemColor::accent, content);
    meters->addWidget(you_, 0, Qt::AlignVCenter);
    meters->addWidget(assistant_, 0, Qt::AlignVCenter);
    meters->addStretch(1);
    texts->addLayout(meters);
    row->addLayout(texts);
    // Takes up the spare width, so the spinner and the buttons sit at the right edge.
    row->addStretch(1);

    spinner_ = new QProgressBar(content);
    // Equal minimum and maximum make QProgressBar show a moving busy indicator instead of a
    // percentage.
    spinner_->setRange(0, 0);
    spinner_->setTextVisible(false);
    spinner_->setFixedSize(40, 6);
    row->addWidget(spinner_, 0, Qt::AlignVCenter);

    // Reports both the press and the release; the button's look is then set from voiceTalking in
    // refresh().
    talk_ = new HoldToTalkButton([this](bool held) { chat_.setTalking(held); }, content);
    row->addWidget(talk_, 0, Qt::AlignVCenter);

    mute_ = new QToolButton(content);
    mute_->setText(QStringLiteral("Mute"));
    mute_->setCheckable(true);
    mute_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    mute_->setToolTip(QStringLiteral("Mute the microphone"));
    // The toggled signal also fires when code changes the checked state, which is why refresh()
    // blocks it while it sets the button.
    connect(mute_, &QToolButton::toggled, this, [this](bool on) { chat_.setVoiceMuted(on); });
    row->addWidget(mute_, 0, Qt::AlignVCenter);

    end_ = new QPushButton(symbols::tintedIcon("phone.down.fill", look::color(SystemColor::red)), QStringLiteral("End"),
                           content);
    look::setTextColor(*end_, SystemColor::red);
    end_->setToolTip(QStringLiteral("End the voice conversation (Esc)"));
    connect(end_, &QPushButton::clicked, this, [this] { chat_.stopVoice(); });
    row->addWidget(end_, 0, Qt::AlignVCenter);
    // Escape ends the conversation wherever the focus is, while the bar is shown.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Works for focus anywhere in this window. A second Escape shortcut active in the same window
    // would make the key ambiguous, and Qt then does not emit activated for it.
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, [this] {
        if (isVisible()) chat_.stopVoice();
    });

    privacy_ = styledLabel(QString(), {TextStyle::caption, SystemColor::secondaryText, 1, std::nullopt, true, {}}, content);
    column->addWidget(privacy_);

    chat_.voiceState.onChange(this, [this] { refresh(); });
    chat_.voiceMuted.onChange(this, [this] { refresh(); });
    chat_.voiceTalking.onChange(this, [this] { refresh(); });
    chat_.voicePushToTalk.onChange(this, [this] { refresh(); });
    chat_.voiceInLevel.onChange(this, [this] { showLevels(); });
    chat_.voiceOutLevel.onChange(this, [this] { showLevels(); });
    model_.settings.onChange(this, [this] { refresh(); });
    // The state and privacy labels were created empty, so both calls fill in the first values.
    // They stay last because they use the widgets made above.
    refresh();
    showLevels();
}

// Sets everything but the levels from the model's current values, whichever of them changed, so it
// can be called at any time and in any order.
void VoiceBar::refresh() {
    const zelt::VoiceState state = chat_.voiceState();
    const bool pushToTalk = chat_.voicePushToTalk();
    const bool muted = chat_.voiceMuted();
    state_->setText(QString::fromStdString(ask::voice::label(state, pushToTalk, muted)));
    setAccessibleName(QString::fromStdString(ask::voice::accessibleName(state, pushToTalk, muted)));
    indicator_->setMuted(muted);
    spinner_->setVisible(state == zelt::VoiceState::connecting);
    talk_->setVisible(pushToTalk);
    talk_->setTalking(chat_.voiceTalking());
    {
        // Without the blocker, setChecked would emit toggled and send the model's own mute state
        // back to it through setVoiceMuted. The inner scope ends the blocking right after the
        // call.
        const QSignalBlocker quiet(mute_);
        mute_->setChecked(muted);
    }
    mute_->setIcon(symbols::icon(muted ? "mic.slash" : "mic"));
    privacy_->setText(QString::fromStdString(ask::voice::privacyLine(model_.settings().realtimeModel)));
}

void VoiceBar::showLevels() {
    // The microphone's level drives both the indicator and the "You" meter; the output level
    // drives only the assistant's.
    indicator_->setLevel(chat_.voiceInLevel());
    you_->setLevel(chat_.voiceInLevel());
    assistant_->setLevel(chat_.voiceOutLevel());
}

QString VoiceBar::stateText() const { return state_->text(); }

QString VoiceBar::privacyText() const { return privacy_->text(); }

// Asks whether the spinner itself was hidden, not whether it can be seen: isVisible() would be
// false whenever the bar is hidden, even while connecting.
bool VoiceBar::spinnerShown() const { return !spinner_->isHidden(); }

}  // namespace zeltara
