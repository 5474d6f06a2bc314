/*
 * Drives the whole ask screen against a conversation that talks to a fake realtime server. A click
 * or a call on the conversation changes its state, events sent by the fake move it on, and the
 * tests read the outcome from the bar, the composer and the error bar. A test that needs a
 * listening conversation starts it and then calls answerOpening, as nothing else answers the
 * opening. What changes within a call is checked at once; what crosses the connection or runs in
 * the background is waited for.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "Zeltara/Ask/AskScreen.hpp"
#include "Zeltara/Ask/Composer.hpp"
#include "Zeltara/Ask/HoldToTalkButton.hpp"
#include "Zeltara/Ask/LevelMeter.hpp"
#include "Zeltara/Ask/StartingScreen.hpp"
#include "Zeltara/Ask/VoiceBar.hpp"
#include "Zeltara/Ask/VoiceErrorBar.hpp"
#include "Zeltara/Ask/VoiceIndicator.hpp"
#include "ZeltCore/store/LibraryPaths.hpp"
#include "tests/ask/VoiceChatFixture.hpp"
#include "tests/support/DamagedPages.hpp"

namespace zeltara::test {
namespace {

using State = zelt::VoiceState;

// The screen refers to the app and the conversation held by the base. As a member of the derived
// struct it is destroyed first, before the base stops the voice and lets go of the conversation.
struct VoiceScreen : VoiceChatFixture {
    std::unique_ptr<AskScreen> screen;

    explicit VoiceScreen(Setup setup) : VoiceChatFixture(std::move(setup)) {
        app().selection = SidebarItem::ask;
        screen = std::make_unique<AskScreen>(app(), *chat);
        screen->resize(1100, 760);
        screen->show();
    }
    VoiceBar& bar() { return *screen->voiceBar(); }
};

TEST(VoiceBar, ALiveConversationShowsTheBarInPlaceOfTheVoiceButtonsAndEscapeEndsIt) {
    VoiceScreen f({});
    Composer& composer = *f.screen->composer();
    // isHidden looks at the widget's own flag, so the answer does not depend on whether its
    // parents are on screen.
    EXPECT_TRUE(f.screen->voiceBarSlot()->isHidden());
    EXPECT_FALSE(composer.voiceButton()->isHidden());
    EXPECT_TRUE(composer.voiceButton()->isEnabled());
    EXPECT_TRUE(f.screen->startingScreen()->voiceButton()->isEnabled());

    composer.voiceButton()->click();
    // The fake has answered nothing yet, so the conversation stays at connecting until
    // answerOpening below.
    EXPECT_FALSE(f.screen->voiceBarSlot()->isHidden());
    EXPECT_EQ(f.bar().stateText(), "Connecting…");
    EXPECT_TRUE(f.bar().spinnerShown());
    EXPECT_TRUE(composer.voiceButton()->isHidden());
    // The starting screen's button stays in its place and is only disabled, while the composer's
    // is hidden.
    EXPECT_FALSE(f.screen->startingScreen()->voiceButton()->isEnabled());
    EXPECT_EQ(composer.field()->placeholderText(), "Type instead of speaking…");
    EXPECT_TRUE(f.bar().talkButton()->isHidden());  // push-to-talk is off

    f.answerOpening();
    EXPECT_EQ(f.bar().stateText(), "Listening");
    EXPECT_FALSE(f.bar().spinnerShown());
    EXPECT_EQ(f.bar().accessibleName(), "Voice conversation: Listening");
    EXPECT_EQ(f.bar().privacyText().toStdString(),
              "While this bar is visible, microphone audio is streamed to OpenAI (" + f.app().settings().realtimeModel +
                  ") using your API key. Audio is never saved; only the transcript stays in this conversation.");

    // Muting goes through the conversation and shows on the indicator and the label.
    f.bar().muteButton()->click();
    EXPECT_TRUE(f.chat->voiceMuted());
    EXPECT_TRUE(f.bar().indicator()->muted());
    EXPECT_EQ(f.bar().stateText(), "Microphone muted");

    // Escape ends it wherever the focus is in the window.
    f.screen->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.screen.get()));
    composer.focusQuestion();
    // The key goes to the question field and not to the bar, so this holds only if Escape reaches
    // the conversation from a field that takes typing.
    QTest::keyClick(composer.field(), Qt::Key_Escape);
    EXPECT_EQ(f.chat->voiceState(), State::off);
    EXPECT_TRUE(f.screen->voiceBarSlot()->isHidden());
    // Being off on this side is not enough: the fake must see the connection end too.
    EXPECT_TRUE(f.realtime.waitForEnd());
    EXPECT_FALSE(composer.voiceButton()->isHidden());
}

TEST(VoiceBar, HoldToTalkPressesAndReleasesThroughTheConversation) {
    VoiceScreen f({.pushToTalk = true});
    // Started directly, since the test above already covers the way through the button.
    f.chat->startVoice();
    f.answerOpening();
    HoldToTalkButton& talk = *f.bar().talkButton();
    ASSERT_FALSE(talk.isHidden());
    EXPECT_EQ(f.bar().stateText(), "Ready — hold the button to talk");
    EXPECT_EQ(talk.title(), "Hold to talk");

    const QPoint centre = talk.rect().center();
    QTest::mousePress(&talk, Qt::LeftButton, {}, centre);
    EXPECT_TRUE(f.chat->voiceTalking());
    EXPECT_EQ(f.chat->voiceState(), State::hearing);
    EXPECT_EQ(talk.title(), "Release to send");
    QTest::mouseRelease(&talk, Qt::LeftButton, {}, centre);
    EXPECT_FALSE(f.chat->voiceTalking());
    // The state changes within the release itself, while the commit has to travel to the fake and
    // is therefore waited for.
    EXPECT_EQ(f.chat->voiceState(), State::thinking);
    EXPECT_FALSE(f.realtime.waitFor("input_audio_buffer.commit").is_null());

    // Dragged away more than 60 points, the press counts as released.
    QTest::mousePress(&talk, Qt::LeftButton, {}, centre);
    EXPECT_TRUE(f.chat->voiceTalking());
    // A move event names no button of its own; the held left button goes in the argument after it.
    // 61 points straight down is just past the limit of 60.
    QMouseEvent far(QEvent::MouseMove, QPointF(centre) + QPointF(0, 61), talk.mapToGlobal(QPointF(centre) + QPointF(0, 61)),
                    Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&talk, &far);
    EXPECT_FALSE(f.chat->voiceTalking());
    // The drag must commit the speech as an ordinary release does, though no release event was
    // sent.
    EXPECT_FALSE(f.realtime.waitFor("input_audio_buffer.commit", 2).is_null());
}

TEST(VoiceBar, MetersAndTheErrorBarShowWhatTheConversationReports) {
    VoiceScreen f({});
    // Sets the state and both levels directly, input 0 and output 1.4, so this test needs no
    // answer from the fake.
    f.chat->showVoiceForPicture(State::speaking, 0, 1.4f, false, false);
    EXPECT_EQ(f.bar().stateText(), "Speaking — just start talking to interrupt");
    EXPECT_EQ(f.bar().inputMeter()->accessibleName(), "You level");
    EXPECT_EQ(f.bar().outputMeter()->accessibleDescription(), "140 percent");
    // The fill may take a moment to reach its width. It stops at the bar's 90 points although the
    // description says 140 percent; the silent input meter below keeps the minimum of 3.
    ASSERT_TRUE(waitUntil([&] { return f.bar().outputMeter()->fillWidth() == 90; }));
    EXPECT_EQ(f.bar().inputMeter()->fillWidth(), 3);

    VoiceErrorBar& errors = *f.screen->errorBar();
    EXPECT_TRUE(errors.isHidden());
    // An error about the microphone offers the sound settings; one that names it otherwise does not.
    f.chat->voiceError = std::string("Could not start audio: No microphone is available.");
    // No events are processed in between, so the bar has to follow the conversation's error at
    // once.
    EXPECT_FALSE(errors.isHidden());
    EXPECT_TRUE(errors.offersSettings());
    f.chat->voiceError = std::string("Microphone busy");
    EXPECT_FALSE(errors.offersSettings());
    f.chat->dismissVoiceError();
    EXPECT_TRUE(errors.isHidden());
}

// A spoken conversation started with the voice button on a library whose damage only the
// assistant's briefing meets (the imaging studies it lists): the model is told nothing, as it
// would hear that the user has no studies; the error bar says why in words, the failed read is
// logged, and the damage closes the library for the error page, whose rebuild then opens it
// again: the conversation holds nothing of the closed library that would keep it from that.
TEST(VoiceBar, AConversationZeltCannotBriefEndsInWordsAndLeadsToTheRebuild) {
    VoiceScreen f({});
    const std::filesystem::path database = zelt::LibraryPaths(f.harness.root).databasePath();
    // The damage is done after the fixture has opened the library, so opening succeeds and a later
    // read is the first to meet the bad pages.
    zelt::test::damagePages(database, zelt::test::pagesOf(database, "imaging_studies"));
    f.screen->composer()->voiceButton()->click();
    ASSERT_TRUE(waitUntil([&] { return f.realtime.connections() > 0 && !f.realtime.target().empty(); }));
    // answerOpening cannot be used here: it waits for a session.update, which this conversation
    // must not send.
    f.realtime.send({{"type", "session.created"}});

    // Both are waited for together, because the damage report and the end of the conversation need
    // not arrive in the same moment.
    ASSERT_TRUE(waitUntil([&] { return f.app().databaseDamaged() && f.chat->voiceState() == State::off; }));
    const std::string said =
        "The assistant was not asked: Zelt could not read your records to tell it what they hold. The library's "
        "database is damaged or not a database.";
    EXPECT_EQ(f.chat->voiceError(), said);
    EXPECT_FALSE(f.screen->errorBar()->isHidden());
    EXPECT_EQ(f.screen->errorBar()->text().toStdString(), said);
    // The briefing would have gone out in a session.update, so having received none shows that the
    // model was told nothing.
    EXPECT_TRUE(f.realtime.receivedOfType("session.update").empty());
    EXPECT_TRUE(logFileHas(f.app(), "Reading the library failed: "));
    EXPECT_EQ(f.app().loadError(), "The library's database is damaged or not a database.");
    EXPECT_EQ(f.app().library(), nullptr);

    // The error page's Rebuild, confirmed.
    std::optional<std::optional<std::string>> rebuilt;
    // The outer optional says whether the callback has run, the inner one carries its failure.
    // After the wait, an empty inner value therefore means success.
    f.app().setAsideDamagedDatabase(f.screen.get(),
                                    [&](const std::optional<std::string>& failure) { rebuilt = failure; });
    ASSERT_TRUE(waitUntil([&] { return rebuilt.has_value(); }));
    EXPECT_EQ(*rebuilt, std::nullopt);
    // The callback reports the rebuild; opening the library again may still be under way then, so
    // it gets a wait of its own.
    EXPECT_TRUE(waitUntil([&] { return f.app().library() != nullptr && !f.app().isOpening(); }));
    EXPECT_FALSE(f.app().databaseDamaged());
}

TEST(VoiceBar, WithoutAKeyTheVoiceButtonsAreDisabled) {
    // The fixture leaves the key setting untouched, and both ways into a conversation have to
    // notice.
    VoiceScreen f({.withKey = false});
    EXPECT_FALSE(f.screen->composer()->voiceButton()->isEnabled());
    EXPECT_FALSE(f.screen->startingScreen()->voiceButton()->isEnabled());
}

}  // namespace
}  // namespace zeltara::test
