#pragma once

#include <QAbstractListModel>

#include <optional>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "Zeltara/Views/SectionedLayout.hpp"
#include "Zeltara/Views/SectionedListPainter.hpp"

namespace zeltara {

class SectionedListPainter;

// The sectioned list's item model: one item per shown header and row, in the order of the
// layout. Folding removes or inserts a section's rows (the view keeps its place); new sections
// reset the model. The painter gives the heights and the texts; it outlives the model.
// Main thread only.
class SectionedListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    explicit SectionedListModel(const SectionedListPainter& painter, QObject* parent = nullptr);

    void setSections(std::vector<ListSection> sections);
    const SectionedLayout& layout() const { return layout_; }

    // The stored fold states, by section key; kept across new sections.
    const std::set<std::string>& folded() const { return folded_; }
    // Returns whether the stored state changed.
    bool setFolded(const std::string& key, bool folded);
    // The control inside a row (by its entry) that has the keyboard: while it has, the row reads
    // out as that control, its name and its hint.
    void setFocusedControl(std::optional<std::pair<std::size_t, ListRowControl>> control);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    SectionedLayout build(std::vector<ListSection> sections) const;

    const SectionedListPainter& painter_;
    std::optional<std::pair<std::size_t, ListRowControl>> focusedControl_;
    std::set<std::string> folded_;
    SectionedLayout layout_;
};

}  // namespace zeltara
