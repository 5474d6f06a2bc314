#pragma once

#include <QObject>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <vector>

#include "ZeltCore/agent/ChatStore.hpp"
#include "ZeltCore/agent/ChatTranscript.hpp"
#include "ZeltCore/processing/OpenAIClient.hpp"
#include "ZeltCore/util/SerialWorker.hpp"
#include "ZeltCore/voice/VoiceSession.hpp"
#include "ZeltCore/voice/VoiceState.hpp"
#include "Zeltara/Model/Conversation.hpp"
#include "Zeltara/Model/Field.hpp"

namespace zelt {
class AudioBackend;
class ChatAgent;
class Library;
}  // namespace zelt

namespace zeltara {

class AppModel;
class ChatVoice;

// The conversation the Ask screen shows and everything done to it: a typed question becomes a
// streamed answer from the chat agent, and conversations are saved, opened, renamed, deleted and
// exported. Made once in main before the model, which attaches itself; the shell reaches it as
// the model's Conversation.
//
// Threads: every field and operation belongs to the main thread. The agent answers on a worker
// thread of its own (`asker_`, one question at a time, in the order asked); its steps and text
// come back to the main thread as queued calls, applied in the order sent, and a change whose
// message is gone (another conversation) is dropped. The agent is shared with that worker and
// guards its history itself; its settings are assigned on the worker, just before each question.
// Conversation files are read and written on a second worker (`files_`), in the order asked, so
// the main thread never waits for the disk; their outcomes come back the same way.
// The voice conversation is hosted by a ChatVoice (`voice_`), which says how its threads meet.
class ChatModel final : public QObject, public Conversation {
    Q_OBJECT
public:
    using Message = zelt::ChatTranscript::Message;
    // Asks where to write an exported conversation, proposing a file name, never inside the
    // open library's Medical folder (none while no library is open); none: cancelled.
    using ExportChooser = std::function<std::optional<std::filesystem::path>(
        const std::string& proposedName, const std::optional<std::filesystem::path>& medical)>;

    struct Options {
        // The model service of every question (its address defaults as the core's client does).
        zelt::OpenAIClient::Options client;
        // The pause before the final text replaces the streamed one.
        std::chrono::milliseconds finalDelay{60};
        ExportChooser chooseExportFile;
        // The realtime service, the audio engine's timing and the dates of spoken messages
        // (the model's clock when none is set).
        zelt::VoiceSession::Options voice;
        // The sound devices of a voice conversation; the system's when not set.
        std::function<std::unique_ptr<zelt::AudioBackend>()> audioBackend;
    };

    static constexpr const char* untitled = "New conversation";
    static constexpr const char* databaseFailed = "Could not open the database.";

    ChatModel();
    explicit ChatModel(Options options);
    ~ChatModel() override;

    // ---- The conversation (observable, main thread) ----
    Field<zelt::ChatTranscript> chat;
    Field<std::vector<Message>> chatMessages;
    Field<bool> chatBusy{false};
    // What the answer being written waits for, when the model service is slow to answer or
    // turned a request away ("Still waiting for the model service…"); none otherwise.
    Field<std::optional<std::string>> waitNotice;
    // Advanced after every change of the conversation on screen, each streamed piece included.
    Field<std::int64_t> chatRevision{0};
    Field<std::vector<zelt::ChatStore::Summary>> chatList;
    // What kept saved conversations out of chatList, in words for the history (files that do
    // not read, a folder that does not list); none when every one listed. Set before chatList.
    Field<std::optional<std::string>> chatListProblem;
    // The voice conversation, as its session last reported it.
    Field<zelt::VoiceState> voiceState{zelt::VoiceState::off};
    Field<std::optional<std::string>> voiceError;
    Field<bool> voiceMuted{false};
    Field<float> voiceInLevel{0};
    Field<float> voiceOutLevel{0};
    Field<bool> voiceTalking{false};
    // Whether the conversation uses push-to-talk: the setting, except in the voice demo.
    Field<bool> voicePushToTalk{false};

    AppModel* model() const { return model_; }

