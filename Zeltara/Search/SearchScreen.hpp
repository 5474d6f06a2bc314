#pragma once

// The full-text search screen: the search bar (field and language picker), then either the
// empty state or the summary line and the hits grouped by document. A query searches as it is
// typed (from two characters) and on Return; a search runs off the GUI thread through the load
// helper, and a newer one interrupts the one it replaces. The hits stay until the next search:
// a change of the library does not search again. A search whose read fails is no answer: damage
// closes the library for the error page and its rebuild (after which the query searches again),
// any other failure is said in place of the hits and in the log. Other screens hand a query over
// through the model's `searchRequest`. Down in the field moves to the first hit. Main thread only.

#include <QWidget>

#include <optional>
#include <string>
#include <vector>

#include "ZeltCore/library/DocumentSearch.hpp"
#include "Zeltara/Model/ScreenLoadFwd.hpp"
#include "Zeltara/Search/SearchEmptyState.hpp"

class QLabel;
class QPushButton;
class QStackedWidget;

namespace zeltara {

class AppModel;
class SearchField;
class SearchHitPainter;
class SectionedList;
class SegmentedControl;

class SearchScreen final : public QWidget {
    Q_OBJECT
public:
    explicit SearchScreen(AppModel& model, QWidget* parent = nullptr);

    // What tests read and drive.
    const std::string& query() const { return query_; }
    void setQuery(const std::string& query);
    // Return in the field: searches even one character, then remembers the query.
    void submit();
    const std::vector<zelt::DocumentSearch::Hit>& results() const { return results_; }
    std::vector<zelt::DocumentSearch::Group> groups() const;
    std::vector<std::string> recent() const;
    // A search was asked for and has not come back.
    bool isSearching() const { return pending_.has_value(); }
    SearchField* field() const { return field_; }
    SectionedList* list() const { return list_; }
    SearchEmptyState* emptyState() const { return empty_; }
    QLabel* summary() const { return summary_; }
    QPushButton* askButton() const { return ask_; }
    SegmentedControl* languagePicker() const { return language_; }
    // Opens a document of the list as its header does, or one of its hits by index.
    void openDocument(const std::string& id);
    void openHit(const std::string& id, std::size_t index);

protected:
    void showEvent(QShowEvent* event) override;
    // Down in the field moves into the hits.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Found {
        std::string query;
        std::vector<zelt::DocumentSearch::Hit> hits;
        std::optional<std::string> failure;  // the failed read's description: no hits known
    };

    QWidget* buildBar();
    QWidget* buildResults();
    void queryEdited(const QString& text);
    void run();
    void remember();
    void found(Found found);
    void refresh();
    void takeRequest();
    void focusField();
    // Gives the keyboard to the list on its first hit; false while no hit is listed.
    bool enterHits();
    void askAssistant();
    bool canAsk() const;
    std::string language() const;

    AppModel& model_;
    std::string query_;
    std::vector<zelt::DocumentSearch::Hit> results_;
    std::optional<std::string> pending_;  // the query of the search asked for last
    std::optional<SearchEmptyState::Failed> failed_;  // the last search answered with a failed read
    bool editing_ = false;                // the screen itself sets the field's text
    ScreenLoad<Found, std::string>* load_ = nullptr;
    SearchField* field_ = nullptr;
    SegmentedControl* language_ = nullptr;
    QStackedWidget* body_ = nullptr;
    SearchEmptyState* empty_ = nullptr;
    QWidget* resultsPage_ = nullptr;
    QLabel* summary_ = nullptr;
    QPushButton* ask_ = nullptr;
    SearchHitPainter* painter_ = nullptr;  // owned by the list
    SectionedList* list_ = nullptr;
};

}  // namespace zeltara
