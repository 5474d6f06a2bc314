/*
 * Pins down the functions that decide what the voice bar says and how large its moving parts are.
 * They take plain values and need no window, sound or server, so rows of input and expected result
 * are enough.
 */
#include "Zeltara/Ask/VoiceBarRules.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zeltara::ask::voice {
namespace {

using State = zelt::VoiceState;

TEST(VoiceBarRules, TheStateTextFollowsTheStatePushToTalkAndMuting) {
    struct Row {
        State state;
        bool pushToTalk;
        bool muted;
        const char* text;
    };
    // Muting changes the text only while listening without push-to-talk; the connecting and
    // thinking rows are muted too and keep their own words.
    const Row rows[] = {
        {State::off, false, false, ""},
        {State::connecting, true, true, "Connecting…"},
        {State::listening, false, false, "Listening"},
        {State::listening, false, true, "Microphone muted"},
        // Push-to-talk's prompt wins over muting.
        {State::listening, true, true, "Ready — hold the button to talk"},
        {State::hearing, true, false, "Hearing you…"},
        {State::thinking, false, true, "Looking it up…"},
        {State::speaking, false, false, "Speaking — just start talking to interrupt"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(label(row.state, row.pushToTalk, row.muted), row.text);
    }
    EXPECT_EQ(accessibleName(State::hearing, false, false), "Voice conversation: Hearing you…");
    EXPECT_EQ(privacyLine("gpt-realtime"),
              "While this bar is visible, microphone audio is streamed to OpenAI (gpt-realtime) using your API key. "
              "Audio is never saved; only the transcript stays in this conversation.");
}

TEST(VoiceBarRules, MetersFillAtLeastThreePointsAndAtMostTheBar) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row {
        float level;
        double fill;
        const char* value;
    };
    // The fill is the level times 90, held between 3 and 90: 0.01 would give 0.9 and is raised to
    // 3, while 1.7 would give 153 and is cut to 90. The percentage is not held, and its fraction
    // is dropped, so 0.999 reads 99. The 0.29 row guards the arithmetic: widened to double before
    // multiplying, it would be 28.9999992 and read 28.
    const Row rows[] = {
        {0, 3, "0 percent"},       {0.01f, 3, "1 percent"},  {0.5f, 45, "50 percent"},
        {0.29f, 26.1, "29 percent"}, {0.999f, 89.91, "99 percent"}, {1.7f, 90, "170 percent"},
        {-0.2f, 3, "-20 percent"}, {nan, 3, "0 percent"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.level);
        EXPECT_NEAR(meterFill(row.level, 90), row.fill, 1e-4);
        EXPECT_EQ(meterValue(row.level), row.value);
    }
    EXPECT_DOUBLE_EQ(indicatorScale(0), 1);
    EXPECT_DOUBLE_EQ(indicatorScale(1), 1.8);
    // A level that is not a number counts as silence, as it does for the meters.
    EXPECT_DOUBLE_EQ(indicatorScale(nan), 1);
}

TEST(VoiceBarRules, APressThatMovesMoreThanSixtyPointsIsAReleaseAndPicturesNameTheirStates) {
    EXPECT_FALSE(pressLeftButton(60, 0));
    EXPECT_FALSE(pressLeftButton(36, 48));  // exactly 60 away
    EXPECT_TRUE(pressLeftButton(0, -61));
    // About 60.8 away in a straight line, though neither offset alone passes 60.
    EXPECT_TRUE(pressLeftButton(43, 43));

    EXPECT_EQ(pictureVoice("connecting")->state, State::connecting);
    EXPECT_TRUE(pictureVoice("talking")->talking);
    EXPECT_TRUE(pictureVoice("pushToTalk")->pushToTalk);
    EXPECT_EQ(pictureVoice("speaking")->state, State::speaking);
    // Names match in exact case, and an unknown one gives an empty result.
    EXPECT_FALSE(pictureVoice("Speaking"));
}

}  // namespace
}  // namespace zeltara::ask::voice
