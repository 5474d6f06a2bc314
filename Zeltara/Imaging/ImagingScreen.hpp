#pragma once

#include <QWidget>

#include <string>
#include <vector>

#include "Zeltara/Imaging/StudyRowPainter.hpp"

class QSplitter;
class QStackedWidget;

namespace zeltara {

class AppModel;
class EmptyStateView;
class SectionedList;
class StudyDetail;

// The Imaging screen: the list of the library's imaging studies beside the chosen study's
// detail. It owns no data: the studies are the model's, and the selection is the model's
// `imagingStudyID`, so any screen opens a study by setting it. The detail is rebuilt when
// another study is chosen and kept (with its mode) by a reload that keeps the study. Main
// thread only.
class ImagingScreen final : public QWidget {
public:
    explicit ImagingScreen(AppModel& model, QWidget* parent = nullptr);

    SectionedList& list() { return *list_; }
    // The detail shown, or none while the empty state is.
    StudyDetail* detail() const { return detail_; }
    EmptyStateView& emptyState() { return *empty_; }
    bool compact() const { return compact_; }
    // The rows as the list draws them.
    const std::vector<StudyRow>& rows() const { return rows_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refreshRows();
    void repairSelection();
    void showDetail();
    void applyCompact();

    AppModel& model_;
    std::vector<StudyRow> rows_;
    bool compact_ = false;
    StudyRowPainter* painter_ = nullptr;
    SectionedList* list_ = nullptr;
    QWidget* listPane_ = nullptr;
    QSplitter* split_ = nullptr;
    QStackedWidget* detailHost_ = nullptr;
    EmptyStateView* empty_ = nullptr;
    StudyDetail* detail_ = nullptr;
};

}  // namespace zeltara
