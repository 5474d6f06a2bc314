#pragma once

#include <functional>
#include <string>

namespace zeltara {

// What the shell's menus, palette and toolbar do with the conversation of the Ask screen. The
// Ask screen fills these in when it is built; until then the voice is off, the conversation
// empty and the operations do nothing. Main thread only.
struct ConversationControls {
    std::function<bool()> voiceActive;  // true from connecting to speaking
    std::function<void()> startVoice;
    std::function<void()> stopVoice;
    std::function<void()> newChat;
    std::function<void(const std::string& question)> sendChat;
    std::function<bool()> hasSavedChats;
    std::function<bool()> hasMessages;
    std::function<bool()> isBusy;
    std::function<std::string()> conversationMarkdown;
    std::function<void()> exportConversation;
    std::function<void()> saveConversation;  // saves even when conversations are not kept
};

// The one set of controls of the running application.
ConversationControls& conversationControls();

}  // namespace zeltara
