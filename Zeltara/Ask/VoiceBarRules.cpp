/*
 * Turns the voice conversation's state, flags and levels into the texts and sizes that the bar
 * shows. Each function works from its arguments alone, so they can be called in any order and
 * tested without a window. The functions that take a level treat NaN and infinity as silence
 * before they scale or cut it.
 */
#include "Zeltara/Ask/VoiceBarRules.hpp"

#include <algorithm>
#include <cmath>

#include "ZeltCore/util/Numbers.hpp"

namespace zeltara::ask::voice {

std::string label(zelt::VoiceState state, bool pushToTalk, bool muted) {
    using enum zelt::VoiceState;
    // A state without a case here falls through to the empty text after the switch.
    switch (state) {
        case off:
            return {};
        case connecting:
            return "Connecting…";
        case listening:
            if (pushToTalk) return "Ready — hold the button to talk";
            return muted ? "Microphone muted" : "Listening";
        case hearing:
            return "Hearing you…";
        case thinking:
            return "Looking it up…";
        case speaking:
            return "Speaking — just start talking to interrupt";
    }
    return {};
}

std::string accessibleName(zelt::VoiceState state, bool pushToTalk, bool muted) {
    return "Voice conversation: " + label(state, pushToTalk, muted);
}

std::string privacyLine(std::string_view realtimeModel) {
    return "While this bar is visible, microphone audio is streamed to OpenAI (" + std::string(realtimeModel) +
           ") using your API key. Audio is never saved; only the transcript stays in this conversation.";
}

std::string talkTitle(bool talking) { return talking ? "Release to send" : "Hold to talk"; }

double indicatorScale(float inputLevel) {
    const double level = std::isfinite(inputLevel) ? std::clamp<double>(inputLevel, 0, 1) : 0;
    // Runs from 1 at silence to 1.8 at full level; 0.5 gives 1.4. VoiceIndicator sizes its square
    // for that 1.8, so a larger factor needs a larger square there.
    return 1 + 0.8 * level;
}

double meterFill(float level, double barWidth) {
    const double share = std::isfinite(level) ? std::min<double>(level, 1) : 0;
    // The inner max keeps clamp's bounds in order when the bar is narrower than 3 points. In a bar
    // of 100, level 0.5 fills 50, while 0.01 is lifted from 1 to 3.
    return std::clamp(barWidth * share, 3.0, std::max(3.0, barWidth));
}

std::string meterValue(float level) {
    // In single precision, as the level is kept: 0.29 reads 29, not 28.
    const float percent = std::isfinite(level) ? std::trunc(level * 100.0f) : 0.0f;
    return zelt::numbers::integer(static_cast<std::int64_t>(percent)) + " percent";
}

// Compares squares, which spares the root. A move of (36, 48) gives 1296 + 2304 = 3600, exactly
// the reach, and still counts as pressed.
bool pressLeftButton(double dx, double dy) { return dx * dx + dy * dy > talkPressReach * talkPressReach; }

// The name must match exactly, case included; anything else gives nullopt.
std::optional<PictureVoice> pictureVoice(std::string_view name) {
    using enum zelt::VoiceState;
    if (name == "connecting") return PictureVoice{connecting, 0, 0, false, false};
    if (name == "listening") return PictureVoice{listening, 0.42f, 0, false, false};
    if (name == "speaking") return PictureVoice{speaking, 0.04f, 0.68f, false, false};
    if (name == "pushToTalk") return PictureVoice{listening, 0.3f, 0, true, false};
    if (name == "talking") return PictureVoice{hearing, 0.55f, 0, true, true};
    return std::nullopt;
}

}  // namespace zeltara::ask::voice
