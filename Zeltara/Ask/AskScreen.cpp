/*
 * Builds the Ask page from its child widgets once, then keeps them in step with the chat and app
 * models through change callbacks. Those callbacks mostly lead to showParts, which reads the
 * models afresh and decides which parts are visible. Questions raised in the starting screen, the
 * transcript or the composer meet in send, where they are checked before the chat gets them.
 * Coming to the page, by a show event or by a change of selection, leads to arrived, which puts
 * the cursor in the question field.
 */
#include "Zeltara/Ask/AskScreen.hpp"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFrame>
#include <QHBoxLayout>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "ZeltCore/util/Text.hpp"
#include "Zeltara/Ask/AskTexts.hpp"
#include "Zeltara/Ask/ChatModel.hpp"
#include "Zeltara/Ask/Composer.hpp"
#include "Zeltara/Ask/HistoryColumn.hpp"
#include "Zeltara/Ask/LinkRoute.hpp"
#include "Zeltara/Ask/StartingScreen.hpp"
#include "Zeltara/Ask/TranscriptView.hpp"
#include "Zeltara/Ask/VoiceBar.hpp"
#include "Zeltara/Ask/VoiceBarRules.hpp"
#include "Zeltara/Ask/VoiceErrorBar.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Model/StandardDefaults.hpp"
#include "Zeltara/Shared/DefaultsKeys.hpp"
#include "Zeltara/Shared/PlatformLinks.hpp"
#include "Zeltara/Views/LayoutHelpers.hpp"

