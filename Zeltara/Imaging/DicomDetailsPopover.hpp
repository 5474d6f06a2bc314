#pragma once

#include <QFrame>

#include "ZeltCore/imaging/DICOMFile.hpp"
#include "ZeltCore/imaging/DICOMPixels.hpp"

namespace zeltara {

// The compact DICOM viewer's details: a 260 by 420 pixel popup under its button, scrolling,
// with the content of DicomDetailsPanel (empty without a file). Main thread only.
class DicomDetailsPopover final : public QFrame {
public:
    explicit DicomDetailsPopover(QWidget* parent);

    // Shows the details centred under `anchor`.
    void showUnder(const QWidget& anchor, const zelt::DICOMFile* file, const zelt::DICOMPixels* pixels);
};

}  // namespace zeltara
