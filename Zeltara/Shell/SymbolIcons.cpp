/*
 * Translates the symbol names used by the screens into Breeze icon names and loads the matching
 * icon from the current theme. Both functions rest on one constant table: symbolIcon asks
 * breezeIconName first and goes to the theme only when a name came back.
 */
#include "Zeltara/Shell/SymbolIcons.hpp"

#include <QString>

#include <array>
#include <utility>

namespace zeltara {
namespace {

// The one table from symbol names to Breeze icon names.
constexpr std::array<std::pair<std::string_view, std::string_view>, 27> table{{
    {"square.grid.2x2", "view-grid"},
    {"bubble.left.and.text.bubble.right", "dialog-messages"},
    {"calendar.day.timeline.left", "view-calendar-timeline"},
    {"doc.text", "text-x-generic"},
    {"magnifyingglass", "edit-find"},
    {"chart.xyaxis.line", "office-chart-line"},
    {"figure.walk", "view-statistics"},
    {"cross.case", "cross-shape"},
    {"rotate.3d", "draw-cuboid"},
    {"tray.and.arrow.down", "document-import"},
    {"doc.richtext", "document-preview"},
    {"square.and.pencil", "document-edit"},
    {"waveform", "audio-input-microphone"},
    {"arrow.clockwise", "view-refresh"},
    {"checkmark.seal", "kt-check-data"},
    {"envelope", "mail-message"},
    {"exclamationmark.triangle", "dialog-warning"},
    {"sidebar.left", "view-split-left-right"},
    {"square.and.arrow.up", "document-share"},
    {"lock.shield", "security-medium"},
    {"checkmark.shield", "security-high"},
    {"checkmark.shield.fill", "security-high"},
    {"xmark", "window-close"},
    {"doc.on.doc", "edit-copy"},
    {"square.and.arrow.down", "document-save"},
    {"info.circle", "help-about"},
    {"folder", "folder"},
}};

}  // namespace

// The result views a string literal in the table, so it stays valid for the whole run. Names must
// match exactly, which is why "checkmark.shield" and "checkmark.shield.fill" have a row each
// though both give "security-high".
std::string_view breezeIconName(std::string_view symbol) {
    for (const auto& [name, breeze] : table) {
        if (name == symbol) return breeze;
    }
    return {};
}

QIcon symbolIcon(std::string_view symbol) {
    const std::string_view name = breezeIconName(symbol);
    if (name.empty()) return {};
    // The size is passed along because a string_view does not promise a closing null.
    return QIcon::fromTheme(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
}

}  // namespace zeltara
