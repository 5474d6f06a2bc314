/*
 * Drives one spoken conversation at a time with a RealtimeClient and a VoiceEngine. `start` lets
 * the worker open the tools and the sound system, `connect` builds client and engine, `ready`
 * seeds the history and has the worker start the audio, and `audioStarted` sends the questions
 * held until then. The worker reports back through `poster`, so the session's state changes on the
 * owner's thread. These reports carry the generation they belong to, and `end` raises that number,
 * so results of an ended conversation are ignored when they arrive.
 */
#include "ZeltCore/voice/VoiceSession.hpp"

#include <algorithm>
#include <exception>

#include "ZeltCore/agent/ChatTools.hpp"
#include "ZeltCore/audio/AudioBackend.hpp"
#include "ZeltCore/audio/PortAudioBackend.hpp"
#include "ZeltCore/store/Settings.hpp"
#include "ZeltCore/util/SerialWorker.hpp"

namespace zelt {

namespace {

// An ended conversation's engine and client, released on the worker: the engine stops (its
// sender thread, the last user of the client, ends) before the client goes.
struct Retired {
    std::shared_ptr<VoiceEngine> engine;
    std::shared_ptr<RealtimeClient> client;

    // Spelled out because members are destroyed in reverse order of declaration, which would let
    // go of the client before the engine.
    ~Retired() {
        if (engine) engine->stop();
        engine.reset();
        client.reset();
    }
};

}  // namespace

// What the worker opened for a conversation, handed to the owner's thread.
struct VoiceSession::Prepared {
    std::string apiKey;
    RealtimeClient::Config config;
    std::shared_ptr<ChatTools> tools;
    std::unique_ptr<AudioBackend> backend;
};

VoiceSession::VoiceSession(Host host, Observer observer, Options options)
    : host_(std::move(host)),
      observer_(std::move(observer)),
      options_(std::move(options)),
      worker_(std::make_unique<SerialWorker>()) {}

VoiceSession::~VoiceSession() {
    // Comes first, so that tasks already posted, or posted by the steps below, find the session
    // gone and do nothing.
    alive_.reset();
    if (client_) client_->close();
    { Retired retired{std::move(engine_), std::move(client_)}; }
    // Waits for the running task and runs what is still queued (each releases its engine
    // and client there), with the worker's stop requested.
    worker_.reset();
}

std::function<void(std::function<void()>)> VoiceSession::poster() const {
    // Holds copies, so other threads can post without reading the session. Whether the session
    // still exists is checked when the task runs, not when it is posted; this needs a `host_.post`
    // that runs tasks on the thread that destroys the session.
    return [post = host_.post, alive = std::weak_ptr<int>(alive_)](std::function<void()> task) {
        post([alive, task = std::move(task)] {
            if (!alive.expired()) task();
        });
    };
}

void VoiceSession::start(const Settings& settings, const std::optional<std::filesystem::path>& demoFile) {
    if (state_ != VoiceState::off) return;
    setError(std::nullopt);
    if (!settings.hasAPIKey()) {
        setError(missingKey);
        return;
    }
    if (host_.cancelTypedAnswer) host_.cancelTypedAnswer();
    // After a quick stop and restart the state is `connecting` again, so only this number tells
    // late results of the first attempt from those of the second.
    const std::uint64_t generation = ++generation_;
    setState(VoiceState::connecting);

    auto prepared = std::make_shared<Prepared>();
    prepared->apiKey = *settings.openaiAPIKey;
    prepared->config = RealtimeClient::Config::from(settings);
    // The demo stands in for a speaker who never holds a button.
    if (demoFile) prepared->config.pushToTalk = false;
    // Read after the demo override, so the gate and setTalking follow the same mode as the
    // client's config.
    pushToTalk_ = prepared->config.pushToTalk;
    demoFile_ = demoFile;

    // The host's functions are copied into the task, so the worker does not read `host_`; it only
    // passes `this` on to tasks for the owner's thread.
    worker_->post([this, post = poster(), generation, prepared, openTools = host_.openTools,
                   audioBackend = host_.audioBackend](std::stop_token stop) {
        if (stop.stop_requested()) return;
        try {
            prepared->tools = openTools();
        } catch (const std::exception& error) {
            post([this, generation, message = std::string(error.what())] { fail(generation, message); });
            return;
        }
        prepared->backend = audioBackend ? audioBackend() : PortAudioBackend::openDefault();
        if (stop.stop_requested()) return;
        post([this, generation, prepared] { connect(generation, prepared); });
    });
}

void VoiceSession::fail(std::uint64_t generation, const std::string& message) {
    // A late failure must not switch off a newer conversation or show its message there.
    if (generation != generation_ || state_ != VoiceState::connecting) return;
    setState(VoiceState::off);
    setError(message);
}

void VoiceSession::connect(std::uint64_t generation, const std::shared_ptr<Prepared>& prepared) {
    if (generation != generation_ || state_ != VoiceState::connecting) {
        // Ended while the worker was opening; closing the sound system is the worker's too.
        worker_->post([backend = std::shared_ptr<AudioBackend>(std::move(prepared->backend)),
                       tools = std::move(prepared->tools)](std::stop_token) mutable {
            // The backend was turned from a unique into a shared pointer because a std::function
            // can only hold what can be copied.
            backend.reset();
            tools.reset();
        });
        return;
    }
    const auto post = poster();
    client_ = std::make_shared<RealtimeClient>(
        prepared->apiKey, prepared->config, prepared->tools,
        [this, post, generation](const RealtimeEvent& event) {
            post([this, generation, event] { apply(generation, event); });
        },
        options_.client);

    // Weak, so the engine's handler does not keep the client alive; audio captured after the
    // client is gone is dropped.
    std::weak_ptr<RealtimeClient> client = client_;
    VoiceEngine::Handlers handlers{
        // Captured audio skips the owner's thread: straight from the sender thread to the socket.
        .onInput =
            [client](std::string_view pcm) {
                if (const auto live = client.lock()) live->sendAudio(pcm);
            },
        .onLevels =
            [this, post, generation](float input, float output) {
                post([this, generation, input, output] {
                    // Levels still under way when the conversation ended would otherwise move the
                    // meters after `end` set them to zero.
                    if (generation == generation_) setLevels(input, output);
                });
            },
        .onPlaybackIdle =
            [this, post, generation](std::uint64_t flushes) {
                post([this, generation, flushes] { playbackIdle(generation, flushes); });
            },
    };
    engine_ = std::make_shared<VoiceEngine>(std::move(prepared->backend), std::move(handlers), options_.engine);
    // Mute can be set while there is no engine, so the remembered value is applied to each new
    // one. The gate starts open unless push-to-talk is on, where setTalking opens it.
    engine_->setMuted(muted_);
    engine_->setGateOpen(!pushToTalk_);
    // Comes last, when `client_` and `engine_` are both set for the events that follow.
    client_->connect();
}

void VoiceSession::ready() {
    // Seeds the history and starts the audio once per conversation; `end` clears the flag for the
    // next one.
    if (readySeen_) return;
    readySeen_ = true;
    // The conversation so far, without the questions typed while connecting: those are sent
    // as questions once the audio runs, and would otherwise reach the model twice.
    RealtimeClient::History history;
    for (const ChatTranscript::Message& message : host_.messages()) {
        // Compared by id and not by text, so an earlier message with the same words stays in the
        // history.
        const bool held = std::any_of(heldQuestions_.begin(), heldQuestions_.end(),
                                      [&](const auto& question) { return question.first == message.id; });
        if (!held) history.emplace_back(message.role, message.text);
    }
    client_->seed(history);

    // The task's own reference keeps the engine alive while it starts, even if the conversation is
    // ended meanwhile.
    worker_->post([this, post = poster(), generation = generation_, engine = engine_, demo = demoFile_](std::stop_token) {
        std::optional<std::string> failure;
        try {
            engine->start(demo, demo.has_value());
        } catch (const std::exception& error) {
            failure = error.what();
        }
        post([this, generation, failure] { audioStarted(generation, failure); });
    });
}

void VoiceSession::audioStarted(std::uint64_t generation, const std::optional<std::string>& failure) {
    if (generation != generation_ || !client_) return;
    if (failure) {
        setError(audioFailed + *failure);
        // Passes no reason on to `end`, so the error set just before stays visible.
        stop();
        return;
    }
    // From here on `ask` sends directly. Questions held before or after the history was seeded go
    // out now, in the order they were asked.
    audioRunning_ = true;
    setState(VoiceState::listening);
    for (const auto& question : heldQuestions_) client_->sendText(question.second);
    heldQuestions_.clear();
}

void VoiceSession::stop() {
    // Does nothing when already off without a client, so a repeated stop does not save or notify
    // again.
    if (state_ == VoiceState::off && !client_) return;
    end(std::nullopt, true);
    changed();
}

void VoiceSession::end(const std::optional<std::string>& reason, bool closeClient) {
    // An error already shown is kept, since the first one is closer to the cause than what follows
    // from it.
    if (reason && !error_) setError(reason);
    retire(closeClient);
    // Makes tasks already posted for this conversation stale, such as late levels or an audio
    // start.
    ++generation_;
    items_.clear();
    pendingSteps_.clear();
    heldQuestions_.clear();
    readySeen_ = false;
    audioRunning_ = false;
    demoFile_.reset();
    setTalkingValue(false);
    setState(VoiceState::off);
    setLevels(0, 0);

    // Turns that never got a transcript leave no empty messages behind.
    const auto placeholder = [](const ChatTranscript::Message& message) {
        // A spoken message that has steps stays even without text.
        return message.spoken && message.text.empty() && message.steps.empty();
    };
    const Messages& messages = host_.messages();
    // Looks first, so the host is not asked to edit messages when there is nothing to remove.
    if (std::any_of(messages.begin(), messages.end(), placeholder)) {
        host_.editMessages([&](Messages& edited) { std::erase_if(edited, placeholder); });
    }
    if (host_.save) host_.save();
}

void VoiceSession::retire(bool closeClient) {
    // Moving leaves both members null at once, so a second call finds nothing to retire and the
    // guards on `engine_` and `client_` take effect.
    auto retired = std::make_shared<Retired>(Retired{std::move(engine_), std::move(client_)});
    if (!retired->engine && !retired->client) return;
    // Closed here, so nothing more is sent; the `closed` it reports belongs to this ended conversation.
    if (closeClient && retired->client) retired->client->close();
    worker_->post([retired = std::move(retired)](std::stop_token) mutable { retired.reset(); });
}

void VoiceSession::setTalking(bool talking) {
    if (!pushToTalk_ || !engine_ || !client_ || talking == talking_) return;
    // Client and engine already exist while connecting, so the state must be checked as well: the
    // audio runs only once `audioStarted` has left `connecting`.
    if (state_ == VoiceState::off || state_ == VoiceState::connecting) return;
    setTalkingValue(talking);
    if (talking) {
        // The user interrupts: what is playing and what is still being answered are dropped. The
        // input is cleared before the gate opens, because clearing afterwards could lose the first
        // words of the turn.
        engine_->flushPlayback();
        client_->cancelResponse();
        client_->clearAudio();
        engine_->setGateOpen(true);
        setState(VoiceState::hearing);
    } else {
        // The gate closes before the commit, so that the turn ends with the release of the button.
        engine_->setGateOpen(false);
        client_->commitAudio();
        setState(VoiceState::thinking);
    }
}

void VoiceSession::setMuted(bool muted) {
    muted_ = muted;
    if (engine_) engine_->setMuted(muted);
}

void VoiceSession::ask(const std::string& text) {
    if (!live()) return;
    ChatTranscript::Message message("user", text, false, options_.clock);
    // Copied before the message is moved away; `ready` uses it to leave a held question out of the
    // history.
    const std::string id = message.id;
    host_.editMessages([&](Messages& messages) { messages.push_back(std::move(message)); });
    if (host_.note) host_.note("user", text);
    // The message is in the transcript either way; until the audio runs, the question itself waits
    // for `audioStarted`.
    if (audioRunning_) client_->sendText(text);
    else heldQuestions_.emplace_back(id, text);
    changed();
}

void VoiceSession::clearError() { setError(std::nullopt); }

void VoiceSession::setState(VoiceState state) {
    if (state == state_) return;
    // Stored before the observer is called, so an observer that reads the state sees the new
    // value; an unchanged state is not reported. The setters below work the same way.
    state_ = state;
    if (observer_.stateChanged) observer_.stateChanged(state);
}

void VoiceSession::setError(std::optional<std::string> error) {
    if (error == error_) return;
    error_ = std::move(error);
    if (observer_.errorChanged) observer_.errorChanged(error_);
}

void VoiceSession::setLevels(float input, float output) {
    if (input == inputLevel_ && output == outputLevel_) return;
    inputLevel_ = input;
    outputLevel_ = output;
    if (observer_.levelsChanged) observer_.levelsChanged(input, output);
}

void VoiceSession::setTalkingValue(bool talking) {
    if (talking == talking_) return;
    talking_ = talking;
    if (observer_.talkingChanged) observer_.talkingChanged(talking);
}

void VoiceSession::changed() const {
    if (host_.conversationChanged) host_.conversationChanged();
}

}  // namespace zelt
