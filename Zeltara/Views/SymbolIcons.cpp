#include "Zeltara/Views/SymbolIcons.hpp"

#include <QColor>
#include <QPainter>
#include <QPixmap>
#include <QStandardPaths>

#include <array>
#include <utility>

namespace zeltara::symbols {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 41> table = {{
    {"magnifyingglass", "edit-find"},
    {"xmark.circle.fill", "edit-clear"},
    {"calendar", "view-calendar"},
    {"calendar.badge.exclamationmark", "view-calendar-upcoming-events"},
    {"photo", "image-x-generic"},
    {"exclamationmark.triangle.fill", "dialog-warning"},
    {"exclamationmark", "emblem-important"},
    {"arrow.up", "arrow-up"},
    {"arrow.down", "arrow-down"},
    {"chevron.right", "go-next"},
    {"doc.on.doc", "edit-copy"},
    {"square.and.arrow.up", "document-export"},
    {"doc.text", "documentinfo"},
    {"pills", "appointment-recurring"},
    {"cross.vial", "office-chart-line"},
    {"waveform.path.ecg", "office-chart-line"},
    {"bolt.heart", "office-chart-area"},
    {"chart.bar.doc.horizontal", "office-chart-bar"},
    {"xray", "camera-photo"},
    {"stethoscope", "appointment-new"},
    {"syringe", "appointment-reminder"},
    {"person.2", "system-users"},
    {"eye.slash", "view-hidden"},
    {"square.on.square", "edit-copy"},
    {"lock", "object-locked"},
    {"lock.doc", "document-encrypted"},
    {"questionmark.folder", "folder-important"},
    {"exclamationmark.triangle", "dialog-warning"},
    {"text.viewfinder", "document-preview"},
    {"info.circle", "help-about"},
    {"doc", "text-x-generic"},
    {"list.bullet.rectangle", "view-list-details"},
    {"eye", "view-visible"},
    {"arrow.up.forward.app", "document-open"},
    {"folder", "document-open-folder"},
    {"ellipsis.circle", "overflow-menu"},
    {"gearshape", "system-run"},
    {"envelope", "mail-message"},
    {"paperclip", "mail-attachment"},
    {"bubble.left.and.bubble.right", "dialog-messages"},
    {"tag", "tag"},
}};

// Platforms without a desktop theme (offscreen, minimal) search only the resources for
// icons; the installed themes live under the data folders.
void findInstalledThemes() {
    static const bool done = [] {
        QStringList paths = QIcon::themeSearchPaths();
        for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
            if (!paths.contains(dir + QStringLiteral("/icons"))) paths << dir + QStringLiteral("/icons");
        }
        QIcon::setThemeSearchPaths(paths);
        if (QIcon::themeName().isEmpty() || QIcon::themeName() == QStringLiteral("hicolor"))
            QIcon::setThemeName(QStringLiteral("breeze"));
        return true;
    }();
    (void)done;
}

}  // namespace

QString themeName(std::string_view symbol) {
    for (const auto& [name, theme] : table) {
        if (name == symbol) return QString::fromUtf8(theme.data(), static_cast<qsizetype>(theme.size()));
    }
    return QStringLiteral("emblem-information");
}

QIcon icon(std::string_view symbol) {
    findInstalledThemes();
    return QIcon::fromTheme(themeName(symbol));
}

QPixmap tinted(std::string_view symbol, int size, const QColor& color) { return tinted(icon(symbol), size, color); }

QPixmap tinted(const QIcon& source, int size, const QColor& color) {
    QPixmap pixmap = source.pixmap(size, size);
    if (pixmap.isNull()) return pixmap;
    QPainter painter(&pixmap);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), color);
    return pixmap;
}

}  // namespace zeltara::symbols
