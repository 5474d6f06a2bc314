#include "Zeltara/MailImport/MailboxPicker.hpp"

#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace zeltara::mailimport {
namespace {

const QString ellipsis = QString(QChar(0x2026));

// `path` ("~/mail/Letters/2024") with its first folders cut, each shorter one after the other:
// "…/Letters/2024", then "…/2024". The last folder stays whole.
QStringList withFoldersCut(const QString& path) {
    QStringList shorter;
    const QStringList parts = path.split(QLatin1Char('/'));
    for (qsizetype first = 1; first < parts.size(); ++first) {
        if (parts[first].isEmpty()) continue;
        shorter << ellipsis + QLatin1Char('/') + parts.mid(first).join(QLatin1Char('/'));
    }
    return shorter;
}

// The store ("mbox · ~/mail/Letters") written shorter and shorter: its path's first folders cut
// with the kind kept, then the last folder alone. A store without a path has none.
QStringList shorterStores(const QString& store) {
    const QString separator = QStringLiteral(" \u00B7 ");
    const qsizetype at = store.indexOf(separator);
    if (at < 0) return {};
    const QString kind = store.left(at + separator.size());
    const QString path = store.mid(at + separator.size());
    if (!path.contains(QLatin1Char('/'))) return {};
    const QStringList cut = withFoldersCut(path);
    QStringList shorter;
    for (const QString& part : cut) shorter << kind + part;
    if (!cut.isEmpty()) shorter << cut.back();
    return shorter;
}

}  // namespace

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
    if (at < 0) return metrics.elidedText(entry, Qt::ElideRight, width);
    const QString head = entry.left(at + 1);
    const QString tail = entry.mid(at + 1 + store.size());
    const int left = width - metrics.horizontalAdvance(head + tail);
    // The mailbox is named whole; of its store's path the folders nearest to it stay.
    for (const QString& shorter : shorterStores(store)) {
        if (metrics.horizontalAdvance(shorter) <= left) return head + shorter + tail;
    }
    // A store without folders (an account's name) is cut in its middle, while a few letters
    // on each side still tell it.
    if (!store.contains(QLatin1Char('/')) && left >= metrics.horizontalAdvance(QStringLiteral("abc\u2026xyz")))
        return head + metrics.elidedText(store, Qt::ElideMiddle, left) + tail;
    // No room for the store: its place is kept, and a name in folders ("INBOX/Doctors") loses
    // the folders above it before the mailbox's own name is cut.
    const QString name = entry.left(at).trimmed();
    const QString rest = QStringLiteral(" (") + ellipsis + tail;
    QStringList names{name};
    names << withFoldersCut(name);
    for (const QString& shorter : names) {
        if (metrics.horizontalAdvance(shorter + rest) <= width) return shorter + rest;
    }
    return metrics.elidedText(names.back() + rest, Qt::ElideRight, width);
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
