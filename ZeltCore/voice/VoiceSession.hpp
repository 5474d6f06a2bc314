#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ZeltCore/agent/ChatStep.hpp"
#include "ZeltCore/agent/ChatTranscript.hpp"
#include "ZeltCore/agent/RealtimeClient.hpp"
#include "ZeltCore/audio/VoiceEngine.hpp"
#include "ZeltCore/util/Clock.hpp"
#include "ZeltCore/voice/VoiceState.hpp"

namespace zelt {

class AudioBackend;
class ChatTools;
class SerialWorker;
struct Settings;

// What a voice session uses of its owner (the application model): the owner's thread, the
// open conversation, its saving and its typed-chat agent, and the library's tools. Every
// member but `post`, `openTools` and `audioBackend` is called on the owner's thread.
struct VoiceSessionHost {
    using Messages = std::vector<ChatTranscript::Message>;

    // Runs `task` on the owner's thread after every task posted before it. Called from any
    // thread; it must not block. Required.
    std::function<void(std::function<void()> task)> post;
    // The open conversation's live messages, oldest first. Required.
    std::function<const Messages&()> messages;
    // Changes them in place. Required.
    std::function<void(const std::function<void(Messages&)>& change)> editMessages;
    // The conversation changed: after every applied event, typed question and ending (the
    // screen follows the text as it streams).
    std::function<void()> conversationChanged;
    // Saves the conversation, when saving is switched on: after each answer and at the end.
    std::function<void()> save;
    // A turn for the typed-chat agent's history: a user turn when the agent exists, an
    // assistant turn making the agent when needed.
    std::function<void(const std::string& role, const std::string& text)> note;
    // Ends the typed answer in progress, as a voice conversation starts.
    std::function<void()> cancelTypedAnswer;
    // A read of the library the conversation needed failed (its briefing), with the failure's
    // description: for the log, and damage leads to the rebuild. The session ends in words.
    std::function<void(const std::string& failure)> readFailed;
    // The tools on the open library (their own read-only connection). On the session's worker
    // thread; throws DatabaseError. Required.
    std::function<std::shared_ptr<ChatTools>()> openTools;
    // The audio of a new conversation, on the worker thread; the system's sound devices
    // (PortAudioBackend::openDefault) unless set.
    std::function<std::unique_ptr<AudioBackend>()> audioBackend;
};

// What the session tells its owner, on the owner's thread, each time a value changes.
struct VoiceSessionObserver {
    std::function<void(VoiceState state)> stateChanged;
    std::function<void(const std::optional<std::string>& error)> errorChanged;
    std::function<void(float input, float output)> levelsChanged;
    std::function<void(bool talking)> talkingChanged;
};

struct VoiceSessionOptions {
    RealtimeClient::Options client;
    VoiceEngine::Options engine;
    // The dates of the messages made by voice.
    Clock clock = systemClock();
};

// A spoken conversation inside the open conversation: wires the audio engine to the realtime
// client, turns every event of the client into the state the voice bar shows and into spoken
// messages of the conversation, and handles push-to-talk, muting and typed questions. One
// session object serves one conversation after another.
//
// Threads: every public member runs on the owner's thread, which also applies everything the
// client and the engine report (each report is posted there through `Host::post`, tagged with
// the conversation it belongs to, so reports of an ended conversation are dropped). Captured
// audio goes from the engine's sender thread straight to the client's `sendAudio`. Opening the
// tools and the sound devices, starting the audio and stopping it and dropping the client run
// on the session's worker thread, in that order, so the owner's thread never waits for a
// device; the engine always stops before its client is dropped. The destructor ends a live
// conversation without saving it and waits for the worker.
class VoiceSession final {
public:
    using Host = VoiceSessionHost;
    using Observer = VoiceSessionObserver;
    using Options = VoiceSessionOptions;

    // Shown when no key is stored; the shortcut is the one that opens Settings here.
    static constexpr const char* missingKey = "Add your OpenAI API key in Settings (Ctrl+,) first.";
    static constexpr const char* audioFailed = "Could not start audio: ";

