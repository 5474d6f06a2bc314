#pragma once

// Draws the Imaging screen's study rows: the thumbnail in a rounded square, the title over the
// modality and 3D chips and the date (the date alone in the compact layout). Thumbnails come
// from the shared thumbnail cache; one that is not decoded yet is asked for once and the list
// repaints when it arrives. Main thread only.

#include <QObject>
#include <QPointer>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Zeltara/Imaging/StudyRules.hpp"
#include "Zeltara/Views/SectionedListPainter.hpp"

namespace zeltara {

// What one row shows, taken from the study and the open library.
struct StudyRow {
    std::string id;
    std::string title;
    std::string modality;
    std::string date;
    bool has3D = false;
    std::optional<std::filesystem::path> thumbnail;
    std::string accessible;
    bool operator==(const StudyRow&) const = default;
};

class StudyRowPainter final : public SectionedListPainter {
public:
    // `repaint` is called when a thumbnail arrives; `context` guards it.
    StudyRowPainter(QObject* context, std::function<void()> repaint);

    void setRows(std::vector<StudyRow> rows);
    void setCompact(bool compact);

    int headerHeight() const override { return 0; }
    bool setRowWidth(int width) override;
    int rowHeight(std::size_t section, std::size_t row) const override;
    void paintRow(QPainter& painter, const QRect& rect, const ListRowRef& row, const ListRowState& state) const override;
    void paintHeader(QPainter&, const QRect&, const ListHeaderRef&, const ListRowState&) const override {}
    QString rowText(const ListRowRef& row) const override;

private:
    const StudyRow* find(const std::string& id) const;
    QRect titleRect(const QRect& text, const QString& title) const;
    int textWidth() const;

    QPointer<QObject> context_;
    std::function<void()> repaint_;
    std::vector<StudyRow> rows_;
    std::map<std::string, std::size_t> index_;
    study::ListMetrics metrics_ = study::listMetrics(false);
    int width_ = 240;
    mutable std::set<std::filesystem::path> requested_;
};

}  // namespace zeltara
