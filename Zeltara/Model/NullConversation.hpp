#pragma once

#include "Zeltara/Model/Conversation.hpp"

namespace zeltara {

// The conversation until the Ask screen exists: the voice is off, the conversation empty, and
// every operation does nothing. Not final: a test's fake overrides the one call it watches.
class NullConversation : public Conversation {
public:
    bool voiceActive() const override { return false; }
    void startVoice() override {}
    void stopVoice() override {}
    bool canTakeQuestions() const override { return false; }
    void newChat() override {}
    void send(const std::string&) override {}
    bool hasMessages() const override { return false; }
    bool isBusy() const override { return false; }
    void cancel() override {}
    std::string markdown() const override { return {}; }
    void exportMarkdown() override {}
    void save() override {}
    void persist(bool) override {}
    std::size_t savedCount() const override { return 0; }
    void openNewest() override {}
};

}  // namespace zeltara