    VoiceSession(Host host, Observer observer = {}, Options options = {});
    ~VoiceSession();
    VoiceSession(const VoiceSession&) = delete;
    VoiceSession& operator=(const VoiceSession&) = delete;

    // Starts a conversation with `settings` (just read by the owner), streaming `demoFile`
    // instead of the microphone when given (then without push-to-talk, the gate open and
    // nothing audible). Does nothing while one is on. Without an API key it only sets the error.
    void start(const Settings& settings, const std::optional<std::filesystem::path>& demoFile = std::nullopt);
    // Ends the conversation and saves it; does nothing when none is on.
    void stop();
    // The push-to-talk button is held (true) or released (false). Only with push-to-talk on,
    // once the session is ready, and when it changes.
    void setTalking(bool talking);
    // The user's mute switch; kept from one conversation to the next.
    void setMuted(bool muted);
    // A typed question while the conversation is live: shown at once, sent into the session
    // (held until it is ready), answered by voice.
    void ask(const std::string& text);
    // The error bar's dismissal.
    void clearError();

    VoiceState state() const { return state_; }
    // Typed questions go into the session rather than to the typed-chat agent.
    bool live() const { return state_ != VoiceState::off && client_ != nullptr; }
    const std::optional<std::string>& error() const { return error_; }
    bool muted() const { return muted_; }
    bool talking() const { return talking_; }
    // Whether the conversation runs with push-to-talk (never in the demo).
    bool pushToTalk() const { return pushToTalk_; }
    float inputLevel() const { return inputLevel_; }
    float outputLevel() const { return outputLevel_; }

private:
    struct Prepared;
    using Messages = Host::Messages;

    void connect(std::uint64_t generation, const std::shared_ptr<Prepared>& prepared);
    void fail(std::uint64_t generation, const std::string& message);
    void audioStarted(std::uint64_t generation, const std::optional<std::string>& failure);
    void apply(std::uint64_t generation, const RealtimeEvent& event);
    void applyEvent(const RealtimeEvent& event);
    void ready();
    void responseDone(const RealtimeEvent& event);
    void playbackIdle(std::uint64_t generation, std::uint64_t flushes);
    // The one ending of both the user's stop and the session's close.
    void end(const std::optional<std::string>& reason, bool closeClient);
    // Hands the engine and the client to the worker, which stops the one and then drops the other.
    void retire(bool closeClient);
    // The index of the message that shows `itemID`, made (role, empty, spoken) when needed.
    std::size_t messageFor(Messages& messages, const std::string& itemID, const std::string& role);
    // Runs `task` on the owner's thread if this session still exists then.
    std::function<void(std::function<void()>)> poster() const;

    void setState(VoiceState state);
    void setError(std::optional<std::string> error);
    void setLevels(float input, float output);
    void setTalkingValue(bool talking);
    void changed() const;

    const Host host_;
    const Observer observer_;
    const Options options_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);

    VoiceState state_ = VoiceState::off;
    std::optional<std::string> error_;
    bool muted_ = false;
    bool talking_ = false;
    float inputLevel_ = 0;
    float outputLevel_ = 0;

    // The conversation in progress; `generation_` tells its reports from older ones.
    std::uint64_t generation_ = 0;
    std::shared_ptr<VoiceEngine> engine_;
    std::shared_ptr<RealtimeClient> client_;
    std::string apiKey_;
    bool pushToTalk_ = false;
    std::optional<std::filesystem::path> demoFile_;
    bool readySeen_ = false;
    bool audioRunning_ = false;
    std::map<std::string, std::string> items_;  // realtime item id → message id
    std::vector<ChatStep> pendingSteps_;
    std::vector<std::pair<std::string, std::string>> heldQuestions_;  // (message id, text) typed before ready

    std::unique_ptr<SerialWorker> worker_;
};

}  // namespace zelt
