#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "ZeltCore/voice/VoiceSession.hpp"
#include "ZeltCore/voice/VoiceState.hpp"

namespace zelt {
class AudioBackend;
class Library;
}  // namespace zelt

namespace zeltara {

class AppModel;
class ChatModel;

// The voice conversation of a ChatModel: hosts its VoiceSession, whose turns go into the
// model's conversation, and shows what the session reports in the model's voice fields.
//
// Threads: main thread, like the model. What the realtime client and the audio engine report
// is posted to the main thread as queued calls (dropped once the model is gone), and the
// session's worker opens the tools on the library that `library_` holds (the one value it
// shares with the main thread, behind `libraryMutex_`).
class ChatVoice final {
public:
    ChatVoice(ChatModel& chat, zelt::VoiceSession::Options options,
              std::function<std::unique_ptr<zelt::AudioBackend>()> audioBackend);
    // Ends a live voice conversation.
    ~ChatVoice();
    ChatVoice(const ChatVoice&) = delete;
    ChatVoice& operator=(const ChatVoice&) = delete;

    // Starts a conversation on the model's library with the settings it holds; nothing while
    // one runs or no library is open.
    void start(AppModel& model);
    // The model's library closed or changed: the next conversation opens on the one open then,
    // and the closed one is not kept open (its rebuild waits for every holder to let go of it).
    // A conversation under way keeps the tools it opened, which read their own connection.
    void letGoOfLibrary();
    void stop();
    void setTalking(bool talking);
    void setMuted(bool muted);
    void dismissError();
    // A typed question now goes into the voice conversation (`ask`).
    bool live() const;
    void ask(const std::string& question);
    // Shows the voice fields as given, without a conversation: the pictures' hook.
    void showForPicture(zelt::VoiceState state, float input, float output, bool pushToTalk, bool talking);

private:
    ChatModel& chat_;
    std::mutex libraryMutex_;
    std::shared_ptr<zelt::Library> library_;  // the library the next voice tools open on
    std::unique_ptr<zelt::VoiceSession> session_;
};

}  // namespace zeltara
