/*
 * Lays out the rows of dicomdetails::rows as labels inside a scroll area. setDetails builds a
 * whole new widget for each file through content(), which is static and keeps nothing, so it can
 * serve other scroll areas too.
 */
#include "Zeltara/Imaging/DicomDetailsPanel.hpp"

#include <QLabel>
#include <QVBoxLayout>

#include "Zeltara/Imaging/DicomDetails.hpp"
#include "Zeltara/Views/Look.hpp"
#include "Zeltara/Views/ScrollColumn.hpp"
#include "Zeltara/Views/StyledLabel.hpp"
#include "Zeltara/Views/TabularDigits.hpp"

namespace zeltara {

DicomDetailsPanel::DicomDetailsPanel(QWidget* parent) : QScrollArea(parent) {
    setFixedWidth(215);
    scrollVertically(*this, {.bar = Qt::ScrollBarAlwaysOn});
}

void DicomDetailsPanel::setDetails(const zelt::DICOMFile& file, const zelt::DICOMPixels* pixels) {
    // QScrollArea deletes the widget it held before, so pointers into the old content must not be
    // kept.
    setWidget(content(file, pixels));
}

QWidget* DicomDetailsPanel::content(const zelt::DICOMFile& file, const zelt::DICOMPixels* pixels) {
    // Made without a parent: the caller has to pass it on to an owner, as setDetails does with
    // setWidget.
    auto* panel = new QWidget;
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(6);
    auto* heading = styledLabel(QStringLiteral("Image details"), TextStyle::headline, std::nullopt, panel);
    heading->setAccessibleDescription(QStringLiteral("header"));
    column->addWidget(heading);
    for (const auto& row : dicomdetails::rows(file, pixels)) {
        auto* pair = new QWidget(panel);
        auto* lines = new QVBoxLayout(pair);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(0);
        lines->addWidget(styledLabel(QString::fromStdString(row.label), TextStyle::caption, SystemColor::secondaryText, pair));
        auto* text = styledLabel(QString::fromStdString(row.text), LabelStyle{.text = TextStyle::callout, .wrap = true}, pair);
        if (row.fromTag) {
            selectable(text);
            // Puts label and value into one name, so a screen reader can read the pair together.
            pair->setAccessibleName(QString::fromStdString(row.label + ", " + row.text));
        }
        // Found by its text, so this must stay the same as the label written in
        // dicomdetails::rows; otherwise the digits lose their fixed width.
        if (row.label == "Values in this image") text->setFont(look::tabularDigits(text->font()));
        lines->addWidget(text);
        column->addWidget(pair);
    }
    column->addSpacing(4);
    column->addWidget(selectable(styledLabel(QString::fromStdString(file.path.filename().string()), TextStyle::caption2,
                                             SystemColor::tertiaryText, panel)));
    // Takes up the spare height, so short details stay at the top.
    column->addStretch(1);
    return panel;
}

}  // namespace zeltara
