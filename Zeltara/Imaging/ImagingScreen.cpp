/*
 * Keeps a study list and a detail pane in step with the model. Choosing a row only writes the
 * model's imagingStudyID; the change notice then marks the row and shows the detail, so a
 * selection made elsewhere takes the same path. The constructor registers an observer for each
 * model value it follows, then runs the layout, row and detail steps once by hand for the state
 * already there. rows_ holds what the painter was last given, which lets refreshRows() stop early
 * when nothing differs.
 */
#include "Zeltara/Imaging/ImagingScreen.hpp"

#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "Zeltara/Imaging/StudyDetail.hpp"
#include "Zeltara/Imaging/StudyRules.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Shared/Fmt.hpp"
#include "Zeltara/Views/EmptyStateView.hpp"
#include "Zeltara/Views/SectionedList.hpp"

namespace zeltara {

ImagingScreen::ImagingScreen(AppModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("imagingScreen"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    split_ = new QSplitter(Qt::Horizontal, this);
    split_->setChildrenCollapsible(false);
    outer->addWidget(split_);

    listPane_ = new QWidget(split_);
    auto* listLayout = new QVBoxLayout(listPane_);
    listLayout->setContentsMargins(0, 0, 0, 0);
    // The callback reads list_ when it runs, not here, because list_ is assigned only after the
    // painter exists. The painter then moves into the list, and painter_ stays behind as a plain
    // pointer to it.
    auto painter = std::make_unique<StudyRowPainter>(this, [this] { list_->viewport()->update(); });
    painter_ = painter.get();
    list_ = new SectionedList(std::move(painter), listPane_);
    list_->setObjectName(QStringLiteral("imagingStudyList"));
    listLayout->addWidget(list_);
    connect(list_, &SectionedList::rowSelected, this, [this](const std::string& id) { model_.imagingStudyID = id; });

    detailHost_ = new QStackedWidget(split_);
    detailHost_->setMinimumWidth(560);
    empty_ = new EmptyStateView(
        "rotate.3d", QStringLiteral("No imaging studies yet"),
        QStringLiteral("Put a radiology CD folder (one containing a DICOMDIR file) in the Medical folder, then press "
                       "Ctrl+R. MRI series, X-rays and 3D views appear here."),
        nullptr, detailHost_);
    detailHost_->addWidget(empty_);
    split_->addWidget(listPane_);
    split_->addWidget(detailHost_);
    split_->setStretchFactor(0, 0);
    // Width gained when the window grows goes to the detail; the list keeps its own.
    split_->setStretchFactor(1, 1);

    model_.studies.onChange(this, [this] {
        refreshRows();
        showDetail();
    });
    model_.library.onChange(this, [this] { refreshRows(); });
    model_.revision.onChange(this, [this] { repairSelection(); });
    model_.imagingStudyID.onChange(this, [this] {
        list_->setSelectedId(model_.imagingStudyID());
        showDetail();
    });
    model_.imagingCompact.onChange(this, [this] { applyCompact(); });
    // The layout comes first, while rows_ is still empty; refreshRows() then fills the list at the
    // right metrics.
    applyCompact();
    refreshRows();
    showDetail();
}

void ImagingScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    repairSelection();
}

void ImagingScreen::refreshRows() {
    std::vector<StudyRow> rows;
    std::vector<std::string> ids;
    for (const auto& study : model_.studies()) {
        rows.push_back({study.id, study.displayTitle(), study.modalityName(), Fmt::date(study.studyDate), study.has3D(),
                        model_.thumbnailPath(study), study::rowAccessible(study)});
        ids.push_back(study.id);
    }
    // Equal rows leave the list and its selection untouched.
    if (rows == rows_) return;
    rows_ = std::move(rows);
    // The painter gets the new rows before the list gets their ids, so it already knows the rows
    // the list will ask it to draw.
    painter_->setRows(rows_);
    list_->setSections({{"studies", "", ids, false}});
    list_->setSelectedId(model_.imagingStudyID());
    list_->viewport()->update();
}

void ImagingScreen::repairSelection() {
    const auto repaired = study::repairedSelection(model_.studies(), model_.imagingStudyID());
    // Written only when the repair changed something; the write reaches showDetail() through the
    // observer of imagingStudyID.
    if (repaired != model_.imagingStudyID()) model_.imagingStudyID = repaired;
}

void ImagingScreen::showDetail() {
    const auto& studies = model_.studies();
    const auto selected = model_.imagingStudyID();
    // With no selection the test fails for each study, so the search ends at end() and the empty
    // state is shown.
    const auto found = std::find_if(studies.begin(), studies.end(),
                                    [&](const zelt::ImagingStudy& study) { return selected && study.id == *selected; });
    if (found == studies.end()) {
        if (detail_) {
            detailHost_->removeWidget(detail_);
            // Deleted from the event loop, not here, so a detail whose own action led to this call
            // is not destroyed while still running. Clearing detail_ makes the next call build a
            // new one.
            detail_->deleteLater();
            detail_ = nullptr;
        }
        detailHost_->setCurrentWidget(empty_);
        return;
    }
    if (detail_ && detail_->study().id == found->id) {
        // The same study after a reload: the widget stays and just takes the new data.
        detail_->setStudy(*found);
        return;
    }
    // Another study: a fresh detail, its mode chosen anew.
    if (detail_) {
        detailHost_->removeWidget(detail_);
        detail_->deleteLater();
    }
    detail_ = new StudyDetail(model_, *found, detailHost_);
    detailHost_->addWidget(detail_);
    detailHost_->setCurrentWidget(detail_);
}

void ImagingScreen::applyCompact() {
    compact_ = model_.imagingCompact();
    const auto metrics = study::listMetrics(compact_);
    painter_->setCompact(compact_);
    listPane_->setMinimumWidth(metrics.minimumWidth);
    listPane_->setMaximumWidth(metrics.maximumWidth);
    // The splitter may still be narrow before its first layout, so the total is at least the
    // list's ideal width plus the detail's minimum of 560. With an ideal width of 300, a splitter
    // of 100 is divided 300 and 560, one of 1200 into 300 and 900.
    const int total = std::max(split_->width(), metrics.idealWidth + 560);
    split_->setSizes({metrics.idealWidth, total - metrics.idealWidth});
    // The row heights follow the layout: lay the rows out again.
    std::vector<std::string> ids;
    // The ids come from rows_, not from the model, so the list matches the rows the painter holds.
    for (const auto& row : rows_) ids.push_back(row.id);
    list_->setSections({});
    list_->setSections({{"studies", "", ids, false}});
    list_->setSelectedId(model_.imagingStudyID());
    list_->viewport()->update();
}

}  // namespace zeltara
