#pragma once

#include <cstddef>
#include <string>

#include "Zeltara/Model/Field.hpp"

namespace zeltara {

class AppModel;

// The Ask screen's conversation, as the model, the menus, the command palette and the toolbar
// use it: the voice session, the conversation on screen and the saved conversations. Made once
// in main and handed to the model (`AppModelEnvironment::conversation`), through which the
// shell reaches it; the Ask screen implements it. Main thread only.
class Conversation {
public:
    virtual ~Conversation() = default;

    // The model introduces itself once it exists (the conversation is made before it).
    virtual void attach(AppModel&) {}
    // Tells the controls that show the conversation's state (busy, messages, saved ones) that
    // it changed.
    const FieldSignal& stateChanged() const { return stateChanged_; }

    // ---- Voice ----
    // True from connecting to speaking.
    virtual bool voiceActive() const = 0;
    virtual void startVoice() = 0;
    virtual void stopVoice() = 0;

    // ---- The conversation on screen ----
    // Whether a question sent now would be taken up and answered; until the Ask screen is
    // there to answer, controls that send one are hidden.
    virtual bool acceptsQuestions() const { return false; }
    virtual void newChat() = 0;
    virtual void send(const std::string& question) = 0;
    virtual bool hasMessages() const = 0;
    // An answer is being written.
    virtual bool isBusy() const = 0;
    // Ends the answer being written.
    virtual void cancel() = 0;
    virtual std::string markdown() const = 0;
    // Asks where and writes the Markdown there.
    virtual void exportMarkdown() = 0;
    // Saves it even when conversations are not kept.
    virtual void save() = 0;
    // Keeps it as the settings say; `force` saves a conversation that has not changed.
    virtual void persist(bool force) = 0;

    // ---- Saved conversations ----
    virtual std::size_t savedCount() const = 0;
    bool hasSavedChats() const { return savedCount() > 0; }
    // Opens the newest saved conversation, if any (once the saved ones are listed).
    virtual void openNewest() = 0;

protected:
    void notifyStateChanged() { emit stateChanged_.changed(); }

private:
    FieldSignal stateChanged_;
};

}  // namespace zeltara
