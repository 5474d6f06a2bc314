#pragma once

#include <QScrollArea>

#include <functional>
#include <string>
#include <vector>

#include "ZeltCore/imaging/ImagingStudy.hpp"
#include "Zeltara/Model/DocRow.hpp"

class QVBoxLayout;

namespace zeltara {

class AppModel;

// The study detail's "info" mode: the reports stored with the study, the documents dated near
// it, the DICOM series on the disc, its 3D viewers and the folder's details. "Open here" asks
// the detail to switch to a viewer through `openHere`. Main thread only.
class StudyInfoPane final : public QScrollArea {
public:
    StudyInfoPane(AppModel& model, zelt::ImagingStudy study, std::function<void(const std::string&)> openHere,
                  QWidget* parent = nullptr);

    // The section titles, in order, as shown.
    std::vector<QString> sectionTitles() const { return titles_; }

private:
    void section(const QString& title);
    void reportRow(const std::string& id, const std::vector<DocRow>& documents);
    void seriesRow(const zelt::DicomSeries& series);
    void viewerRow(const zelt::WebViewer& viewer);
    void detailRow(const QString& label, const std::string& value);

    AppModel& model_;
    zelt::ImagingStudy study_;
    std::function<void(const std::string&)> openHere_;
    QVBoxLayout* column_ = nullptr;
    std::vector<QString> titles_;
};

}  // namespace zeltara
