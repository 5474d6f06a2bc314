/*
 * Shows the content of DicomDetailsPanel in a popup of fixed size, built anew each time showUnder
 * is called.
 */
#include "Zeltara/Imaging/DicomDetailsPopover.hpp"

#include <QScrollArea>
#include <QVBoxLayout>

#include "Zeltara/Imaging/DicomDetailsPanel.hpp"
#include "Zeltara/Views/ScrollColumn.hpp"

namespace zeltara {

DicomDetailsPopover::DicomDetailsPopover(QWidget* parent) : QFrame(parent, Qt::Popup) {
    setFrameShape(QFrame::StyledPanel);
    setFixedSize(260, 420);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scrollVertically(*scroll, {.bar = Qt::ScrollBarAlwaysOn, .sideways = Qt::ScrollBarAsNeeded});
    layout->addWidget(scroll);
}

void DicomDetailsPopover::showUnder(const QWidget& anchor, const zelt::DICOMFile* file, const zelt::DICOMPixels* pixels) {
    auto* scroll = findChild<QScrollArea*>();
    // Replaces and deletes the previous content; an empty widget clears it when there is no file.
    scroll->setWidget(file ? DicomDetailsPanel::content(*file, pixels) : new QWidget);
    // 130 is half the popup's fixed width. Under a button 40 wide, x is 20 - 130, so the popup
    // starts 110 to its left.
    move(anchor.mapToGlobal(QPoint(anchor.width() / 2 - 130, anchor.height())));
    show();
}

}  // namespace zeltara
