#pragma once

namespace zelt {

// The phase of a voice conversation, as the voice bar shows it.
enum class VoiceState {
    off,         // no voice conversation
    connecting,  // starting: opening the session and the audio
    listening,   // ready, waiting for the user
    hearing,     // the user is speaking (the server heard speech, or push-to-talk is held)
    thinking,    // the user's turn is over; the answer is being prepared or tools are running
    speaking,    // the assistant's audio is playing
};

}  // namespace zelt
