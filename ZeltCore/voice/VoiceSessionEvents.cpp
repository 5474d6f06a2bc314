// How a voice session applies what the realtime client reports.
#include "ZeltCore/voice/VoiceSession.hpp"

#include <algorithm>

namespace zelt {

namespace {

using Kind = RealtimeEvent::Kind;

const std::string user = "user";
const std::string assistant = "assistant";

}  // namespace

// Drops reports tagged with an older generation, or arriving once `client_` is gone, so a late
// event can't write into the next conversation. The raw and connected kinds return before
// `changed()`, so they trigger no refresh; the other kinds refresh once, after their change is
// complete.
void VoiceSession::apply(std::uint64_t generation, const RealtimeEvent& event) {
    if (generation != generation_ || !client_) return;
    if (event.kind == Kind::raw || event.kind == Kind::connected) return;
    applyEvent(event);
    changed();
}

// Events name a realtime item, and `messageFor` turns that id into a message, making one on first
// sight. Whichever event comes first for an item therefore creates its message, and later ones
// find the same one.
void VoiceSession::applyEvent(const RealtimeEvent& event) {
    const std::string text = event.text.value_or(std::string());
    switch (event.kind) {
        case Kind::userCommitted:
            // The turn gets its place in the conversation before its words arrive.
            host_.editMessages([&](Messages& messages) { messageFor(messages, event.id, user); });
            break;
        case Kind::userTranscriptDelta:
            host_.editMessages([&](Messages& messages) { messages[messageFor(messages, event.id, user)].text += text; });
            break;
        // The final transcript replaces the text built from deltas rather than adding to it. A
        // turn that ends up empty and has no steps is erased together with its `items_` entry, and
        // the `kept` flag then holds it back from the agent's history.
        case Kind::userTranscript: {
            bool kept = true;
            host_.editMessages([&](Messages& messages) {
                const std::size_t index = messageFor(messages, event.id, user);
                if (text.empty() && messages[index].steps.empty()) {
                    messages.erase(messages.begin() + static_cast<std::ptrdiff_t>(index));
                    items_.erase(event.id);
                    kept = false;
                } else {
                    messages[index].text = text;
                }
            });
            if (kept && host_.note) host_.note(user, text);
            break;
        }
        case Kind::assistantDelta:
            host_.editMessages(
                [&](Messages& messages) { messages[messageFor(messages, event.id, assistant)].text += text; });
            break;
        case Kind::assistantDone: {
            std::string said;
            host_.editMessages([&](Messages& messages) {
                ChatTranscript::Message& message = messages[messageFor(messages, event.id, assistant)];
                // An empty final text keeps what the deltas built up. `said` is copied out because
                // `message` refers into the vector and is only used during the edit.
                if (!text.empty()) message.text = text;
                said = message.text;
            });
            if (host_.note) host_.note(assistant, said);
            break;
        }
        case Kind::audio:
            // A chunk that arrives while the user is talking must not take the state away from
            // `hearing`.
            if (state_ != VoiceState::hearing) setState(VoiceState::speaking);
            engine_->play(event.bytes);
            break;
        case Kind::toolStep:
            // The step waits in `pendingSteps_` until an assistant message can carry it: the next
            // one `messageFor` makes, or the last spoken one in `responseDone`.
            if (event.step) pendingSteps_.push_back(*event.step);
            setState(VoiceState::thinking);
            break;
        case Kind::responseDone:
            responseDone(event);
            break;
        case Kind::error:
            setError(text);
            break;
        case Kind::readFailed:
            if (host_.readFailed) host_.readFailed(text);
            break;
        case Kind::closed:
            // The close came from the client's side, so `end` is told not to close it again.
            end(event.text, false);
            break;
        case Kind::ready:
            ready();
            break;
        case Kind::speechStarted:
            // The user talks over the assistant: it falls silent at once.
            engine_->flushPlayback();
            client_->cancelResponse();
            setState(VoiceState::hearing);
            break;
        case Kind::speechStopped:
            setState(VoiceState::thinking);
            break;
        case Kind::responseStarted:
            if (state_ != VoiceState::hearing) setState(VoiceState::thinking);
            break;
        case Kind::raw:
        case Kind::connected:
            break;
    }
}

// Finishes an answer: attaches leftover steps, settles the state and saves. With `tool_calls` at
// 2, for example, it returns at once, so the steps stay pending, the state stays as it is and
// nothing is saved until a response without calls is done.
void VoiceSession::responseDone(const RealtimeEvent& event) {
    // A response that called tools is followed by another once the client has run them.
    if (const auto calls = event.usage.find("tool_calls"); calls != event.usage.end() && calls->second != 0) return;

    // Steps are still pending here only when no assistant message was made after they arrived.
    // They then go to the newest spoken assistant message, found by searching backwards; if there
    // is none, they stay pending.
    if (!pendingSteps_.empty()) {
        const Messages& messages = host_.messages();
        const auto last = std::find_if(messages.rbegin(), messages.rend(), [](const ChatTranscript::Message& message) {
            return message.role == assistant && message.spoken;
        });
        if (last != messages.rend()) {
            // The id is copied so that the edit looks the message up afresh instead of relying on
            // an iterator taken before it.
            const std::string id = last->id;
            host_.editMessages([&](Messages& edited) {
                for (ChatTranscript::Message& message : edited) {
                    if (message.id != id) continue;
                    message.steps.insert(message.steps.end(), pendingSteps_.begin(), pendingSteps_.end());
                    break;
                }
            });
            pendingSteps_.clear();
        }
    }
    // With audio still queued the state stays `speaking` until playback runs dry.
    if (!engine_ || engine_->pendingBuffers() < 1) {
        // A user who is already speaking keeps `hearing`; `thinking`, for instance, becomes
        // `listening` when no audio is queued.
        if (state_ != VoiceState::listening && state_ != VoiceState::hearing) setState(VoiceState::listening);
    }
    if (host_.save) host_.save();
}

// Completes the move to `listening` that `responseDone` leaves open while buffers are queued.
// `flushes` is the flush count the report was made with: a report carrying 3 is ignored once the
// engine's count is 4.
void VoiceSession::playbackIdle(std::uint64_t generation, std::uint64_t flushes) {
    if (generation != generation_ || !engine_) return;
    // A report made before the last flush, or overtaken by newer audio, says nothing about now.
    if (flushes != engine_->flushCount() || engine_->pendingBuffers() > 0) return;
    if (state_ == VoiceState::speaking) setState(VoiceState::listening);
}

// Returns an index, not a reference, because the `push_back` below can reallocate the vector. If
// the mapped message is no longer in the conversation, a new one is made and the item is mapped to
// it.
std::size_t VoiceSession::messageFor(Messages& messages, const std::string& itemID, const std::string& role) {
    if (const auto found = items_.find(itemID); found != items_.end()) {
        for (std::size_t i = 0; i < messages.size(); ++i) {
            if (messages[i].id == found->second) return i;
        }
    }
    ChatTranscript::Message message(role, "", true, options_.clock);
    if (role == assistant) {
        // Tool steps gathered before the answer's first words move into the new message. The
        // `clear` puts the moved-from vector into a known empty state for the next steps.
        message.steps = std::move(pendingSteps_);
        pendingSteps_.clear();
    }
    items_[itemID] = message.id;
    messages.push_back(std::move(message));
    return messages.size() - 1;
}

}  // namespace zelt
