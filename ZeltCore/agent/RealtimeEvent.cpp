/*
 * Gives each event kind the spelling of its enumerator, as string literals that the caller must
 * not free.
 */
#include "ZeltCore/agent/RealtimeEvent.hpp"

namespace zelt {

const char* name(RealtimeEvent::Kind kind) {
    using Kind = RealtimeEvent::Kind;
    // There is no default label, so a compiler that checks switches over enums can point out a
    // kind added without a name.
    switch (kind) {
        case Kind::userCommitted: return "userCommitted";
        case Kind::userTranscriptDelta: return "userTranscriptDelta";
        case Kind::userTranscript: return "userTranscript";
        case Kind::assistantDelta: return "assistantDelta";
        case Kind::assistantDone: return "assistantDone";
        case Kind::audio: return "audio";
        case Kind::toolStep: return "toolStep";
        case Kind::responseDone: return "responseDone";
        case Kind::error: return "error";
        case Kind::closed: return "closed";
        case Kind::raw: return "raw";
        case Kind::connected: return "connected";
        case Kind::ready: return "ready";
        case Kind::speechStarted: return "speechStarted";
        case Kind::speechStopped: return "speechStopped";
        case Kind::responseStarted: return "responseStarted";
        case Kind::readFailed: return "readFailed";
    }
    // Reached only by a value outside the enumerators, such as a cast integer; the result is still
    // printable, not null.
    return "";
}

}  // namespace zelt
