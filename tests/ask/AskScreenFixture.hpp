#pragma once

// The Ask screen shown on a chat fixture, with the steps a user takes on it.

#include <QString>

#include <memory>
#include <string>
#include <utility>

#include "Zeltara/Ask/AskScreen.hpp"
#include "tests/ask/ChatFixture.hpp"

class QListWidget;

namespace zeltara::test {

struct AskScreenFixture : ChatFixture {
    std::unique_ptr<AskScreen> screen;

    explicit AskScreenFixture(bool withKey = true, std::string baseURL = {});

    // Asks a suggested question (answered, without a key, by the key's error), saves the
    // conversation and gives the history's list, which then holds it.
    QListWidget* saveOneConversation();
    // Asks and answers one question in each of two conversations, the second after the first,
    // and gives their ids in that order; the second stays open.
    std::pair<std::string, std::string> saveTwoConversations();
    // Types `question` into the field and clicks Send, as the user does, and waits until the
    // answer has ended; gives the answer as the screen shows it (empty when there is none).
    std::string typeAndSend(const QString& question);
    // Right-clicks a row of the history as the window system sends it (the button's press, the
    // menu's request, the release) and chooses `action` in the menu; false when it is not there.
    bool chooseInRowMenu(int row, const QString& action);
};

}  // namespace zeltara::test