namespace zeltara {

// The widget pointers have no initial value, so all children are made before the first change
// handler is registered: showParts uses nearly all of them. Qt parents own the children, and the
// pointers here only refer to them.
AskScreen::AskScreen(AppModel& model, ChatModel& chat, QWidget* parent) : QWidget(parent), model_(model), chat_(chat) {
    setObjectName(QStringLiteral("askScreen"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    // The focus callback reads composer_ when it is called, not when it is made; the composer is
    // created further down, so the callback must not run before that.
    history_ = new HistoryColumn(
        chat_, [this] { return std::chrono::time_point_cast<zelt::Instant::duration>(model_.clock().now()); },
        [this] { composer_->focusQuestion(); }, this);
    row->addWidget(history_);
    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::VLine);
    rule->setFrameShadow(QFrame::Plain);
    rule->setForegroundRole(QPalette::Mid);
    historyDivider_ = rule;
    row->addWidget(historyDivider_);

    auto* main = new QWidget(this);
    auto* column = new QVBoxLayout(main);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const auto sendText = [this](const std::string& text) { send(text); };
    pages_ = new QStackedWidget(main);
    starting_ = new StartingScreen(sendText, [this] { chat_.startVoice(); }, pages_);
    pages_->addWidget(starting_);
    MessageContext context;
    context.document = [this](const std::string& id) { return model_.document(id); };
    context.open = [this](const std::string& id, std::optional<std::int64_t> page) { model_.open(id, page); };
    context.followUp = sendText;
    context.link = [this](const std::string& url) { openLink(url); };
    // A bare pointer into the model, and the lambdas around it reach the model through this, so
    // the model has to outlive the transcript.
    context.defaults = &model_.defaults();
    context.now = [this] { return model_.clock().now(); };
    context.copy = [](const QString& text) {
        QApplication::clipboard()->clear();
        QApplication::clipboard()->setText(text);
    };
    transcript_ = new TranscriptView(chat_, context, pages_);
    pages_->addWidget(transcript_);
    // The stretch of 1 gives the pages the spare height, while the bars and the composer below
    // keep the height they ask for.
    column->addWidget(pages_, 1);

    errorBar_ = new VoiceErrorBar(
        [this] { chat_.dismissVoiceError(); },
        [this] {
            // Where the desktop has no sound settings to open, say where the microphone is chosen.
            if (!platformLinks::openSoundSettings()) model_.alertMessage = platformLinks::soundSettingsExplanation;
        },
        main);
    column->addWidget(errorBar_);
    // The voice bar stands here while a voice conversation is on.
    voiceSlot_ = new QWidget(main);
    voiceSlot_->setObjectName(QStringLiteral("voiceBarSlot"));
    // Constructing a layout with a widget installs it there, which is why the next lines can fetch
    // it with layout().
    new QVBoxLayout(voiceSlot_);
    voiceSlot_->layout()->setContentsMargins(0, 0, 0, 0);
    voiceBar_ = new VoiceBar(model_, chat_, voiceSlot_);
    voiceSlot_->layout()->addWidget(voiceBar_);
    column->addWidget(voiceSlot_);
    column->addWidget(divider(main, SystemColor::separator, 1));
    composer_ = new Composer(chat_, sendText, main);
    column->addWidget(composer_);
    row->addWidget(main, 1);

    // Each value watched here decides something in showParts. A new condition there needs its own
    // registration here, or the screen stays stale until something else changes.
    chat_.chatMessages.onChange(this, [this] { showParts(); });
    chat_.chatList.onChange(this, [this] { showParts(); });
    chat_.chatListProblem.onChange(this, [this] { showParts(); });
    chat_.voiceError.onChange(this, [this] { showParts(); });
    chat_.voiceState.onChange(this, [this] { showParts(); });
    model_.settings.onChange(this, [this] { showParts(); });
    // Citation chips are titled from the document list.
    model_.documents.onChange(this, [this] { transcript_->rebuildAll(); });
    // The signal reports a change of any key, so the name is compared first and other settings
    // leave the screen as it is.
    connect(&model_.defaults(), &StandardDefaults::changed, this, [this](const QString& key) {
        if (key.toStdString() == keys::askShowHistory.name) showParts();
    });
    model_.selection.onChange(this, [this] {
        if (model_.selection() == SidebarItem::ask) arrived();
    });
    // Another conversation opened (or a new one begun, from wherever): the next question is
    // typed at once, not into the list it was chosen in.
    shownChatID_ = chat_.chat().id;
    // The chat value may change while its id stays the same, and taking the focus then would pull
    // it from wherever the user is. The id is stored even when another screen is selected; arrived
    // gives the field the focus on return.
    chat_.chat.onChange(this, [this] {
        if (chat_.chat().id == shownChatID_) return;
        shownChatID_ = chat_.chat().id;
        if (model_.selection() == SidebarItem::ask) composer_->focusQuestion();
    });
    showParts();
    // Comes last, because the voice state and error it sets are shown by the handlers registered
    // above.
    showVoiceForPicture();
}

void AskScreen::showVoiceForPicture() {
    // "-voiceBar STATE" and "-voiceError TEXT" put the bars in a state for pictures.
    const LaunchArguments& arguments = model_.defaults().arguments();
    // A name that pictureVoice does not know changes nothing. The two arguments are read
    // independently, so one picture can show both bars.
    if (const auto name = arguments.value("voiceBar")) {
        if (const auto shown = ask::voice::pictureVoice(*name)) {
            chat_.showVoiceForPicture(shown->state, shown->input, shown->output, shown->pushToTalk, shown->talking);
        }
    }
    if (const auto error = arguments.value("voiceError")) chat_.voiceError = *error;
}

// isHidden tells whether the column itself was hidden, whereas isVisible would also be false while
// the whole screen is not on display.
bool AskScreen::historyShown() const { return !history_->isHidden(); }

// Works out every part from the current values, so a handler need not say what changed.
void AskScreen::showParts() {
    const bool wanted = flagOf(model_.defaults(), keys::askShowHistory);
    // A history with no row that reads still shows, to say what could not be read.
    const bool history = wanted && (!chat_.chatList().empty() || chat_.chatListProblem().has_value());
    history_->setVisible(history);
    historyDivider_->setVisible(history);
    // The two pages are unrelated pointer types, so one is cast to QWidget to give the conditional
    // a common type.
    pages_->setCurrentWidget(chat_.chatMessages().empty() ? static_cast<QWidget*>(starting_) : transcript_);
    const auto& error = chat_.voiceError();
    errorBar_->setVisible(error.has_value());
    if (error) errorBar_->setError(*error);
    voiceSlot_->setVisible(chat_.voiceState() != zelt::VoiceState::off);
    starting_->setCaption(ask::modelsCaption(model_.settings()));
    // Voice can be started from here only while no conversation is on and a key is present.
    starting_->setVoiceEnabled(chat_.voiceState() == zelt::VoiceState::off && model_.settings().hasAPIKey());
    composer_->refresh();
}

// All checks come before the draft is emptied, so a refused question stays in the field. Once one
// is accepted, the draft goes even if the question was a suggestion or follow-up and the field
// held other text.
void AskScreen::send(const std::string& text) {
    const std::string question = zelt::text::trim(text);
    if (question.empty()) return;
    if (chat_.chatBusy()) return;
    if (model_.selection() != SidebarItem::ask) return;
    composer_->setDraft({});
    chat_.sendChat(question);
    // Whatever asked (a follow-up, a suggestion, the send button), the next question is typed
    // into the field.
    composer_->focusQuestion();
}

// AnswerTextView uses the same routeLink to decide which links are live, so a new kind of link has
// to be added there and given a case here.
void AskScreen::openLink(const std::string& url) {
    const ask::LinkRoute route = ask::routeLink(url);
    switch (route.kind) {
        case ask::LinkRoute::Kind::document:
            model_.open(route.documentID, route.page);
            break;
        case ask::LinkRoute::Kind::external:
            // StrictMode makes a malformed address an invalid QUrl instead of letting Qt repair it
            // into a different one.
            QDesktopServices::openUrl(QUrl(QString::fromStdString(url), QUrl::StrictMode));
            break;
        case ask::LinkRoute::Kind::none:
            break;
    }
}

// One arrival can run this twice, through the selection and through the show event, so anything
// added here must bear repeating.
void AskScreen::arrived() {
    composer_->focusQuestion();
    model_.refreshSettings();
}

void AskScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    arrived();
}

}  // namespace zeltara
