/*
 * Resolves symbol names to icons through a sorted compile-time table. A request goes through icon,
 * which first makes sure that the installed themes can be found, then draws the two signed
 * magnifiers itself or asks the theme for the name that themeName returns. The tinted functions
 * render such an icon to a pixmap and recolour it. State kept between calls is the one-time theme
 * setup and the set of unknown names already warned about.
 */
#include "Zeltara/Views/SymbolIcons.hpp"

#include "Zeltara/Views/SignedMagnifierIcon.hpp"

#include <QColor>
#include <QPainter>
#include <QSet>
#include <QStandardPaths>
#include <QtGlobal>

#include <algorithm>
#include <array>
#include "Zeltara/Views/QtText.hpp"

namespace zeltara::symbols {
namespace {

// Sorted by symbol name (checked below), so a lookup is a binary search. Breeze has no
// medical pictures; the nearest neutral icon stands in for those symbols.
constexpr std::array<Entry, 137> entries{{
    {"arrow.clockwise", "view-refresh"},
    {"arrow.counterclockwise", "edit-undo"},
    {"arrow.down", "arrow-down"},
    {"arrow.down.doc", "document-save-as"},
    {"arrow.left.and.right.righttriangle.left.righttriangle.right", "object-flip-horizontal"},
    {"arrow.left.arrow.right", "exchange-positions"},
    {"arrow.right", "arrow-right"},
    {"arrow.triangle.2.circlepath", "view-refresh"},
    {"arrow.turn.down.right", "mail-forward"},
    {"arrow.up", "arrow-up"},
    {"arrow.up.circle.fill", "go-up"},
    {"arrow.up.forward.app", "document-open"},
    {"arrow.up.left.and.arrow.down.right", "zoom-fit-best"},
    {"arrowshape.turn.up.right", "go-jump"},
    {"bandage", "cross-shape"},
    {"bed.double", "system-suspend"},
    {"bolt.heart", "office-chart-area"},
    {"bubble.left.and.bubble.right", "dialog-messages"},
    {"bubble.left.and.text.bubble.right", "dialog-messages"},
    {"calendar", "view-calendar"},
    {"calendar.badge.clock", "appointment-reminder"},
    {"calendar.badge.exclamationmark", "view-calendar-upcoming-events"},
    {"calendar.badge.minus", "view-calendar"},
    {"calendar.badge.plus", "resource-calendar-insert"},
    {"calendar.day.timeline.left", "view-calendar-timeline"},
    {"chart.bar.doc.horizontal", "office-chart-bar"},
    {"chart.xyaxis.line", "office-chart-line"},
    {"checklist", "view-calendar-tasks"},
    {"checkmark", "dialog-ok-apply"},
    {"checkmark.circle", "dialog-ok-apply"},
    {"checkmark.circle.fill", "dialog-ok-apply"},
    {"checkmark.seal", "kt-check-data"},
    {"checkmark.seal.fill", "kt-check-data"},
    {"checkmark.shield", "security-high"},
    {"checkmark.shield.fill", "security-high"},
    {"chevron.down", "go-down"},
    {"chevron.left", "go-previous"},
    {"chevron.right", "go-next"},
    {"circle", "draw-circle"},
    {"circle.lefthalf.filled", "contrast"},
    {"circle.righthalf.filled.inverse", "color-mode-invert-image"},
    {"clock", "clock"},
    {"cross.case", "cross-shape"},
    {"cross.vial", "office-chart-line"},
    {"doc", "text-x-generic"},
    {"doc.badge.arrow.up", "document-import"},
    {"doc.on.doc", "edit-copy"},
    {"doc.richtext", "document-preview"},
    {"doc.text", "text-x-generic"},
    {"doc.text.magnifyingglass", "system-search"},
    {"doc.text.viewfinder", "document-scan"},
    {"drop", "raindrop"},
    {"ellipsis.circle", "overflow-menu"},
    {"envelope", "mail-message"},
    {"exclamationmark", "emblem-important"},
    {"exclamationmark.triangle", "emblem-warning"},
    {"exclamationmark.triangle.fill", "emblem-warning"},
    {"externaldrive", "drive-removable-media"},
    {"externaldrive.badge.timemachine", "backup"},
    {"eye", "view-visible"},
    {"eye.slash", "view-hidden"},
    {"eye.trianglebadge.exclamationmark", "view-visible"},
    {"figure", "user-identity"},
    {"figure.walk", "view-statistics"},
    {"flag", "flag"},
    {"flask", "applications-education-science"},
    {"folder", "document-open-folder"},
    {"folder.badge.plus", "folder-new"},
    {"gearshape", "system-run"},
    {"heart", "love"},
    {"heart.circle", "love"},
    {"heart.fill", "love"},
    {"heart.text.square", "love"},
    {"info.circle", "help-about"},
    {"key", "application-pgp-keys"},
    {"line.3.horizontal.decrease.circle", "view-filter"},
    {"list.bullet.rectangle", "view-list-details"},
    {"lock", "object-locked"},
    {"lock.doc", "document-encrypted"},
    {"lock.shield", "security-medium"},
    {"magnifyingglass", "edit-find"},
    {"mic", "audio-input-microphone"},
    {"mic.fill", "audio-input-microphone"},
    {"mic.slash", "microphone-sensitivity-muted"},
    {"mic.slash.fill", "microphone-sensitivity-muted"},
    {"minus.magnifyingglass", "edit-find"},  // drawn with its sign: icon()
    {"paperclip", "mail-attachment"},
    {"person.2", "user-others"},
    {"person.2.fill", "user-others"},
    {"person.crop.circle.badge.questionmark", "user-identity"},
    {"person.text.rectangle", "user-identity"},
    {"phone.down.fill", "call-stop"},
    {"photo", "image-x-generic"},
    {"photo.on.rectangle", "insert-image"},
    {"pills", "appointment-recurring"},
    {"play.fill", "media-playback-start"},
    {"plus", "list-add"},
    {"plus.magnifyingglass", "edit-find"},  // drawn with its sign: icon()
    {"printer", "document-print"},
    {"questionmark.circle", "help-contextual"},
    {"questionmark.folder", "folder-important"},
    {"rectangle.split.2x1", "view-split-left-right"},
    {"rotate.3d", "draw-cuboid"},
    {"ruler", "measure"},
    {"shippingbox", "archive-insert"},
    {"sidebar.left", "view-split-left-right"},
    {"sidebar.right", "view-right-new"},
    {"sparkles", "tools-wizard"},
    {"square.and.arrow.down", "document-save"},
    {"square.and.arrow.up", "document-export"},
    {"square.and.pencil", "document-edit"},
    {"square.grid.2x2", "view-grid"},
    {"square.on.square", "edit-copy"},
    {"square.split.1x2", "view-split-top-bottom"},
    {"square.stack.3d.down.right", "dialog-layers"},
    {"star", "rating-unrated"},
    {"star.fill", "rating"},
    {"stethoscope", "appointment-new"},
    {"stop.circle.fill", "media-playback-stop"},
    {"stop.fill", "media-playback-stop"},
    {"sun.max", "brightness-high"},
    {"syringe", "color-picker"},
    {"tablecells", "insert-table"},
    {"tag", "tag"},
    {"testtube.2", "applications-science"},
    {"text.magnifyingglass", "system-search"},
    {"text.viewfinder", "document-preview"},
    {"trash", "edit-delete"},
    {"tray.and.arrow.down", "document-import"},
    {"tray.full", "mail-folder-inbox"},
    {"waveform", "audio-input-microphone"},
    {"waveform.circle.fill", "audio-input-microphone"},
    {"waveform.path.ecg", "office-chart-line"},
    {"wrench", "tools"},
    {"xmark", "window-close"},
    {"xmark.circle.fill", "edit-clear"},
    {"xray", "camera-photo"},
}};

// The comparison is strict, so a repeated name fails as well as one out of order. Names compare
// byte by byte: a prefix comes before its longer forms ("doc" before "doc.badge.arrow.up"), and a
// dot sorts before letters, which puts "arrow.up" ahead of "arrowshape.turn.up.right".
constexpr bool sortedAndUnique() {
    for (std::size_t i = 1; i < entries.size(); ++i) {
        if (!(entries[i - 1].symbol < entries[i].symbol)) return false;
    }
    return true;
}
// A misplaced entry stops the build; otherwise the binary search in find could silently miss names
// that are in the table.
static_assert(sortedAndUnique(), "symbol table entries must be sorted by name and unique");

// Returns a pointer into the constant table, which stays valid for the whole run, or null for an
// unknown name.
const Entry* find(std::string_view symbol) {
    const auto it = std::lower_bound(entries.begin(), entries.end(), symbol,
                                     [](const Entry& entry, std::string_view name) { return entry.symbol < name; });
    // lower_bound gives the first entry not less than the name, which may be a different one:
    // "doc.zip" would land on "drop". Hence the test for equality, after the test for the end,
    // where there is nothing to dereference.
    return it != entries.end() && it->symbol == symbol ? &*it : nullptr;
}

// Platforms without a desktop theme (offscreen, minimal) search only the resources for
// icons; the installed themes live under the data folders.
void findInstalledThemes() {
    // Initialising a static local runs the lambda on the first call only, so later icon requests
    // cost nothing here and a theme chosen afterwards is not overridden.
    static const bool done = [] {
        // Starts from the paths Qt already has and appends to them, so those keep their
        // precedence; the check keeps a folder from being listed twice.
        QStringList paths = QIcon::themeSearchPaths();
        for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
            if (!paths.contains(dir + QStringLiteral("/icons"))) paths << dir + QStringLiteral("/icons");
        }
        QIcon::setThemeSearchPaths(paths);
        // "hicolor" is the bare fallback theme, so it counts as no theme at all. Any other name
        // already set is left alone.
        if (QIcon::themeName().isEmpty() || QIcon::themeName() == QStringLiteral("hicolor"))
            QIcon::setThemeName(QStringLiteral("breeze"));
        return true;
    }();
    (void)done;
}

}  // namespace

