/*
 * Ties a VoiceSession to a ChatModel through two sets of callbacks. Through the host the session
 * reads and edits the conversation, saves it and opens its tools; through the observer its state,
 * error, levels and talking flag reach the model's observable fields. Calls from the screen go the
 * other way, most of them handed straight to the session. start puts the library in `library_`
 * before it starts the session, because the tools callback takes it from there.
 */
#include "Zeltara/Ask/ChatVoice.hpp"

#include <QPointer>

#include <stdexcept>
#include <utility>
#include <vector>

#include "ZeltCore/agent/ChatTools.hpp"
#include "ZeltCore/audio/AudioBackend.hpp"
#include "ZeltCore/library/Library.hpp"
#include "Zeltara/Ask/ChatModel.hpp"
#include "Zeltara/Background/BackgroundJob.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Model/StandardDefaults.hpp"

namespace zeltara {

ChatVoice::ChatVoice(ChatModel& chat, zelt::VoiceSession::Options options,
                     std::function<std::unique_ptr<zelt::AudioBackend>()> audioBackend)
    : chat_(chat) {
    using Message = ChatModel::Message;
    // Turns null when the model is destroyed, so a task still queued then can be dropped; the
    // other callbacks hold plain references.
    QPointer<ChatModel> self(&chat);
    zelt::VoiceSession::Host host{
        .post = [self](std::function<void()> task) { onMainThread(self, [task = std::move(task)](ChatModel&) { task(); }); },
        .messages = [&chat]() -> const std::vector<Message>& { return chat.chatMessages(); },
        .editMessages =
            [&chat](const std::function<void(std::vector<Message>&)>& change) { chat.chatMessages.update(change); },
        .conversationChanged = [&chat] { chat.advance(); },
        .save = [&chat] { chat.persistChat(false); },
        .note = [&chat](const std::string& role, const std::string& text) { chat.noteTurn(role, text); },
        .cancelTypedAnswer = [&chat] { chat.stopAnswer(); },
        .readFailed = [&chat](const std::string& failure) { chat.libraryReadFailed(failure); },
        .openTools =
            [this]() -> std::shared_ptr<zelt::ChatTools> {
                // The pointer is copied under the lock and the tools are built outside it, so the
                // main thread does not wait in start or letGoOfLibrary meanwhile. The copy keeps
                // the library alive until the tools are made.
                std::shared_ptr<zelt::Library> library;
                {
                    std::lock_guard lock(libraryMutex_);
                    library = library_;
                }
                if (!library) throw std::runtime_error(ChatModel::databaseFailed);
                // The tools read through a read-only connection of their own; they keep nothing
                // of `library`, so letting go of it (letGoOfLibrary) never leaves them without it.
                return std::make_shared<zelt::ChatTools>(*library);
            },
        .audioBackend = std::move(audioBackend),
    };
    zelt::VoiceSession::Observer observer{
        .stateChanged =
            [this](zelt::VoiceState state) {
                // Set before the state, so that whatever reacts to the new state already reads
                // this conversation's push-to-talk value.
                chat_.voicePushToTalk = session_->pushToTalk();
                chat_.voiceState = state;
            },
        .errorChanged = [&chat](const std::optional<std::string>& error) { chat.voiceError = error; },
        .levelsChanged =
            [&chat](float input, float output) {
                chat.voiceInLevel = input;
                chat.voiceOutLevel = output;
            },
        .talkingChanged = [&chat](bool talking) { chat.voiceTalking = talking; },
    };
    // Fills in a clock only when none was given, and asks the model for its clock at each reading
    // instead of keeping the one it has now. It has to come before `options` is moved away.
    if (!options.clock) options.clock = [&chat] { return chat.clock()(); };
    session_ = std::make_unique<zelt::VoiceSession>(std::move(host), std::move(observer), std::move(options));
}

ChatVoice::~ChatVoice() = default;

void ChatVoice::start(AppModel& model) {
    if (chat_.voiceState() != zelt::VoiceState::off) return;
    if (!model.library()) return;
    // The settings already held; read again off the main thread for the next time.
    const zelt::Settings settings = model.settings();
    // `settings` is a copy, so the refresh cannot change the values this conversation starts with.
    model.refreshSettings();
    {
        std::lock_guard lock(libraryMutex_);
        library_ = model.library();
    }
    // "-voiceDemo FILE" streams the file in place of the microphone.
    std::optional<std::filesystem::path> demo;
    if (const auto file = model.defaults().arguments().value("voiceDemo")) demo = std::filesystem::path(*file);
    session_->start(settings, demo);
}

void ChatVoice::letGoOfLibrary() {
    // The session's worker may be in openTools at this moment; a copy it has already taken keeps
    // the library open until its tools are built.
    std::lock_guard lock(libraryMutex_);
    library_.reset();
}

void ChatVoice::stop() { session_->stop(); }

void ChatVoice::setTalking(bool talking) { session_->setTalking(talking); }

void ChatVoice::setMuted(bool muted) {
    session_->setMuted(muted);
    // Read back from the session, so the field shows what the session holds rather than what was
    // asked for.
    chat_.voiceMuted = session_->muted();
}

void ChatVoice::dismissError() {
    session_->clearError();
    // Cleared here too, so the field empties whether or not clearError reports to the observer.
    chat_.voiceError = std::nullopt;
}

bool ChatVoice::live() const { return session_->live(); }

void ChatVoice::ask(const std::string& question) { session_->ask(question); }

void ChatVoice::showForPicture(zelt::VoiceState state, float input, float output, bool pushToTalk, bool talking) {
    // Writes the model's fields only, push-to-talk before the state as in stateChanged. The
    // session is not told, so its next report overwrites them.
    chat_.voicePushToTalk = pushToTalk;
    chat_.voiceState = state;
    chat_.voiceInLevel = input;
    chat_.voiceOutLevel = output;
    chat_.voiceTalking = talking;
}

}  // namespace zeltara
