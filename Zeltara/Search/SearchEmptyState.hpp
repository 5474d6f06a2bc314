#pragma once

// What the search screen shows in place of its list while no hit is listed: the introduction
// with the remembered searches while the query is too short to search, else the no-match
// message with its ways out, or why the last search could not read the index. It keeps nothing: the screen shows it again from its state, and
// hears what the user chose through the signals. Main thread only.

#include <QWidget>

#include <optional>
#include <string>
#include <vector>

#include "Zeltara/Search/SearchTexts.hpp"

class QLabel;
class QPushButton;
class QStackedLayout;

namespace zeltara {

class SearchEmptyState final : public QWidget {
    Q_OBJECT
public:
    // A search whose read failed: its query and why, in words.
    struct Failed {
        std::string query;
        std::string reason;
    };

    struct State {
        std::string query;
        std::string language;
        std::vector<std::string> recent;
        bool canAsk = false;
        std::optional<Failed> failed;
    };

    explicit SearchEmptyState(QWidget* parent = nullptr);
    void show(const State& state);

    searchTexts::Face face() const { return face_; }
    // What is on screen, for tests: the no-match (or failure) title and description, and the
    // buttons shown.
    QString noMatchTitle() const;
    QString noMatchDescription() const;
    std::vector<QPushButton*> visibleButtons() const;

signals:
    void recentChosen(const std::string& text);
    void clearRecent();
    void searchAllText();
    void askAssistant();

private:
    QWidget* buildIntroduction();
    QWidget* buildNoMatch();

    searchTexts::Face face_ = searchTexts::Face::introduction;
    QStackedLayout* faces_ = nullptr;
    QWidget* introduction_ = nullptr;
    QWidget* recentHeading_ = nullptr;
    QWidget* recentButtons_ = nullptr;
    QWidget* noMatch_ = nullptr;
    QLabel* noMatchTitle_ = nullptr;
    QLabel* noMatchDescription_ = nullptr;
    QPushButton* allText_ = nullptr;
    QPushButton* ask_ = nullptr;
};

}  // namespace zeltara