// The span refers to the static table itself, so callers may keep it.
std::span<const Entry> table() { return entries; }

bool known(std::string_view symbol) { return find(symbol) != nullptr; }

QString themeName(std::string_view symbol) {
    // Known names return here, before the set of warnings is touched.
    if (const Entry* entry = find(symbol)) return qt(entry->themeIcon);
    // Remembers the unknown names for the whole run. Views can ask for the same icon at every
    // paint, and without this each request would log again.
    static QSet<QString> warned;
    const QString name = qt(symbol);
    if (!warned.contains(name)) {
        warned.insert(name);
        qWarning("No icon for the symbol \"%s\"", qPrintable(name));
    }
    return QStringLiteral("emblem-information");
}

// The setup has to come before the theme lookup, or the first icon could be sought without the
// installed themes. The signed magnifiers are caught before the table is consulted, because their
// entries there name the plain "edit-find" icon and the sign would be lost.
QIcon icon(std::string_view symbol) {
    findInstalledThemes();
    if (symbol == "plus.magnifyingglass" || symbol == "minus.magnifyingglass") {
        // Only the two names tested above get here, so the prefix is enough to tell them apart.
        return signedMagnifierIcon(symbol.starts_with("plus"));
    }
    // If the theme lacks the icon, this is a null icon, which the tinted functions pass on as a
    // null pixmap.
    return QIcon::fromTheme(themeName(symbol));
}

