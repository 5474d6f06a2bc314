#include "Zeltara/MailImport/MailboxPicker.hpp"

#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace zeltara::mailimport {

MailboxPicker::MailboxPicker(QWidget* parent) : QComboBox(parent) {}

void MailboxPicker::addMailbox(const QString& entry, const QString& id, const QString& store, const QString& toolTip) {
    addItem(entry, id);
    const int index = count() - 1;
    setItemData(index, store, storeRole);
    setItemData(index, toolTip, Qt::ToolTipRole);
}

QString MailboxPicker::fitted(const QString& entry, const QString& store, const QFontMetrics& metrics, int width) {
    if (metrics.horizontalAdvance(entry) <= width) return entry;
    const QString inParentheses = QLatin1Char('(') + store + QLatin1Char(')');
    const qsizetype at = store.isEmpty() ? -1 : entry.indexOf(inParentheses);
    if (at >= 0) {
        const QString head = entry.left(at + 1);
        const QString tail = entry.mid(at + 1 + store.size());
        const int left = width - metrics.horizontalAdvance(head + tail);
        // A store cut to less than a few letters on each side tells nothing.
        if (left >= metrics.horizontalAdvance(QStringLiteral("abc\u2026xyz")))
            return head + metrics.elidedText(store, Qt::ElideMiddle, left) + tail;
    }
    return metrics.elidedText(entry, Qt::ElideMiddle, width);
}

int MailboxPicker::textWidth() const {
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The style draws the label one pixel inside the field on each side.
    return style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this).width() - 2;
}

QString MailboxPicker::shownText() const {
    const int index = currentIndex();
    if (index < 0) return {};
    return fitted(itemText(index), itemData(index, storeRole).toString(), fontMetrics(), textWidth());
}

void MailboxPicker::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    option.currentText = shownText();
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

}  // namespace zeltara::mailimport
