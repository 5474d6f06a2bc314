#pragma once

// A model on a temporary Medical folder with the Ask screen's conversation, answering through
// the fake model server.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "ZeltCore/agent/ChatStore.hpp"
#include "Zeltara/Ask/ChatModel.hpp"
#include "tests/model/ModelHarness.hpp"
#include "tests/support/FakeModelServer.hpp"

namespace zeltara::test {

struct ChatFixture {
    zelt::test::FakeModelServer server;
    Harness harness;
    std::shared_ptr<ChatModel> chat;
    std::optional<std::filesystem::path> exportTarget;

    // `timeouts`: the model client's (a test of a silent service sets a short idle limit);
    // `baseURL`: where the client asks, when not the fake server.
    explicit ChatFixture(Arguments arguments = {}, bool withKey = true, zelt::HTTPSession::Timeouts timeouts = {},
                         std::string baseURL = {});
    ~ChatFixture();

    AppModel& model() { return *harness.model; }
    zelt::ChatStore store() const;
    // Until every file operation asked for has been reported.
    void settleFiles();
    // Asks and waits until the answer has ended.
    void askAndWait(const std::string& question);
};

}  // namespace zeltara::test
