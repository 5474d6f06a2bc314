/*
 * Wires a ChatModel to a test harness and, unless another address is given, to the fake model
 * server. The constructor completes the options and the environment before it starts the harness;
 * tests then drive the conversation and wait first for the answer, then for its files.
 */
#include "tests/ask/ChatFixture.hpp"

#include <atomic>
#include <chrono>

#include "ZeltCore/store/LibraryPaths.hpp"

namespace zeltara::test {

ChatFixture::ChatFixture(Arguments arguments, bool withKey, zelt::HTTPSession::Timeouts timeouts, std::string baseURL)
    : harness(std::move(arguments)) {
    ChatModel::Options options;
    options.client.baseURL = baseURL.empty() ? server.baseURL() : std::move(baseURL);
    options.client.timeouts = timeouts;
    options.client.waiter = [](std::chrono::seconds, std::stop_token) {};  // retries without sleeping
    options.chooseExportFile = [this](const std::string& proposed, const std::optional<std::filesystem::path>&)
        -> std::optional<std::filesystem::path> {
        // The target is read at each export, so a test can set it after construction. None acts as
        // a cancelled dialog; a path ending in ".md" is used as it is, and any other is taken as a
        // folder for the proposed name.
        if (!exportTarget) return std::nullopt;
        return exportTarget->has_filename() && exportTarget->extension() == ".md" ? *exportTarget : *exportTarget / proposed;
    };
    chat = std::make_shared<ChatModel>(std::move(options));
    harness.env.conversation = chat;
    // A clock that moves a minute at every reading, so that saves are ordered by time.
    auto ticks = std::make_shared<std::atomic<std::int64_t>>(0);
    harness.env.clock = [ticks] {
        return zelt::Instant(std::chrono::sys_days(std::chrono::year(2026) / 11 / 20)) + std::chrono::minutes(++*ticks);
    };
    if (withKey) harness.settings.openaiAPIKey = server.apiKey();
    server.requireCallOutputs(true);
    // Starting comes last because a launch argument may ask a question at once, which needs the
    // conversation and the key in place.
    harness.startAndSettle();
}

ChatFixture::~ChatFixture() {
    // The answer must end before the files are awaited, since its end can ask for another save.
    chat->stopAnswer();
    waitUntil([this] { return !chat->chatBusy(); });
    settleFiles();
}

zelt::ChatStore ChatFixture::store() const { return zelt::ChatStore(zelt::LibraryPaths(harness.root)); }

void ChatFixture::settleFiles() {
    waitUntil([this] { return chat->filesIdle(); });
}

void ChatFixture::askAndWait(const std::string& question) {
    chat->sendChat(question);
    waitUntil([this] { return !chat->chatBusy(); });
    settleFiles();
}

}  // namespace zeltara::test
