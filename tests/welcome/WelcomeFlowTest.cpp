/*
 * Checks the welcome flow's rules with no window or event loop: each test fills a plain FlowState,
 * passes it to free functions and compares what they return or change. go and show move the state
 * between steps, while footer, nextAction, chosenText and readyText are asked what a given state
 * means for the screen. The step, the choice and the typed key are what drive the answers. Only
 * the staging test touches the disk, inside a temporary folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "ZeltCore/util/AtomicFile.hpp"
#include "Zeltara/Welcome/WelcomeFlow.hpp"
#include "tests/support/TempDir.hpp"

namespace zeltara::welcome {
namespace {

namespace fs = std::filesystem;

const fs::path home = "/home/ana";

// The steps Continue (or Back) passes through from a step.
std::vector<Step> walk(FlowState state, int delta, int moves) {
    // The state is taken by value, so the caller's stays where it was. The starting step is
    // recorded too: 5 moves give 6 entries.
    std::vector<Step> steps{state.step};
    for (int i = 0; i < moves; ++i) {
        go(state, delta);
        steps.push_back(state.step);
    }
    return steps;
}

TEST(WelcomeFlow, TheSampleChoicePassesOverTheSourcesStepBothWays) {
    using enum Step;
    // Five moves from welcome reach ready after four, and the fifth stays there, hence ready
    // twice. Walking back ends the same way, with welcome twice.
    FlowState own;
    own.choice = Choice::existing("/data/Health");
    EXPECT_EQ(walk(own, +1, 5), (std::vector<Step>{welcome, folder, key, sources, ready, ready}));
    FlowState sample;
    sample.choice = Choice::sample();
    EXPECT_EQ(walk(sample, +1, 4), (std::vector<Step>{welcome, folder, key, ready, ready}));
    sample.step = ready;
    EXPECT_EQ(walk(sample, -1, 4), (std::vector<Step>{ready, key, folder, welcome, welcome}));
    // A step change clears the error of the step before.
    sample.error = "disk full";
    // walk moved only its copy, so this state still stands on ready and cannot go further; the
    // error must be gone all the same.
    go(sample, +1);
    EXPECT_FALSE(sample.error);
}

TEST(WelcomeFlow, ShowingStartsAtTheAskedStepWithTheDefaultFolderPastTheFolderStep) {
    struct Case {
        int start;
        Step step;
        bool defaultChoice;
    };
    // 7 and -1 lie outside the steps and fall back to welcome. From 2 on the folder step has been
    // passed over, so a default choice has to stand in for the one the user never made.
    for (const Case& c : {Case{7, Step::welcome, false}, Case{-1, Step::welcome, false}, Case{1, Step::folder, false},
                          Case{2, Step::key, true}, Case{3, Step::sources, true}, Case{4, Step::ready, true}}) {
        SCOPED_TRACE(c.start);
        FlowState state;
        show(state, c.start, home, std::string("sk-stored"));
        EXPECT_EQ(state.step, c.step);
        EXPECT_EQ(state.apiKey, "sk-stored");
        if (c.defaultChoice) {
            EXPECT_EQ(state.choice, Choice::newFolder("/home/ana/Documents/Medical Records"));
        } else {
            EXPECT_FALSE(state.choice);
        }
    }
    // A choice made before is kept.
    FlowState chosen;
    chosen.choice = Choice::sample();
    // Step 3 would bring in the default folder if nothing were chosen. With no stored key the
    // field starts empty.
    show(chosen, 3, home, std::nullopt);
    EXPECT_TRUE(chosen.isSample());
    EXPECT_EQ(chosen.apiKey, "");
}

TEST(WelcomeFlow, FooterButtonsFollowTheStepAndTheKeyField) {
    struct Case {
        Step step;
        std::optional<Choice> choice;
        std::string key;
        Footer footer;
    };
    const Choice own = Choice::newFolder("/x");
    // The second flag is true just for the key step with a blank field: "   \n" counts as blank, "
    // sk-1 " does not. The fourth is false just for the folder step without a choice.
    const Case cases[]{
        {Step::welcome, std::nullopt, "", {false, false, "Get Started", true, "Step 1 of 5"}},
        {Step::folder, std::nullopt, "", {true, false, "Continue", false, "Step 2 of 5"}},
        {Step::folder, own, "", {true, false, "Continue", true, "Step 2 of 5"}},
        {Step::key, own, "   \n", {true, true, "Continue", true, "Step 3 of 5"}},
        {Step::key, own, " sk-1 ", {true, false, "Continue", true, "Step 3 of 5"}},
        {Step::sources, own, "", {true, false, "Continue", true, "Step 4 of 5"}},
        {Step::ready, own, "", {true, false, "Open Zelt", true, "Step 5 of 5"}},
    };
    for (const Case& c : cases) {
        FlowState state;
        state.step = c.step;
        state.choice = c.choice;
        state.apiKey = c.key;
        EXPECT_EQ(footer(state), c.footer) << c.footer.dotsLabel;
    }
}

TEST(WelcomeFlow, PrimaryActionsByStep) {
    FlowState state;
    EXPECT_EQ(nextAction(state), NextAction::advance);
    state.step = Step::folder;
    state.choice = Choice::existing("/x");
    EXPECT_EQ(nextAction(state), NextAction::advance);
    state.choice = Choice::sample();
    EXPECT_EQ(nextAction(state), NextAction::prepareSampleThenAdvance);
    state.step = Step::key;
    // The key field is empty here and the action is still the same; whether there is a key to save
    // is decided by keyToStore.
    EXPECT_EQ(nextAction(state), NextAction::saveKeyOrAdvance);
    state.step = Step::ready;
    EXPECT_EQ(nextAction(state), NextAction::finish);
    // The sample's root is the path passed in, since the choice itself carries none. Without a
    // choice there is no root.
    EXPECT_EQ(root(state, "/support/Sample Library"), fs::path("/support/Sample Library"));
    state.choice.reset();
    EXPECT_FALSE(root(state, "/support/Sample Library"));
}

TEST(WelcomeFlow, NewFolderCardAsksForThePanelOnlyOnceANewFolderIsChosen) {
    FlowState state;
    state.choice = Choice::existing("/data/Health");
    // The flag picks the card: true asks for the existing folder's text, false for the new
    // folder's. A card that does not match the choice gets no text.
    EXPECT_EQ(chosenText(state, true, home), "Chosen: /data/Health");
    EXPECT_FALSE(chosenText(state, false, home));
    EXPECT_FALSE(clickNewFolder(state, home));  // the first click: the default place, no panel
    EXPECT_EQ(state.choice, Choice::newFolder("/home/ana/Documents/Medical Records"));
    EXPECT_EQ(chosenText(state, false, home),
              "New folder: ~/Documents/Medical Records  ·  Click again to choose another place.");
    EXPECT_FALSE(chosenText(state, true, home));
    EXPECT_TRUE(clickNewFolder(state, home));  // the second: the save panel
    state.choice = Choice::sample();
    EXPECT_FALSE(chosenText(state, true, home));
    // Choosing the sample in between makes this a first click again, so no panel is asked for.
    EXPECT_FALSE(clickNewFolder(state, home));
}

TEST(WelcomeFlow, TheKeyIsStoredTrimmedAndOnlyWhenItChanged) {
    FlowState state;
    // The second value is what should be stored while "sk-old" already is; nullopt means leave the
    // store alone. An emptied field therefore does not erase the stored key.
    const std::pair<std::string, std::optional<std::string>> cases[]{
        {"", std::nullopt}, {" \t\n", std::nullopt}, {"  sk-new \n", "sk-new"}, {"sk-old", std::nullopt}};
    for (const auto& [typed, stored] : cases) {
        state.apiKey = typed;
        EXPECT_EQ(keyToStore(state, std::string("sk-old")), stored) << typed;
    }
    // The same text counts as a change when nothing is stored yet.
    state.apiKey = "sk-old";
    EXPECT_EQ(keyToStore(state, std::nullopt), "sk-old");
    EXPECT_EQ(keyWorksText(42), "The key works (42 models available).");
}

TEST(WelcomeFlow, ReadyStepNamesTheFolderOrTheSamplePatient) {
    FlowState state;
    state.choice = Choice::existing("/data/Health");
    EXPECT_EQ(readyTitle(state), "You’re set");
    // Only the last part of the path is named. The patient's name "P" matters for the sample
    // alone.
    EXPECT_TRUE(readyText(state, fs::path("/data/Health"), "P").starts_with("Zelt will look through Health now."));
    EXPECT_TRUE(readyText(state, std::nullopt, "P").starts_with("Zelt will look through your folder now."));
    state.choice = Choice::sample();
    EXPECT_EQ(readyTitle(state), "The sample library is ready");
    EXPECT_TRUE(readyText(state, fs::path("/s"), "Jana Nováková")
                    .starts_with("Everything you see belongs to a fictional patient, Jana Nováková. Try Labs"));
}

TEST(WelcomeFlow, StagingAnExportReplacesItOnlyWhenTheCopyIsComplete) {
    zelt::test::TempDir dir;
    const fs::path root = dir / "Medical Records";  // not made yet: staging makes it
    const fs::path first = dir / "first.zip";
    const fs::path second = dir / "second.zip";
    zelt::writeFileAtomically(first, "PK first");
    zelt::writeFileAtomically(second, "PK second");
    // The staged file has this name whatever the source was called, so second.zip replaces
    // first.zip instead of lying beside it.
    const fs::path target = root / "Apple Health" / "export.zip";

    stageHealthExport(first, root);
    EXPECT_EQ(zelt::readFile(target), "PK first");
    stageHealthExport(second, root);
    EXPECT_EQ(zelt::readFile(target), "PK second");
    // The export already in place: nothing is copied, nothing is lost.
    stageHealthExport(target, root);
    EXPECT_EQ(zelt::readFile(target), "PK second");
    // A copy that fails leaves the staged export as it was and no partial file beside it.
    EXPECT_THROW(stageHealthExport(dir / "missing.zip", root), fs::filesystem_error);
    EXPECT_EQ(zelt::readFile(target), "PK second");
    // Listing the whole folder catches a leftover partial file under any name.
    std::vector<fs::path> left;
    for (const auto& entry : fs::directory_iterator(root / "Apple Health")) left.push_back(entry.path().filename());
    EXPECT_EQ(left, std::vector<fs::path>{"export.zip"});
}

}  // namespace
}  // namespace zeltara::welcome