    // ---- Operations ----
    void sendChat(const std::string& question);
    void persistChat(bool force);
    zelt::ChatTranscript currentTranscript() const;
    // Opens the saved conversation; one whose file is gone opens nothing, and one whose file is
    // there but does not read is said in an alert and the log (as a failed rename is), the file
    // left as it is.
    void openChat(const std::string& id);
    void deleteChat(const std::string& id);
    void renameChat(const std::string& id, const std::string& title);
    void exportConversation();
    // Ends the answer being written: what had streamed stays, marked as stopped.
    void stopAnswer();
    // The work given to the files' worker so far has been done and reported (for tests).
    bool filesIdle() const { return filesPending_ == 0; }
    // The push-to-talk button is held or released.
    void setTalking(bool talking);
    // The user's mute switch, kept from one voice conversation to the next.
    void setVoiceMuted(bool muted);
    // The error bar's dismissal.
    void dismissVoiceError();
    // A typed question now goes into the voice conversation.
    bool voiceLive() const;
    // Shows the voice fields as given, without a conversation: the pictures' hook.
    void showVoiceForPicture(zelt::VoiceState state, float input, float output, bool pushToTalk, bool talking);

    // ---- Conversation ----
    void attach(AppModel& model) override;
    // Questions are answered one at a time in order, so one sent now is always taken up.
    bool acceptsQuestions() const override { return true; }
    bool voiceActive() const override { return voiceState() != zelt::VoiceState::off; }
    void startVoice() override;
    void stopVoice() override;
    void newChat() override;
    void send(const std::string& question) override { sendChat(question); }
    bool hasMessages() const override { return !chatMessages().empty(); }
    bool isBusy() const override { return chatBusy(); }
    // Quitting: the answer being written ends as cut short.
    void cancel() override { cutShort(); }
    std::string markdown() const override;
    void exportMarkdown() override { exportConversation(); }
    void save() override { persistChat(true); }
    void persist(bool force) override { persistChat(force); }
    std::size_t savedCount() const override { return chatList().size(); }
    void openNewest() override;

private:
    // The voice conversation writes into this conversation.
    friend class ChatVoice;
    struct Outcome;
    enum class SaveFailure { log, alert };

    std::optional<zelt::ChatStore> store() const;
    std::shared_ptr<zelt::ChatAgent> ensureAgent();
    const zelt::Clock& clock() const;
    void advance();
    void append(Message message);
    // Changes the message `id` in place when it is still shown.
    void editMessage(const std::string& id, const std::function<void(Message&)>& change);
    // Stops the answer being written and marks it as cut off, so that the copy saved now (on
    // quitting, or leaving the conversation) does not pass for a whole answer; what streams in
    // after it is dropped.
    void cutShort();
    void answerEnded(std::uint64_t task, const std::string& answerID, const Outcome& outcome);
    // Saves as persistChat does; a failure goes to the log, or to an alert for the user's rename.
    void persistWith(bool force, SaveFailure failure);
    void opened(std::optional<zelt::ChatTranscript> loaded);
    // Runs `work` on the files' worker; `then` gets its result on the main thread.
    template <class Work, class Then>
    void onFiles(Work work, Then then);
    void libraryChanged();
    // Shows a listing of the conversations; what did not read is said under the list and, once
    // per file or failure, named in the log.
    void showListing(zelt::ChatStore::Listing listing);
    void stateMayHaveChanged();
    void noteTurn(const std::string& role, const std::string& text);
    // A read of the library a conversation needed failed (its description): logged, and damage
    // closes the library for the error page and its rebuild.
    void libraryReadFailed(const std::string& failure);

    Options options_;
    AppModel* model_ = nullptr;
    std::shared_ptr<zelt::ChatAgent> agent_;
    std::shared_ptr<zelt::Library> agentLibrary_;  // keeps the agent's library open
    // The running answer's Stop, and the number of the last answer started.
    std::shared_ptr<std::stop_source> answerStop_;
    std::uint64_t answers_ = 0;
    std::string answerID_;  // the answer being written, while chatBusy
    std::string cutAnswerID_;  // the answer cut short, which takes no more steps or text
    // The conversation whose last save failed, which is saved again even when unchanged.
    std::string unsavedID_;
    int filesPending_ = 0;
    // The unreadable conversation files and the folder's failure already logged for this library.
    std::set<std::filesystem::path> loggedUnreadable_;
    std::optional<std::string> loggedFolderFailure_;
    bool hadMessages_ = false;
    std::unique_ptr<ChatVoice> voice_;
    // Declared last: destroyed first, so their threads end before the state they report to.
    zelt::SerialWorker files_;
    zelt::SerialWorker asker_;
};

}  // namespace zeltara
