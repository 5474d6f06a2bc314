/*
 * Draws the model's current disk access notice as a strip with an icon, a sentence and the buttons
 * that fit it. The constructor builds the lasting parts once and hooks update() to the notice;
 * update() then redoes whatever depends on it. Clicks go straight to the model and leave the strip
 * alone, which changes when the notice does.
 */
#include "Zeltara/Shell/DiskAccessBanner.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Views/Look.hpp"
#include "Zeltara/Views/SymbolIcons.hpp"
#include "Zeltara/Views/ActionTitle.hpp"

namespace zeltara {

DiskAccessBanner::DiskAccessBanner(AppModel& model, QWidget* parent) : QFrame(parent), model_(model) {
    setObjectName(QStringLiteral("diskAccessBanner"));
    setAccessibleName(QStringLiteral("Full Disk Access"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 7, 14, 7);
    row->setSpacing(10);
    icon_ = new QLabel(this);
    text_ = new QLabel(this);
    // The notice texts are fixed and carry bold words in Markdown.
    text_->setTextFormat(Qt::MarkdownText);
    row->addWidget(icon_);
    row->addWidget(text_);
    row->addSpacing(8);
    row->addStretch();
    // The action buttons get a layout of their own, so update() can empty it without touching the
    // dismiss button beside it.
    buttons_ = new QHBoxLayout;
    buttons_->setSpacing(10);
    row->addLayout(buttons_);
    auto* dismiss = new QToolButton(this);
    dismiss->setIcon(symbols::icon("xmark"));
    dismiss->setAutoRaise(true);
    dismiss->setToolTip(QStringLiteral("Dismiss"));
    dismiss->setAccessibleName(QStringLiteral("Dismiss"));
    connect(dismiss, &QToolButton::clicked, this, [this] { model_.dismissDiskAccessNotice(); });
    row->addWidget(dismiss);
    // The hook covers later changes; the direct call after it draws the notice that is already
    // set.
    model_.diskAccessNotice.onChange(this, [this] { update(); });
    update();
}

void DiskAccessBanner::update() {
    // takeAt() hands the layout item to the caller but not its button, which belongs to the
    // banner, so each needs its own delete.
    while (QLayoutItem* item = buttons_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const auto notice = model_.diskAccessNotice();
    setVisible(notice.has_value());
    // With no notice the old icon and text stay in place, unseen, until the next notice overwrites
    // them.
    if (!notice) return;

    using Notice = AppModel::DiskAccessNotice;
    const bool waiting = *notice == Notice::waiting;
    const QColor tint = look::color(waiting ? SystemColor::orange : SystemColor::green);
    // Waiting is the orange state; the other two share green and differ in the symbol, outlined
    // while a restart is due and filled once granted.
    const char* symbol = waiting ? "lock.shield" : *notice == Notice::restartNeeded ? "checkmark.shield" : "checkmark.shield.fill";
    icon_->setPixmap(symbols::icon(symbol).pixmap(16, 16));
    // Alpha 36 of 255 is a tint of about 14 percent. The name below needs HexArgb, since the
    // default form drops the alpha.
    const QColor back(tint.red(), tint.green(), tint.blue(), 36);
    setStyleSheet(QStringLiteral("#diskAccessBanner { background: %1; border-bottom: 1px solid %2; }")
                      .arg(back.name(QColor::HexArgb), look::color(SystemColor::separator).name()));

    const auto addButton = [this](const QString& title, bool prominent, auto action) {
        auto* button = new QPushButton(actionTitle(title), this);
        button->setDefault(prominent);
        if (prominent) {
            button->setStyleSheet(
                QStringLiteral("QPushButton { background: %1; color: white; border-radius: 5px; padding: 3px 10px; }")
                    .arg(look::color(SystemColor::accent).name()));
        }
        connect(button, &QPushButton::clicked, this, action);
        buttons_->addWidget(button);
    };
    switch (*notice) {
        case Notice::waiting:
            text_->setText(QStringLiteral(
                "Turn on **Zelt** under Full Disk Access in System Settings. macOS applies it when Zelt restarts."));
            addButton(QStringLiteral("Open Settings"), false, [this] { model_.openFullDiskAccessSettings(); });
            addButton(QStringLiteral("Restart Zelt"), false, [this] { model_.restartApp(); });
            break;
        case Notice::restartNeeded:
            text_->setText(QStringLiteral("Full Disk Access granted — restart Zelt to finish."));
            addButton(QStringLiteral("Restart Now"), true, [this] { model_.restartApp(); });
            break;
        // No button is added here, so dismissing is all that remains.
        case Notice::granted:
            text_->setText(QStringLiteral("Full Disk Access is on."));
            break;
    }
}

}  // namespace zeltara
