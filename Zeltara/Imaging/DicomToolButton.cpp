/*
 * Builds a flat, icon-only tool button owned by `parent`; as it shows no text, the accessible name
 * is what a screen reader has to announce.
 */
#include "Zeltara/Imaging/DicomToolButton.hpp"

#include <QToolButton>

#include "Zeltara/Views/StyledLabel.hpp"
#include "Zeltara/Views/SymbolIcons.hpp"

namespace zeltara {

QToolButton* dicomToolButton(std::string_view symbol, const QString& name, const QString& tip, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setIcon(symbols::icon(symbol));
    button->setAccessibleName(name);
    button->setToolTip(plainToolTip(tip));
    button->setAutoRaise(true);
    return button;
}

}  // namespace zeltara
