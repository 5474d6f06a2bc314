#pragma once

// Draws the search screen's result list: one header per document (its icon, title, the
// "not yours?" badge, file name and date) and one row per hit (its place, the kind of text
// and the highlighted snippet on up to three lines). Main thread only.

#include <QRect>

#include <set>
#include <string>
#include <vector>

#include "ZeltCore/library/DocumentSearch.hpp"
#include "Zeltara/Views/SectionedListPainter.hpp"

namespace zeltara {

class SearchHitPainter final : public SectionedListPainter {
public:
    // The groups the list's sections were made from, in the same order, and the documents
    // that look like someone else's record.
    void setGroups(std::vector<zelt::DocumentSearch::Group> groups, std::set<std::string> aboutOther);
    const std::vector<zelt::DocumentSearch::Group>& groups() const { return groups_; }
    // The list's sections for the groups: a document's hits are its rows ("<id>-<index>").
    static std::vector<ListSection> sections(const std::vector<zelt::DocumentSearch::Group>& groups);

    int headerHeight() const override;
    int rowHeight(std::size_t section, std::size_t row) const override;
    bool setRowWidth(int width) override;
    void paintRow(QPainter& painter, const QRect& rect, const ListRowRef& row, const ListRowState& state) const override;
    void paintHeader(QPainter& painter, const QRect& rect, const ListHeaderRef& header,
                     const ListRowState& state) const override;
    QString rowText(const ListRowRef& row) const override;
    QString headerText(const ListHeaderRef& header) const override;
    QString headerToolTip(const ListHeaderRef& header, QPoint position) const override;

    // Where the badge of a header of this width lies, relative to the header; empty without one.
    QRect badgeRect(std::size_t section, int width) const;

private:
    struct HeaderPlaces {
        QRect icon, title, badge, filename, date;
    };
    HeaderPlaces headerPlaces(std::size_t section, const QRect& rect) const;
    int snippetWidth(const QString& kind) const;

    std::vector<zelt::DocumentSearch::Group> groups_;
    std::set<std::string> aboutOther_;
    int width_ = 0;
};

}  // namespace zeltara
