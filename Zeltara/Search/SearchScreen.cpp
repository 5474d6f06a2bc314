/*
 * Turns a query into hits and shows them grouped by document, or an empty state when there is
 * nothing to list. Typing, Return, a recent query and a request from another screen end in run(),
 * which notes the query in pending_ and invalidates the load; the loader reads the database and
 * found() stores the answer. refresh() then rebuilds what is visible from the stored hits, the
 * last failure, the defaults and the model, and starts no search itself. A change of language
 * therefore only filters hits that are already here. Opening a result or pressing Return also puts
 * the query among the recent ones.
 */
#include "Zeltara/Search/SearchScreen.hpp"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <set>

#include "ZeltCore/store/DatabaseError.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Model/Conversation.hpp"
#include "Zeltara/Model/ScreenLoad.hpp"
#include "Zeltara/Model/StandardDefaults.hpp"
#include "Zeltara/Search/RecentSearches.hpp"
#include "Zeltara/Search/SearchEmptyState.hpp"
#include "Zeltara/Search/SearchHitPainter.hpp"
#include "Zeltara/Search/SearchTexts.hpp"
#include "Zeltara/Shared/DefaultsKeys.hpp"
#include "Zeltara/Views/ButtonStyle.hpp"
#include "Zeltara/Views/LayoutHelpers.hpp"
#include "Zeltara/Views/Look.hpp"
#include "Zeltara/Views/RoundedPanel.hpp"
#include "Zeltara/Views/SearchField.hpp"
#include "Zeltara/Views/SectionedList.hpp"
#include "Zeltara/Views/SegmentedControl.hpp"
#include "Zeltara/Views/StyledLabel.hpp"
#include "Zeltara/Views/QtText.hpp"
#include "Zeltara/Views/ActionTitle.hpp"

