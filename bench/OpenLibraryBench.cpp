// Opening a library that holds 500 saved conversations, with a keyring that answers only after
// 3 s: the longest turn of the GUI thread's event loop (GuiWatchdog, on in every build here)
// from the model's creation until the conversations are listed and the key has arrived. Goal:
// no turn longer than one frame (16 ms).
//   zelt_open_library_bench [--conversations N] [--keyring-seconds S]

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>

#include "ZeltCore/agent/ChatStore.hpp"
#include "ZeltCore/store/LibraryPaths.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "Zeltara/Ask/ChatModel.hpp"
#include "Zeltara/Background/GuiWatchdog.hpp"
#include "tests/model/ModelHarness.hpp"

using namespace zeltara;

namespace {

// Saved conversations of a few questions and answers each, as the Ask screen writes them.
void writeConversations(const std::filesystem::path& root, int count) {
    const zelt::ChatStore store{zelt::LibraryPaths(root)};
    for (int i = 0; i < count; ++i) {
        zelt::ChatTranscript transcript("Question " + std::to_string(i));
        for (int turn = 0; turn < 4; ++turn) {
            transcript.messages.emplace_back("user", "What did the lab say about my LDL in visit " + std::to_string(turn) + "?", false);
            transcript.messages.emplace_back("assistant", std::string(1200, 'x'), false);
        }
        store.save(transcript);
    }
}

}  // namespace

int main(int argc, char** argv) {
    int conversations = 500;
    double keyringSeconds = 3;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--conversations") == 0) conversations = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--keyring-seconds") == 0) keyringSeconds = std::atof(argv[i + 1]);
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    test::Harness harness;
    harness.put("2024-03-05 Blood count.txt", "Haemoglobin 138");
    writeConversations(harness.root, conversations);
    const auto wait = std::chrono::milliseconds(static_cast<long>(keyringSeconds * 1000));
    harness.env.loadSettingsFile = [] { return zelt::Settings{}; };
    harness.env.loadSettings = [wait] {
        std::this_thread::sleep_for(wait);
        zelt::Settings settings;
        settings.openaiAPIKey = "sk-from-the-keyring";
        return settings;
    };
    auto chat = std::make_shared<ChatModel>();
    harness.env.conversation = chat;

    // Measures in every build, not only in the debug builds where the watchdog is on by itself.
    GuiWatchdog watchdog([](const std::string& line) { std::cout << "  " << line << "\n"; }, nullptr, true);

    QElapsedTimer total;
    total.start();
    QElapsedTimer constructing;
    constructing.start();
    AppModel& model = harness.start();
    const qint64 constructed = constructing.elapsed();
    // The model is made outside the event loop: its constructor is one turn too.
    const std::chrono::milliseconds constructor(constructed);
    const auto done = [&] { return chat->savedCount() == std::size_t(conversations) && model.settings().hasAPIKey(); };
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    poll.start(10);
    QTimer::singleShot(60'000, &loop, &QEventLoop::quit);
    loop.exec();
    const bool arrived = done();
    std::cout << "Opening a library with " << conversations << " saved conversations, keyring answering after "
              << keyringSeconds << " s:\n"
              << "  model made in " << constructed << " ms; all arrived after " << total.elapsed() << " ms"
              << (arrived ? "" : " (NOT all arrived)") << "\n"
              << "  longest turn of the GUI thread: " << std::max(constructor, watchdog.longest()).count()
              << " ms (goal: 16 ms)\n";
    return arrived ? 0 : 1;
}
