/*
 * Turns a row the user picks into a series id and keeps the rows in step with the series handed
 * in. `ids_` runs parallel to the rows, so a row number leads straight to its id. setSeries()
 * holds `updating_` while it changes the list, which silences the row handler.
 */
#include "Zeltara/Imaging/DicomSeriesPane.hpp"

#include <QLabel>
#include <QListWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "Zeltara/Imaging/DicomViewerRules.hpp"
#include "Zeltara/Views/StyledLabel.hpp"

namespace zeltara {

DicomSeriesPane::DicomSeriesPane(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(4);
    auto* heading = styledLabel(QStringLiteral("Series on the disc"), TextStyle::caption, SystemColor::secondaryText, this);
    heading->setContentsMargins(10, 0, 10, 0);
    column->addWidget(heading);
    list_ = new QListWidget(this);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setWordWrap(true);
    list_->setAccessibleName(QStringLiteral("Series on the disc"));
    column->addWidget(list_, 1);
    progress_ = styledLabel(QStringLiteral("Reading the disc…"), TextStyle::callout, SystemColor::secondaryText, this);
    progress_->setAlignment(Qt::AlignCenter);
    column->addWidget(progress_);
    cutShort_ = styledLabel(QString(), TextStyle::caption, SystemColor::secondaryText, this);
    cutShort_->setWordWrap(true);
    cutShort_->setContentsMargins(10, 4, 10, 8);
    cutShort_->hide();
    column->addWidget(cutShort_);
    connect(list_, &QListWidget::currentRowChanged, this, [this](int chosen) {
        // The row is -1 when the list has no current row, as after a clear().
        if (updating_ || chosen < 0 || std::size_t(chosen) >= ids_.size()) return;
        // The id is copied now because `ids_` may be rebuilt before the deferred call runs. With
        // the pane as its context, the call is dropped if the pane is destroyed first.
        const std::string id = ids_[std::size_t(chosen)];
        QTimer::singleShot(0, this, [this, id] {
            if (seriesChosen) seriesChosen(id);
        });
    });
}

void DicomSeriesPane::setSeries(const std::vector<zelt::DICOMFile::Series>& series, const std::string& currentID,
                                bool loading) {
    updating_ = true;
    // Rows are rebuilt only when the number of series differs, so the viewer's frequent refreshes
    // leave the items alone.
    if (list_->count() != int(series.size())) {
        list_->clear();
        ids_.clear();
        for (const auto& one : series) {
            auto* item = new QListWidgetItem(
                QString::fromStdString(dicomview::title(series, one) + "\n" + dicomview::seriesCaption(one)), list_);
            item->setToolTip(plainToolTip(item->text()));
            ids_.push_back(one.id);
        }
    }
    for (int row = 0; row < int(series.size()); ++row) {
        // If no series has `currentID`, the selection stays as it is.
        if (series[std::size_t(row)].id == currentID && list_->currentRow() != row) list_->setCurrentRow(row);
    }
    progress_->setVisible(loading && series.empty());
    updating_ = false;
}

void DicomSeriesPane::setCutShort(const QString& text) {
    // A long path breaks after its slashes: the column is narrow.
    QString breakable = text;
    breakable.replace(u'/', QStringLiteral("/\u200B"));
    // The label holds the text with its zero-width spaces, so that form is compared. The tooltip
    // and accessible name get the plain text.
    if (cutShort_->text() == breakable) return;
    cutShort_->setText(breakable);
    cutShort_->setToolTip(plainToolTip(text));
    cutShort_->setAccessibleName(text);
    cutShort_->setVisible(!text.isEmpty());
}

}  // namespace zeltara
