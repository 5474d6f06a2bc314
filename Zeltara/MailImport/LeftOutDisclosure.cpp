/*
 * Shows a button with a scroll area beneath it that folds open, and fills that area with one block
 * for each group of left-out messages. setMessages builds the blocks anew from leftOutGroups on
 * each call and keeps no message pointer in a member. Whether the list is open is held by the
 * button's checked state, so a click and a call to setExpanded go through the same handler.
 */
#include "Zeltara/MailImport/LeftOutDisclosure.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "Zeltara/MailImport/LeftOutGroups.hpp"
#include "Zeltara/MailImport/MailSheetTexts.hpp"
#include "Zeltara/Shared/Fmt.hpp"
#include "Zeltara/Views/ElidedLabel.hpp"
#include "Zeltara/Views/LayoutHelpers.hpp"
#include "Zeltara/Views/ScrollColumn.hpp"
#include "Zeltara/Views/StyledLabel.hpp"
#include "Zeltara/Views/TabularDigits.hpp"
#include "Zeltara/Views/QtText.hpp"
#include "Zeltara/Views/ActionTitle.hpp"

namespace zeltara::mailimport {
namespace {

QLabel* oneLine(const std::string& text, SystemColor color, QWidget* parent) {
    return new ElidedLabel(qt(text), TextStyle::caption, color, parent);
}

}  // namespace

LeftOutDisclosure::LeftOutDisclosure(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    toggle_ = new QToolButton(this);
    toggle_->setObjectName(QStringLiteral("leftOutToggle"));
    toggle_->setCheckable(true);
    toggle_->setAutoRaise(true);
    toggle_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toggle_->setArrowType(Qt::RightArrow);
    toggle_->setFont(look::font(TextStyle::callout));
    // setExpanded may itself call setChecked, which emits toggled and lands here; the nested call
    // finds the state already right, so it ends after one round. The callback therefore hears of
    // changes made by code as well as by clicks.
    connect(toggle_, &QToolButton::toggled, this, [this](bool on) {
        setExpanded(on);
        if (onToggled_) onToggled_(on);
    });
    column->addWidget(toggle_, 0, Qt::AlignLeft);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("leftOutList"));
    groups_ = scrollColumn(*scroll_, {.spacing = 6, .scroll = {.bar = Qt::ScrollBarAlwaysOn}});
    // Matches the unchecked button and its right arrow; a hidden widget takes no room in the
    // column.
    scroll_->hide();
    column->addWidget(scroll_);
}

QString LeftOutDisclosure::title() const { return toggle_->text(); }

void LeftOutDisclosure::setExpanded(bool expanded) {
    // After a click the button has already changed, so just the arrow and the list are left to
    // bring in line.
    if (toggle_->isChecked() != expanded) toggle_->setChecked(expanded);
    toggle_->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    scroll_->setVisible(expanded);
}

void LeftOutDisclosure::setMessages(const std::vector<const zelt::MailImport::Message*>& leftOut, bool roomy) {
    toggle_->setText(actionTitle(leftOutTitle(static_cast<std::int64_t>(leftOut.size()))));
    clearLayout(*groups_);
    QWidget* content = scroll_->widget();
    for (const LeftOutGroup& group : leftOutGroups(leftOut)) {
        auto* box = new QVBoxLayout;
        box->setSpacing(2);
        // Headers and notes wrap at the sheet's width; a message's line ends in "…".
        box->addWidget(
            styledLabel(qt(groupHeader(group)), {.text = TextStyle::callout, .weight = QFont::Medium, .wrap = true}, content));
        if (listsMessages(group.label)) {
            // A group of 43 gives 40 rows and the line "and 3 more"; a group of 40 gives 40 rows
            // and no such line.
            const std::size_t shown = std::min(group.messages.size(), leftOutRowsShown);
            for (std::size_t i = 0; i < shown; ++i) box->addWidget(messageRow(*group.messages[i], content));
            if (const std::string more = moreLine(group); !more.empty()) {
                box->addWidget(styledLabel(qt(more), {.text = TextStyle::caption, .color = SystemColor::tertiaryText, .wrap = true}, content));
            }
        } else {
            box->addWidget(styledLabel(qt(unlistedNote(group.label)),
                                       {.text = TextStyle::caption, .color = SystemColor::tertiaryText, .wrap = true}, content));
        }
        groups_->addLayout(box);
    }
    // Takes up spare height, so that a short list stays at the top.
    groups_->addStretch();
    const int most = roomy ? 260 : 130;
    // Content asking for 90 gets 94; content asking for 400 gets 130, or 260 when roomy, and
    // scrolls.
    scroll_->setFixedHeight(std::min(most, content->sizeHint().height() + 4));
}

QWidget* LeftOutDisclosure::messageRow(const zelt::MailImport::Message& message, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    QLabel* day = styledLabel(qt(Fmt::date(message.day)), TextStyle::caption, SystemColor::secondaryText, row);
    day->setFont(look::tabularDigits(day->font()));
    // One width for the day lets the subjects start at the same place in each row; subject and
    // reason then share the rest equally.
    day->setFixedWidth(86);
    line->addWidget(day);
    line->addWidget(oneLine(message.subject, SystemColor::secondaryText, row), 1);
    line->addWidget(oneLine(message.status.text, SystemColor::tertiaryText, row), 1);
    return row;
}

}  // namespace zeltara::mailimport
