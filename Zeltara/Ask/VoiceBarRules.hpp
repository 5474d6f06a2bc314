#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ZeltCore/voice/VoiceState.hpp"

// What the voice bar and its level meters show, as plain functions of the conversation's state.
namespace zeltara::ask::voice {

// The state text; empty while no conversation is on. Push-to-talk's prompt wins over "muted".
std::string label(zelt::VoiceState state, bool pushToTalk, bool muted);

// The bar's accessibility label.
std::string accessibleName(zelt::VoiceState state, bool pushToTalk, bool muted);

// The line under the bar that says where the audio goes.
std::string privacyLine(std::string_view realtimeModel);

// The hold-to-talk button's title.
std::string talkTitle(bool talking);

// The indicator circle's scale for a microphone level.
double indicatorScale(float inputLevel);

// A meter's filled width: its share of the bar, never below 3 points nor above the bar.
double meterFill(float level, double barWidth);

// A meter's accessibility value: the whole percent, cut toward zero.
std::string meterValue(float level);

// A press on the hold-to-talk button counts as released once it has moved this far.
constexpr double talkPressReach = 60;
bool pressLeftButton(double dx, double dy);

// The voice bar as the "-voiceBar" launch argument asks to picture it ("connecting",
// "listening", "speaking", "pushToTalk" or "talking"), with levels that show the meters.
struct PictureVoice {
    zelt::VoiceState state = zelt::VoiceState::off;
    float input = 0;
    float output = 0;
    bool pushToTalk = false;
    bool talking = false;
};
std::optional<PictureVoice> pictureVoice(std::string_view name);

}  // namespace zeltara::ask::voice
