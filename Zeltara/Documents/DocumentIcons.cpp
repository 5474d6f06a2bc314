/*
 * Supplies icons and an accent colour for the document widgets. A symbol name found in the table
 * becomes an icon of the desktop theme, and other names go to the shared symbol icons.
 * symbolPixmap builds on that lookup and tints the result.
 */
#include "Zeltara/Documents/DocumentIcons.hpp"

#include <array>
#include <utility>

#include "Zeltara/Views/Look.hpp"
#include "Zeltara/Views/SymbolIcons.hpp"

namespace zeltara::documents {
namespace {

// The size is part of the type: a new pair needs it raised, and a size larger than the list would
// leave pairs with empty names at the end.
constexpr std::array<std::pair<std::string_view, std::string_view>, 26> table{{
    {"square.on.square", "edit-copy"},
    {"tag", "tag"},
    {"bubble.left.and.bubble.right", "dialog-messages"},
    {"doc.text.magnifyingglass", "system-search"},
    {"envelope", "mail-message"},
    {"paperclip", "mail-attachment"},
    {"person.2.fill", "user-others"},
    {"sparkles", "tools-wizard"},
    {"eye", "view-visible"},
    {"eye.slash", "view-hidden"},
    {"trash", "edit-delete"},
    {"checkmark.seal", "kt-check-data"},
    {"checkmark.circle", "dialog-ok-apply"},
    {"chevron.down", "go-down"},
    {"chevron.right", "go-next"},
    {"xmark.circle.fill", "edit-clear"},
    {"exclamationmark.triangle", "dialog-warning"},
    {"ruler", "measure"},
    {"arrow.left.arrow.right", "exchange-positions"},
    {"calendar.badge.exclamationmark", "view-calendar-upcoming-events"},
    {"eye.trianglebadge.exclamationmark", "view-visible"},
    {"calendar.badge.minus", "view-calendar"},
    {"lock.doc", "document-encrypted"},
    {"person.crop.circle.badge.questionmark", "user-identity"},
    {"person.2", "user-others"},
    {"questionmark.circle", "help-contextual"},
}};

}  // namespace

QIcon symbolIcon(std::string_view symbol) {
    // Names must match in full, so "person.2" and "person.2.fill" need a pair each.
    for (const auto& [name, theme] : table) {
        if (name == symbol) {
            symbols::icon("magnifyingglass");  // makes sure the installed themes are searched
            // The length is passed along because a string_view need not end in a null character.
            return QIcon::fromTheme(QString::fromUtf8(theme.data(), static_cast<qsizetype>(theme.size())));
        }
    }
    return symbols::icon(symbol);
}

QPixmap symbolPixmap(std::string_view symbol, int size, const QColor& color) {
    return symbols::tinted(symbolIcon(symbol), size, color);
}

QColor teal(double opacity) {
    QColor color(look::current() == Appearance::dark ? 0x40C8E0 : 0x30B0C7);
    // The colour values above hold red, green and blue and give an opaque colour, so the opacity,
    // from 0 to 1, is applied separately.
    color.setAlphaF(static_cast<float>(opacity));
    return color;
}

}  // namespace zeltara::documents
