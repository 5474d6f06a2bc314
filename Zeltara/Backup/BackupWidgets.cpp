#include "Zeltara/Backup/BackupWidgets.hpp"

#include <QVBoxLayout>
#include <QWidget>

#include "Zeltara/Views/LayoutHelpers.hpp"
#include "Zeltara/Views/StyledLabel.hpp"

namespace zeltara::backup {

void showIconLabel(QWidget& host, std::string_view symbol, const std::optional<std::string>& text, TextStyle style,
                   std::optional<SystemColor> color) {
    auto* layout = qobject_cast<QVBoxLayout*>(host.layout());
    if (!layout) {
        layout = new QVBoxLayout(&host);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    clearLayout(*layout);
    host.setVisible(text.has_value());
    host.setAccessibleName(QString::fromStdString(text.value_or("")));
    if (!text) return;
    QWidget* label = iconLabel(symbol, QString::fromStdString(*text), style, color, true, &host);
    layout->addWidget(label);
}

}  // namespace zeltara::backup
