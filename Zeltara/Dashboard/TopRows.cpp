/*
 * Builds the banner and the tile row from the model as it stands at the call, and routes their
 * clicks back into it. Nothing here updates a finished row, so a change in the model shows only
 * once the row is built again. The click handlers keep a reference to the model, which must
 * outlive the widgets.
 */
#include "Zeltara/Dashboard/TopRows.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "Zeltara/Dashboard/AttentionBanner.hpp"
#include "Zeltara/Dashboard/StatTiles.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Views/ButtonStyle.hpp"
#include "Zeltara/Views/ElidedLabel.hpp"
#include "Zeltara/Views/RoundedPanel.hpp"
#include "Zeltara/Views/RowButton.hpp"
#include "Zeltara/Views/StyledLabel.hpp"
#include "Zeltara/Views/SymbolIcons.hpp"
#include "Zeltara/Views/QtText.hpp"
#include "Zeltara/Views/ActionTitle.hpp"

namespace zeltara::dashboard {
namespace {

void press(AppModel& model, BannerButton button) {
    switch (button) {
    case BannerButton::review: model.selection = SidebarItem::processing; break;
    case BannerButton::processNow: model.processPending(); break;
    case BannerButton::enterPasswords:
        // The scope is set before the selection, so whatever reacts to the selection already finds
        // it in place.
        model.documentScope = std::string("attention");
        model.selection = SidebarItem::documents;
        break;
    }
}

void follow(AppModel& model, const StatTile& tile, const std::optional<UpcomingEntry>& next) {
    switch (tile.target) {
    case StatTile::Target::documents: model.selection = SidebarItem::documents; break;
    case StatTile::Target::labs: model.selection = SidebarItem::labs; break;
    case StatTile::Target::imaging: model.openImaging(std::nullopt, std::nullopt); break;
    case StatTile::Target::timeline: model.selection = SidebarItem::timeline; break;
    case StatTile::Target::appointment:
        // An appointment without a document leaves the click without effect.
        if (next && next->docID) model.open(*next->docID, next->page);
        break;
    }
}

// The whole tile is one button around a panel, with the spoken label built from the same texts the
// tile shows.
QWidget* tileWidget(const StatTile& tile, std::function<void()> onClick) {
    auto* button = new RowButton(qt(tile.accessibleLabel()));
    button->setObjectName(QStringLiteral("statTile"));
    auto* outer = new QVBoxLayout(button);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* panel = new RoundedPanel(12, SystemColor::secondaryBackground);
    auto* lines = new QVBoxLayout(panel);
    lines->setContentsMargins(14, 14, 14, 14);
    lines->setSpacing(4);
    lines->addWidget(iconLabel(tile.symbol, qt(tile.title), TextStyle::caption, SystemColor::secondaryText, false));
    QLabel* value = styledLabel(qt(tile.value), LabelStyle{TextStyle::body, std::nullopt, 26.0 / 13.0, QFont::DemiBold});
    QFont font = value->font();
    font.setPixelSize(26);
    value->setFont(font);
    // Ignoring the width hint keeps a long value from widening its tile; the tiles then share the
    // row by their equal stretch.
    value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    lines->addWidget(value);
    // A long appointment title ends in "…" at the tile's width, never mid-word.
    auto* subtitle = new ElidedLabel(qt(tile.subtitle), TextStyle::caption, SystemColor::secondaryText);
    subtitle->setObjectName(QStringLiteral("statTileSubtitle"));
    subtitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    lines->addWidget(subtitle);
    outer->addWidget(panel);
    // With the button as context, the connection ends together with it.
    QObject::connect(button, &QPushButton::clicked, button, std::move(onClick));
    return button;
}

}  // namespace

// Returns null when there is nothing to report, so the caller has to check. Otherwise the panel
// has no parent yet and belongs to the caller until it is placed in a layout.
QWidget* attentionBannerRow(AppModel& model) {
    const auto banner =
        attentionBanner({model.processableCount(), model.lockedCount(), model.pendingPages(),
                         static_cast<std::int64_t>(model.pendingHealthExports().size()), model.pendingUncounted()});
    if (!banner) return nullptr;
    auto* panel = new RoundedPanel(12, SystemColor::orange, 0.10);
    panel->setObjectName(QStringLiteral("attentionBanner"));
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(10);
    auto* icon = new QLabel;
    icon->setPixmap(symbols::tinted(banner->icon, 20, look::color(SystemColor::orange)));
    row->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(styledLabel(qt(banner->message), LabelStyle{TextStyle::body, std::nullopt, 1, std::nullopt, true}));
    // The labels added to `texts` so far have no parent; adding the layout to the row gives them
    // to the panel. The stretch of 1 lets the texts take the spare width and moves the buttons to
    // the end.
    row->addLayout(texts, 1);
    for (BannerButton which : banner->buttons) {
        auto* button = new QPushButton(actionTitle(buttonTitle(which)));
        // Keeps the Enter key from pressing this button when the banner sits inside a dialog.
        button->setAutoDefault(false);
        if (which == BannerButton::processNow) {
            buttons::makeProminent(*button);
            // The state is read once, here. Both this check and the reason below get the same two
            // inputs, processing and the presence of an API key, and should stay in step, or a
            // disabled button could lack its explanation.
            button->setEnabled(processNowEnabled(model.isProcessing(), model.settings().hasAPIKey()));
            // Off, it says why, under the banner's message and as its own description.
            if (const auto why = processNowBlocked(model.isProcessing(), model.settings().hasAPIKey())) {
                QLabel* reason = styledLabel(qt(*why), LabelStyle{TextStyle::caption, SystemColor::secondaryText, 1,
                                                                  std::nullopt, true});
                reason->setObjectName(QStringLiteral("processNowBlocked"));
                texts->addWidget(reason);
                button->setToolTip(plainToolTip(qt(*why)));
                button->setAccessibleDescription(qt(*why));
            }
        }
        if (which == BannerButton::enterPasswords)
            button->setToolTip(plainToolTip(
                QStringLiteral("Opens the list of files that need attention; select a PDF and type its password")));
        // `which` is copied because the loop variable is gone by the time of the click.
        QObject::connect(button, &QPushButton::clicked, button, [&model, which] { press(model, which); });
        row->addWidget(button);
    }
    return panel;
}

QWidget* statisticsRow(AppModel& model, const DashboardData& data) {
    // StatInputs holds references to both lists, so they are kept in locals that last through the
    // statTiles call.
    const std::vector<zelt::DocRow> active = model.activeDocuments();
    const std::vector<zelt::ImagingStudy> studies = model.studies();
    std::optional<UpcomingEntry> next;
    // The first entry is taken as the next appointment, so the order of `upcoming` decides which
    // one is shown.
    if (!data.upcoming.empty()) next = data.upcoming.front();
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    for (const StatTile& tile : statTiles({active, data.labs, data.pages, model.analytes().size(), studies, next}))
        layout->addWidget(tileWidget(tile, [&model, tile, next] { follow(model, tile, next); }), 1);
    return row;
}

}  // namespace zeltara::dashboard
