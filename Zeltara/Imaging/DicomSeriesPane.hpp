#pragma once

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "ZeltCore/imaging/DICOMFile.hpp"

class QLabel;
class QListWidget;

namespace zeltara {

// The DICOM viewer's left column: "Series on the disc", one row per series (its title and
// caption), "Reading the disc…" while the listing runs, and below the list the files cut short
// that no series holds. A row the user picks is reported on
// the next turn of the event loop, never from inside the list's own selection change; a
// selection it is handed reports nothing. Main thread only.
class DicomSeriesPane final : public QWidget {
public:
    explicit DicomSeriesPane(QWidget* parent = nullptr);

    void setSeries(const std::vector<zelt::DICOMFile::Series>& series, const std::string& currentID, bool loading);
    // The words under the list that name the files cut short; hidden when empty.
    void setCutShort(const QString& text);
    QListWidget& list() { return *list_; }
    QLabel& cutShortLabel() { return *cutShort_; }

    std::function<void(const std::string& id)> seriesChosen;

private:
    QListWidget* list_ = nullptr;
    QLabel* progress_ = nullptr;
    QLabel* cutShort_ = nullptr;
    std::vector<std::string> ids_;
    bool updating_ = false;
};

}  // namespace zeltara
