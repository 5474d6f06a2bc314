/*
 * Runs short shell scripts as child processes and checks their output, exit status and the reason
 * each run ended. The time limit, the output limit and a stop token each have their own outcome,
 * while a program that cannot be started throws instead of returning a result.
 */
#include "ZeltCore/platform/ChildProcess.hpp"
#include "ZeltCore/platform/ZipArchive.hpp"
#include "tests/support/DocumentFixtures.hpp"
#include "tests/support/StopOnceStarted.hpp"
#include "tests/support/TempDir.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace zelt {
namespace {

using namespace std::chrono_literals;
using Outcome = ChildProcess::Outcome;

class ChildProcessTest : public ::testing::Test {
protected:
    ChildProcess::Result runScript(std::string_view body, ChildProcess::Limits limits = {}, std::stop_token stop = {}) {
        // A new name for each run keeps a test with several scripts from overwriting an earlier
        // one.
        const auto script = dir / ("script" + std::to_string(count++));
        test::writeScript(script, body);
        return ChildProcess::run(script, {"one", "two words"}, limits, std::move(stop));
    }

    test::TempDir dir;
    int count = 0;
};

TEST_F(ChildProcessTest, CollectsOutputAndExitStatus) {
    // printf repeats its format for each argument, so "two words|" shows that the argument arrived
    // as one.
    const auto result = runScript(R"(printf '%s|' "$@"; exit 3)");
    EXPECT_EQ(result.outcome, Outcome::exited);
    EXPECT_EQ(result.exitStatus, 3);
    EXPECT_EQ(result.output, "one|two words|");
}

// A converter started while an archive of the user's is open must not hold that file: the
// archive's library keeps its own copy of the descriptor, which is not closed on exec.
TEST_F(ChildProcessTest, AChildHoldsNoneOfTheFilesThisProcessHasOpen) {
    const auto file = dir / "export.zip";
    test::writeZip(file, {{"a.txt", "alpha"}});
    // Must stay open until the script has run, or the check would prove nothing.
    const ZipArchive archive(file);
    const auto result = runScript(R"(for f in /proc/$$/fd/*; do readlink "$f"; done)");
    EXPECT_EQ(result.outcome, Outcome::exited);
    EXPECT_EQ(result.output.find(file.filename().string()), std::string::npos) << result.output;
}

TEST_F(ChildProcessTest, ALotWrittenToStandardErrorDoesNotBlockTheChild) {
    // A million bytes is more than a Linux pipe holds by default: with an unread pipe the child
    // would block until the time limit. The output must hold "done" alone, without the zeros.
    const auto result = runScript("head -c 1000000 /dev/zero >&2; echo done", {.time = 20s});
    EXPECT_EQ(result.outcome, Outcome::exited);
    EXPECT_EQ(result.output, "done\n");
}

TEST_F(ChildProcessTest, KillsAChildThatHangsFloodsOrIsStopped) {
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(runScript("sleep 30", {.time = 200ms}).outcome, Outcome::timedOut);
    // Closing its output and then hanging is no way around the limit either.
    EXPECT_EQ(runScript("exec >&-; sleep 30", {.time = 200ms}).outcome, Outcome::timedOut);
    // The long time limit leaves the output limit as the one that ends this run.
    EXPECT_EQ(runScript("yes", {.time = 20s, .outputBytes = 100'000}).outcome, Outcome::tooMuchOutput);

    std::stop_source stop;
    // Ties the stop to the script's start, so that a running child is cancelled; sawStart() below
    // confirms it.
    const test::StopOnceStarted stopper(dir / "started", stop);
    EXPECT_EQ(runScript(stopper.startLine() + "sleep 30", {.time = 20s}, stop.get_token()).outcome, Outcome::cancelled);
    EXPECT_TRUE(stopper.sawStart());
    // Less than the 30s sleep and the 20s limits, so waiting out either one fails.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
}

TEST_F(ChildProcessTest, AProgramThatCannotStartThrows) {
    EXPECT_THROW(ChildProcess::run(dir / "missing", {}, {}), std::system_error);
    // Only the file name is compared, as the folder differs between systems.
    EXPECT_EQ(ChildProcess::findOnPath("sh").filename(), "sh");
    EXPECT_TRUE(ChildProcess::findOnPath("no-such-program-here").empty());
}

}  // namespace
}  // namespace zelt
