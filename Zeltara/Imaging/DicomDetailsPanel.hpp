#pragma once

#include <QScrollArea>

#include "ZeltCore/imaging/DICOMFile.hpp"
#include "ZeltCore/imaging/DICOMPixels.hpp"

namespace zeltara {

// The DICOM viewer's details column, 215 pixels wide, scrolling: "Image details", a label and
// value pair per row of dicomdetails::rows (the tag values selectable), then the file's name.
// Main thread only.
class DicomDetailsPanel final : public QScrollArea {
public:
    explicit DicomDetailsPanel(QWidget* parent = nullptr);

    // Shows the details of `file`; `pixels` when its picture is decoded.
    void setDetails(const zelt::DICOMFile& file, const zelt::DICOMPixels* pixels);

    // The details as one widget, for this panel and the compact viewer's popover.
    static QWidget* content(const zelt::DICOMFile& file, const zelt::DICOMPixels* pixels);
};

}  // namespace zeltara
