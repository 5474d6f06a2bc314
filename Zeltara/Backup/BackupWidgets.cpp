/*
 * Provides two small widget helpers for the backup panes: a host that shows an icon label or hides
 * itself, and a password field.
 */
#include "Zeltara/Backup/BackupWidgets.hpp"

#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

#include "Zeltara/Views/LayoutHelpers.hpp"
#include "Zeltara/Views/StyledLabel.hpp"

namespace zeltara::backup {

void showIconLabel(QWidget& host, std::string_view symbol, const std::optional<std::string>& text, TextStyle style,
                   std::optional<SystemColor> color) {
    // The first call gives the host its layout and later calls reuse it. The host must not come
    // with a layout of another kind, since Qt does not install a second one on a widget.
    auto* layout = qobject_cast<QVBoxLayout*>(host.layout());
    if (!layout) {
        layout = new QVBoxLayout(&host);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    // The old label goes at once, not only once its deferred deletion has run.
    for (QWidget* shown : host.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) shown->hide();
    clearLayout(*layout);
    host.setVisible(text.has_value());
    host.setAccessibleName(QString::fromStdString(text.value_or("")));
    // By now the old label is gone, so a host without text is left both empty and hidden.
    if (!text) return;
    QWidget* label = iconLabel(symbol, QString::fromStdString(*text), style, color, true, &host);
    layout->addWidget(label);
}

QLineEdit* secureField(const QString& placeholder, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setEchoMode(QLineEdit::Password);
    field->setPlaceholderText(placeholder);
    // Placeholder text vanishes as soon as something is typed; the accessible name stays.
    field->setAccessibleName(placeholder);
    return field;
}

}  // namespace zeltara::backup
