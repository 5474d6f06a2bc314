#pragma once

#include <QWidget>

#include <functional>
#include <vector>

#include "ZeltCore/mail/MailImportMessage.hpp"

class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace zeltara::mailimport {

// The review's expandable list of the messages that will not be imported, grouped by reason.
// Main thread only.
class LeftOutDisclosure final : public QWidget {
    Q_OBJECT
public:
    explicit LeftOutDisclosure(QWidget* parent = nullptr);

    // The messages left out; `roomy`: no candidate is listed above, so the list may be taller.
    void setMessages(const std::vector<const zelt::MailImport::Message*>& leftOut, bool roomy);
    void setExpanded(bool expanded);
    void setOnToggled(std::function<void(bool)> onToggled) { onToggled_ = std::move(onToggled); }

    QString title() const;

private:
    QWidget* messageRow(const zelt::MailImport::Message& message, QWidget* parent);

    QToolButton* toggle_;
    QScrollArea* scroll_;
    QVBoxLayout* groups_;
    std::function<void(bool)> onToggled_;
};

}  // namespace zeltara::mailimport
