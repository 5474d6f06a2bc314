#pragma once

#include <QComboBox>

namespace zeltara::mailimport {

// The mailbox picker. Shut, an entry wider than the picker is cut in the middle of its store
// (the text in its parentheses, whose path is what grows), so that the mailbox's name, the
// closing parenthesis and the count of messages stay whole; the open list shows every entry
// whole. Main thread only.
class MailboxPicker final : public QComboBox {
public:
    // The item data role that holds an entry's store, as its text writes it.
    static constexpr int storeRole = Qt::UserRole + 1;

    explicit MailboxPicker(QWidget* parent = nullptr);

    void addMailbox(const QString& entry, const QString& id, const QString& store, const QString& toolTip);
    // The current entry as the shut picker shows it.
    QString shownText() const;
    // `entry` in at most `width` pixels: whole when it fits, else with "…" in the middle of
    // `store`, or in the middle of the whole entry when even a store of a few letters is too wide.
    static QString fitted(const QString& entry, const QString& store, const QFontMetrics& metrics, int width);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int textWidth() const;
};

}  // namespace zeltara::mailimport