namespace zeltara {
namespace {

namespace DocumentSearch = zelt::DocumentSearch;

}  // namespace

SearchScreen::SearchScreen(AppModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("searchScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildBar());
    column->addWidget(divider(this, SystemColor::separator, 1));
    body_ = new QStackedWidget(this);
    empty_ = new SearchEmptyState(body_);
    body_->addWidget(empty_);
    body_->addWidget(buildResults());
    column->addWidget(body_, 1);

    connect(empty_, &SearchEmptyState::recentChosen, this, [this](const std::string& text) {
        setQuery(text);
        run();
    });
    connect(empty_, &SearchEmptyState::clearRecent, this,
            [this] { model_.defaults().set(keys::searchRecent.name, ""); });
    connect(empty_, &SearchEmptyState::searchAllText, this,
            [this] { model_.defaults().set(keys::searchLanguage.name, "all"); });
    connect(empty_, &SearchEmptyState::askAssistant, this, [this] { askAssistant(); });

    // The query changed while it ran (a character was deleted back to one): dropped.
    load_ = new ScreenLoad<Found, std::string>(
        model_, *this, {}, [this] { return query_; },
        [this](const std::string& query) -> ScreenLoad<Found, std::string>::Loader {
            // Only a search the user asked for loads: a change of the library searches nothing.
            if (pending_ != query) return {};
            // Captures a copy of the query and nothing of the screen, because it runs off the GUI
            // thread. A failed read travels back as text in Found, so that found() can deal with
            // it on the GUI thread.
            return [query](const ReadContext& read) {
                try {
                    return Found{query, DocumentSearch::hits(read.db, query), std::nullopt};
                } catch (const zelt::DatabaseError& error) {
                    if (error.interrupted()) throw;  // superseded: dropped by the load
                    return Found{query, {}, std::string(error.what())};
                }
            };
        },
        [this](Found result) { found(std::move(result)); });

    // The picker and the empty state only write to the defaults; the change comes back to the
    // screen here, so a value set elsewhere takes the same path. The stored hits cover all
    // languages, which is why refresh() is enough and no search runs.
    connect(&model_.defaults(), &StandardDefaults::changed, this, [this](const QString& key) {
        const std::string name = key.toStdString();
        if (name == keys::searchLanguage.name) language_->setValue(language());
        if (name == keys::searchLanguage.name || name == keys::searchRecent.name) refresh();
    });
    model_.searchRequest.onChange(this, [this] { takeRequest(); });
    model_.selection.onChange(this, [this] {
        if (model_.selection() == SidebarItem::search) focusField();
    });
    model_.focusSearchTick.onChange(this, [this] {
        if (model_.selection() == SidebarItem::search) focusField();
    });
    model_.settings.onChange(this, [this] { refresh(); });
    // A search that could not read searches again on the library opened next (the rebuild's).
    model_.session.onChange(this, [this] {
        // Only a failure of the query still in use is retried, and only once there is a session. A
        // failure left from an earlier query starts nothing.
        if (failed_ && failed_->query == query_ && model_.session()) run();
    });
    model_.documents.onChange(this, [this] { refresh(); });

    // "-search TEXT" searches once as the screen is made (pictures and tests).
    if (const auto text = model_.defaults().arguments().value("search")) {
        setQuery(*text);
        run();
    }
    refresh();
}

QWidget* SearchScreen::buildBar() {
    auto* bar = new RoundedPanel(0, SystemColor::secondaryBackground, this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(10);
    field_ = new SearchField(qt(searchTexts::placeholder), std::string(rawID(SidebarItem::search)), bar);
    field_->setFill(std::nullopt);
    field_->lineEdit()->setFont(look::font(TextStyle::title3));
    field_->lineEdit()->setAccessibleName(QStringLiteral("Search"));
    for (QToolButton* clear : field_->findChildren<QToolButton*>()) clear->setAccessibleName(QStringLiteral("Clear search"));
    connect(field_, &SearchField::textChanged, this, &SearchScreen::queryEdited);
    connect(field_->lineEdit(), &QLineEdit::returnPressed, this, &SearchScreen::submit);
    field_->lineEdit()->installEventFilter(this);
    row->addWidget(field_, 1);
    language_ = new SegmentedControl(QStringLiteral("Language"), {{"all", QStringLiteral("All text")},
                                                                  {"en", QStringLiteral("English")},
                                                                  {"original", QStringLiteral("Original")}},
                                     bar);
    language_->setToolTip(
        plainToolTip(QStringLiteral("Search hits in the English translations, the original-language text, or both")));
    // Set before the signal is connected, so that showing the stored language does not write it
    // back to the defaults.
    language_->setValue(language());
    connect(language_, &SegmentedControl::valueChanged, this,
            [this](const std::string& value) { model_.defaults().set(keys::searchLanguage.name, value); });
    row->addWidget(language_);
    return bar;
}

QWidget* SearchScreen::buildResults() {
    resultsPage_ = new QWidget(body_);
    auto* column = new QVBoxLayout(resultsPage_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* line = new QWidget(resultsPage_);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(12, 6, 12, 6);
    summary_ = styledLabel(QString(), TextStyle::caption, SystemColor::secondaryText, line);
    row->addWidget(summary_);
    row->addStretch();
    ask_ = buttons::link(QString(), TextStyle::caption, line);
    connect(ask_, &QPushButton::clicked, this, [this] { askAssistant(); });
    row->addWidget(ask_);
    column->addWidget(line);
    column->addWidget(divider(resultsPage_, SystemColor::separator, 1));

    auto painter = std::make_unique<SearchHitPainter>();
    // Taken before the move below, which leaves the local pointer null. The list owns the painter,
    // so painter_ is valid only as long as list_ is.
    painter_ = painter.get();
    list_ = new SectionedList(std::move(painter), resultsPage_);
    list_->setAccessibleName(QStringLiteral("Search results"));
    connect(list_, &SectionedList::headerClicked, this, [this](const std::string& key) { openDocument(key); });
    const auto openRow = [this](const std::string& id) {
        // The layout answers with a section and a row. The section doubles as the index into the
        // painter's groups and the row as the index of the hit, which holds because refresh()
        // makes sections and groups from the same vector in the same order.
        const auto place = list_->layout().find(id);
        if (!place || place->first >= painter_->groups().size()) return;
        // A copy: opening remembers the query, and the refresh that follows replaces the groups.
        const std::string document = painter_->groups()[place->first].id;
        openHit(document, place->second);
    };
    connect(list_, &SectionedList::rowClicked, this, [openRow](const std::string& id, QPoint) { openRow(id); });
    connect(list_, &SectionedList::rowActivated, this, openRow);
    column->addWidget(list_, 1);
    return resultsPage_;
}

// Replaces the query without searching: a caller that wants hits calls run() next. The field
// reports this change like typing, so editing_ makes queryEdited() ignore it; otherwise a query of
// two characters would already search here. An empty query also drops the hits and the failure,
// and cancels the load so that a late answer cannot bring them back.
void SearchScreen::setQuery(const std::string& query) {
    editing_ = true;
    field_->setText(qt(query));
    editing_ = false;
    query_ = query;
    if (query_.empty()) {
        pending_.reset();
        load_->cancel();
        results_.clear();
        failed_.reset();
    }
    refresh();
}

// Typing "k" searches nothing yet, "kn" runs a search, deleting back to "k" cancels it but leaves
// the hits on screen, and clearing the field removes them too.
void SearchScreen::queryEdited(const QString& text) {
    if (editing_) return;  // setQuery carries on itself
    query_ = text.toStdString();
    if (query_.empty()) {
        pending_.reset();
        load_->cancel();
        results_.clear();
        failed_.reset();
    } else if (searchTexts::searchesAsTyped(query_)) {
        run();
    } else {
        // Back to one character: the search still running is for a query that is gone; the
        // list keeps what it shows.
        pending_.reset();
        load_->cancel();
    }
    refresh();
}

void SearchScreen::submit() {
    run();
    remember();
}

void SearchScreen::run() {
    if (query_.empty()) return;
    // Without a library (and none opening) a search does nothing: the list keeps what it shows.
    if (!model_.readingLibrary() && !model_.isOpening()) return;
    // Has to be set before invalidate(): the load's factory compares pending_ with the current
    // query and hands out no loader when they differ. In the other order it could see the old
    // value and search nothing.
    pending_ = query_;
    load_->invalidate();
}

void SearchScreen::found(Found result) {
    // Cleared before refresh(), which leaves a visible empty state untouched while isSearching()
    // is true. Otherwise a search that ended without hits would never get its no-match message.
    pending_.reset();
    // A result without a query answers no search, so the hits and the failure shown so far stay.
    if (result.query.empty()) return;
    results_ = std::move(result.hits);
    failed_.reset();
    // A failed read arrives with no hits, so refresh() turns to the empty state and passes failed_
    // to it. The user gets the plain wording where inWords() has one and the raw description
    // otherwise; the log and the damage check get the raw one.
    if (result.failure) {
        const std::string prefix = searchTexts::failedTitle(result.query) + ": ";
        failed_ = SearchEmptyState::Failed{
            result.query, zelt::DatabaseError::inWords(*result.failure).value_or(*result.failure)};
        model_.appendFailure(prefix, *result.failure);
        // Damage closes the library: the error page offers the rebuild, as after any read.
        model_.closeIfDamaged(*result.failure);
    }
    refresh();
}

void SearchScreen::remember() {
    const std::string stored = textOf(model_.defaults(), keys::searchRecent);
    const auto updated = recentSearches::remember(stored, query_);
    // Written only when the list really differs, because a write leads back through the defaults'
    // changed signal to refresh(), which may replace the painter's groups while a caller is still
    // opening one of them.
    if (updated && *updated != stored) model_.defaults().set(keys::searchRecent.name, *updated);
}

std::vector<std::string> SearchScreen::recent() const {
    return recentSearches::parse(textOf(model_.defaults(), keys::searchRecent));
}

std::string SearchScreen::language() const { return textOf(model_.defaults(), keys::searchLanguage); }

std::vector<DocumentSearch::Group> SearchScreen::groups() const {
    return DocumentSearch::group(DocumentSearch::shown(results_, language()));
}

bool SearchScreen::canAsk() const { return model_.settings().hasAPIKey() && model_.conversation().acceptsQuestions(); }

void SearchScreen::refresh() {
    const std::string lang = language();
    const std::vector<DocumentSearch::Hit> shown = DocumentSearch::shown(results_, lang);
    std::vector<DocumentSearch::Group> grouped = DocumentSearch::group(shown);
    if (grouped.empty()) {
        // A search under way has found nothing yet, not nothing at all: what is shown stays
        // until it answers.
        if (!isSearching() || body_->currentWidget() != empty_)
            empty_->show({query_, lang, recent(), canAsk(), failed_});
        body_->setCurrentWidget(empty_);
        return;
    }
    // The hit count is the one before the language filter, since the limit applies to the search
    // as a whole. A filter that hides rows must not hide the "+" that says there may be more.
    summary_->setText(qt(searchTexts::summary(searchTexts::matchingPages(grouped), results_.size(), grouped.size())));
    ask_->setText(actionTitle(searchTexts::assistantButton(query_)));
    ask_->setVisible(canAsk());
    std::set<std::string> aboutOther;
    for (const DocRow& row : model_.documents()) {
        if (row.aboutOther) aboutOther.insert(row.id);
    }
    std::vector<ListSection> sections = SearchHitPainter::sections(grouped);
    // The list is laid out again only when what it shows changed, not on every keystroke.
    if (grouped != painter_->groups() || sections != list_->layout().sections()) {
        // The painter answers the list's questions by section and row from its own groups, so it
        // must hold the new groups before the list takes the new sections.
        painter_->setGroups(std::move(grouped), std::move(aboutOther));
        list_->setSections(std::move(sections));
    } else {
        // Same rows, but the set of documents about someone else may have changed. The painter
        // takes the new set and a repaint shows it, without a new layout.
        painter_->setGroups(std::move(grouped), std::move(aboutOther));
        list_->viewport()->update();
    }
    body_->setCurrentWidget(resultsPage_);
}

void SearchScreen::openDocument(const std::string& wanted) {
    const std::string id = wanted;  // remember() may replace the list `wanted` lives in
    remember();
    model_.open(id);
}

void SearchScreen::openHit(const std::string& wanted, std::size_t index) {
    // Copies of the id and the page: remember() refreshes the list, which replaces the groups
    // that `wanted` may point into.
    const std::string id = wanted;
    std::optional<std::int64_t> page;
    bool found = false;
    for (const DocumentSearch::Group& group : painter_->groups()) {
        if (group.id != id || index >= group.hits.size()) continue;
        // A hit in a document's own texts has page 0; the page then stays empty and the document
        // opens without one. A hit on page 4 passes 4 on.
        if (group.hits[index].page > 0) page = group.hits[index].page;
        found = true;
        break;
    }
    // An unknown id or an index past the group's last hit opens nothing, and the query is not
    // remembered either.
    if (!found) return;
    remember();
    model_.open(id, page);
}

void SearchScreen::askAssistant() {
    // Asked again at the click: the button's visibility dates from the last refresh(), and nothing
    // here follows the conversation, which may have stopped taking questions since.
    if (!canAsk()) return;
    const std::string question = searchTexts::assistantQuestion(query_);
    model_.selection = SidebarItem::ask;
    model_.conversation().send(question);
}

void SearchScreen::takeRequest() {
    const auto request = model_.searchRequest();
    if (!request) return;
    // Cleared before the search so that one request runs once, whether the observer or showEvent()
    // gets to it first. A notification caused by this assignment finds no request and returns at
    // the check above; the local copy keeps the text.
    model_.searchRequest = std::nullopt;
    setQuery(*request);
    run();
}

void SearchScreen::focusField() { field_->lineEdit()->setFocus(Qt::OtherFocusReason); }

bool SearchScreen::enterHits() {
    if (body_->currentWidget() != resultsPage_) return false;
    const std::optional<std::size_t> first = list_->layout().firstRow();
    if (!first) return false;
    const std::optional<std::string> id = list_->layout().idOf(*first);
    if (!id) return false;
    list_->setFocus(Qt::TabFocusReason);
    list_->setSelectedId(*id);
    return true;
}

bool SearchScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == field_->lineEdit() && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Arrow keys can carry the keypad modifier, so it is masked out; with Shift, Ctrl or Alt
        // the key stays with the field. It also goes on to the field when enterHits() finds no row
        // to select.
        if (key->key() == Qt::Key_Down && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && enterHits())
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void SearchScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    focusField();
    // A request made before this screen was constructed reached no observer here, so it is picked
    // up when the screen is shown.
    takeRequest();
}

}  // namespace zeltara