// Going through icon lets the drawn magnifiers be tinted too, and an unknown symbol yields the
// tinted fallback icon.
QPixmap tinted(std::string_view symbol, int size, const QColor& color) { return tinted(icon(symbol), size, color); }

QPixmap tinted(const QIcon& source, int size, const QColor& color) {
    QPixmap pixmap = source.pixmap(size, size);
    // A null icon renders to a null pixmap, which a painter cannot be opened on; the caller gets
    // it back and can test for it.
    if (pixmap.isNull()) return pixmap;
    QPainter painter(&pixmap);
    // SourceIn keeps the alpha of what is already there and takes the colour from the fill.
    // Transparent pixels stay transparent and a half-covered edge pixel gets the new colour at
    // half strength, so the shape survives while the icon's own colours are lost.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // The rectangle is in device pixels while the painter counts in logical ones. At a ratio of 2,
    // a 16-unit pixmap gives a 32 × 32 fill, which is clipped at the edges and still covers
    // everything.
    painter.fillRect(pixmap.rect(), color);
    return pixmap;
}

// The result holds one finished pixmap, so unlike the icon it came from it does not follow a
// change of theme or colour; ask for a new one then.
QIcon tintedIcon(std::string_view symbol, const QColor& color, int size) {
    const QPixmap pixmap = tinted(symbol, size, color);
    // A null result lets the caller check isNull.
    return pixmap.isNull() ? QIcon() : QIcon(pixmap);
}

}  // namespace zeltara::symbols
