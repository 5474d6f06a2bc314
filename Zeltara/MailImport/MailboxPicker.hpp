#pragma once

#include <QComboBox>

namespace zeltara::mailimport {

// The mailbox picker. Shut, an entry wider than the picker keeps the mailbox's name, the
// closing parenthesis and the count of messages whole and cuts its store (the text in its
// parentheses, whose path is what grows): the folders farthest from the mailbox go first
// ("mbox · …/Letters"); the open list shows every entry whole. Main thread only.
class MailboxPicker final : public QComboBox {
public:
    // The item data role that holds an entry's store, as its text writes it.
    static constexpr int storeRole = Qt::UserRole + 1;

    explicit MailboxPicker(QWidget* parent = nullptr);

    void addMailbox(const QString& entry, const QString& id, const QString& store, const QString& toolTip);
    // The current entry as the shut picker shows it.
    QString shownText() const;
    // `entry` in at most `width` pixels: whole when it fits, else with the first folders of
    // `store`'s path cut, as many as need be (the kind of store goes last, the last folder
    // never); a store without a path is cut in its middle. Where no store fits, it is written
    // "…", and a name in folders loses those above the mailbox before the name itself is cut.
    static QString fitted(const QString& entry, const QString& store, const QFontMetrics& metrics, int width);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int textWidth() const;
};

}  // namespace zeltara::mailimport
