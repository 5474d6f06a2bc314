#pragma once

#include <QWidget>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Zeltara/Documents/DocumentRows.hpp"

class QComboBox;
class QLabel;
class QStackedWidget;
class QTableView;
class QToolButton;

namespace zeltara {
class AppModel;
class DocumentDetailPane;
class EmptyStateView;
class SearchField;
}  // namespace zeltara

namespace zeltara::documents {

class BulkActionsPane;
class DocumentTableModel;

// The Documents screen: the filtered, sorted table of the library's documents on the left;
// the selected document's pane, or the bulk actions for several, on the right. Holds view
// state only (the text, type and tag filters, the sort, the duplicate count); the selection,
// scope, conversation, sheet requests and trash targets are the model's. The kind filter is
// kept in the user defaults. Main thread only.
class DocumentsScreen final : public QWidget {
    Q_OBJECT
public:
    explicit DocumentsScreen(AppModel& model, QWidget* parent = nullptr);

    // The filter in effect and the rows it gives (for tests and the pictures).
    DocumentFilter filter() const;
    const std::vector<DocRow>& rows() const;
    std::int64_t duplicateGroups() const { return duplicateGroups_; }

    void setFilterText(const QString& text);
    void setTypeFilter(const std::string& type);
    void setTagFilter(const std::optional<std::string>& tag);
    void setKindFilter(const std::string& kind);
    void setSortOrder(std::vector<SortKey> order);

    QTableView* table() const { return table_; }
    SearchField* searchField() const { return search_; }
    QComboBox* scopePicker() const { return scope_; }
    QComboBox* kindPicker() const { return kind_; }
    QComboBox* typePicker() const { return type_; }
    QToolButton* tagMenuButton() const { return tagButton_; }
    QWidget* duplicatesBanner() const { return banner_; }
    QWidget* conversationStrip() const { return strip_; }
    QLabel* footer() const { return footer_; }
    EmptyStateView* emptyTable() const { return emptyTable_; }
    QStackedWidget* rightSide() const { return right_; }
    BulkActionsPane* bulkPane() const { return bulk_; }
    DocumentDetailPane* detailPane() const { return detail_; }

    // The keyboard's actions on the table: Return opens, Space previews; false when the key
    // does not apply and passes on.
    bool openSelected();
    bool previewSelected();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The document list: the toolbar (search, pickers, conversation strip), the duplicates
    // banner, the table and its footer.
    QWidget* buildList(QWidget* parent);
    QWidget* buildHeader();
    QWidget* buildBanner(QWidget* parent);
    QWidget* buildTable(QWidget* parent);
    void wireTable();
    QWidget* buildFooter();
    // The right side: no selection, one document's pane, or the bulk actions.
    QWidget* buildPanes(QWidget* parent);
    // Refreshes on every model field the list shows.
    void watchModel();
    void refresh();
    void refreshPickers();
    void refreshSelection();
    // A document opened from elsewhere that the screen's own filters hide: the filters that
    // hide it go, so that its row is listed and selected.
    void revealOpened();
    // Scrolls the list to the one selected document's row.
    void scrollToOpened();
    // Makes a document's row the table's current row without changing the selection.
    void makeCurrent(const std::string& id, int column);
    void refreshRightSide();
    // The likely-duplicate groups are counted when the screen is shown and after each reload.
    void watchDuplicates();
    void showContextMenu(const QPoint& position);
    void applyLaunchRequests();
    void selectForPicture(const std::string& wanted, const std::optional<std::string>& tab);
    std::string storedKind() const;

    AppModel& model_;
    std::string filterText_;
    std::string typeFilter_ = "all";
    std::optional<std::string> tagFilter_;
    std::vector<SortKey> sortOrder_ = defaultSortOrder();
    std::int64_t duplicateGroups_ = 0;
    bool syncingSelection_ = false;
    bool launchRequestsApplied_ = false;

    SearchField* search_ = nullptr;
    QComboBox* scope_ = nullptr;
    QComboBox* kind_ = nullptr;
    QComboBox* type_ = nullptr;
    QToolButton* tagButton_ = nullptr;
    QWidget* strip_ = nullptr;
    QLabel* stripText_ = nullptr;
    QWidget* banner_ = nullptr;
    QLabel* bannerText_ = nullptr;
    QTableView* table_ = nullptr;
    DocumentTableModel* tableModel_ = nullptr;
    EmptyStateView* emptyTable_ = nullptr;
    QLabel* footer_ = nullptr;
    QStackedWidget* right_ = nullptr;
    EmptyStateView* noSelection_ = nullptr;
    DocumentDetailPane* detail_ = nullptr;
    BulkActionsPane* bulk_ = nullptr;
};

}  // namespace zeltara::documents
