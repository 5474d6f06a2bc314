#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "ZeltCore/agent/ChatStep.hpp"

namespace zelt {

// One thing the realtime client reports to its owner. Which fields carry a payload depends on
// the kind; the factories below fill exactly those.
struct RealtimeEvent {
    enum class Kind {
        userCommitted,        // id
        userTranscriptDelta,  // id, text
        userTranscript,       // id, text
        assistantDelta,       // id, text
        assistantDone,        // id, text
        audio,                // bytes: PCM of the assistant's voice
        toolStep,             // step
        responseDone,         // usage
        error,                // text
        closed,               // text, absent when the owner closed
        raw,                  // text: the "type" of every server event
        connected,
        ready,
        speechStarted,
        speechStopped,
        responseStarted,
        readFailed,           // text: a failed read's description (a DatabaseError's what())
    };

    Kind kind = Kind::raw;
    std::string id;
    std::optional<std::string> text;
    std::string bytes;
    std::optional<ChatStep> step;
    std::map<std::string, std::int64_t> usage;

    bool operator==(const RealtimeEvent&) const = default;

    static RealtimeEvent of(Kind kind) { return {.kind = kind}; }
    static RealtimeEvent withText(Kind kind, std::string text, std::string id = {}) {
        return {.kind = kind, .id = std::move(id), .text = std::move(text)};
    }
    static RealtimeEvent userCommitted(std::string id) { return {.kind = Kind::userCommitted, .id = std::move(id)}; }
    static RealtimeEvent audio(std::string bytes) { return {.kind = Kind::audio, .bytes = std::move(bytes)}; }
    static RealtimeEvent toolStep(ChatStep step) { return {.kind = Kind::toolStep, .step = std::move(step)}; }
    static RealtimeEvent responseDone(std::map<std::string, std::int64_t> usage) {
        return {.kind = Kind::responseDone, .usage = std::move(usage)};
    }
    static RealtimeEvent error(std::string message) { return withText(Kind::error, std::move(message)); }
    static RealtimeEvent closed(std::optional<std::string> message) { return {.kind = Kind::closed, .text = std::move(message)}; }
    static RealtimeEvent raw(std::string type) { return withText(Kind::raw, std::move(type)); }
    // A read of the library the session needed failed (its instructions could not be built):
    // reported before the session ends, for the owner to log and to tell damage.
    static RealtimeEvent readFailed(std::string failure) { return withText(Kind::readFailed, std::move(failure)); }
};

// The kind's name as written above, for test messages and logs.
const char* name(RealtimeEvent::Kind kind);

}  // namespace zelt
