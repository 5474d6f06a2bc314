/*
 * Keeps the appearance the application shows and derives its colours from it. applyLook() records
 * the appearance, then sets the style, palette, font and icon theme to match; systemColor()
 * without an appearance reads that record, while lookPalette() works from its argument alone and
 * can describe an appearance that is not showing.
 */
#include "Zeltara/Shell/Look.hpp"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QStyleFactory>

#include <array>

namespace zeltara {
namespace {

// Starts as light, which is what callers get before applyLook() has run. The reference lets
// applyLook() write the value in place.
Appearance& shownAppearance() {
    static Appearance appearance = Appearance::light;
    return appearance;
}

// In the order of ShellColor: (light, dark).
constexpr std::array<Color, 8> systemColors{{
    {0x007AFF, 0x0A84FF},  // accent
    {0xFF9500, 0xFF9F0A},  // orange
    {0x34C759, 0x30D158},  // green
    {0xFF3B30, 0xFF453A},  // red
    {0x808084, 0x98989D},  // secondary label
    {0xD5D5D5, 0x3A3A3C},  // separator
    {0xE8E8EA, 0x2B2B2E},  // sidebar
    {0xF4F4F5, 0x2A2A2D},  // bar background
}};

// fromRgb() ignores the alpha byte, so six-digit values such as 0x007AFF come out opaque.
QColor rgb(std::uint32_t value) { return QColor::fromRgb(value); }

}  // namespace

// A missing argument equals neither word, and any other spelling, "Dark" included, also falls
// through to the palette. Lightness runs from 0 to 255: a window of 0x1E1E20 has 31 and gives
// dark, 0xF6F6F6 has 246 and gives light.
Appearance chooseAppearance(const std::optional<std::string>& argument, const QPalette& system) {
    if (argument == "dark") return Appearance::dark;
    if (argument == "light") return Appearance::light;
    return system.color(QPalette::Window).lightness() < 128 ? Appearance::dark : Appearance::light;
}

QColor systemColor(ShellColor color, Appearance appearance) {
    // The enumerator's position is the row number: red is 3, which gives 0xFF3B30 in light. A new
    // ShellColor needs its row at the same position.
    return rgb(systemColors[static_cast<std::size_t>(color)].rgb(appearance));
}

Appearance currentAppearance() { return shownAppearance(); }

// The result is a plain value; a colour fetched earlier does not follow a later applyLook().
QColor systemColor(ShellColor color) { return systemColor(color, currentAppearance()); }

QPalette lookPalette(Appearance appearance) {
    const bool dark = appearance == Appearance::dark;
    const QColor window = rgb(dark ? 0x1E1E20 : 0xF6F6F6);
    const QColor base = rgb(dark ? 0x232326 : 0xFFFFFF);
    const QColor alternate = rgb(dark ? 0x2A2A2D : 0xF4F4F5);
    const QColor text = rgb(dark ? 0xE6E6E6 : 0x1D1D1F);
    const QColor button = rgb(dark ? 0x3A3A3D : 0xFFFFFF);
    const QColor accent = systemColor(ShellColor::accent, appearance);
    const QColor secondary = systemColor(ShellColor::secondaryLabel, appearance);

    // setColor() without a group fills the active, inactive and disabled groups alike, so the
    // disabled exceptions must come after these calls or they would be overwritten.
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, alternate);
    palette.setColor(QPalette::ToolTipBase, base);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, secondary);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, button);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, rgb(0xFFFFFF));
    palette.setColor(QPalette::Highlight, accent);
    palette.setColor(QPalette::HighlightedText, rgb(0xFFFFFF));
    palette.setColor(QPalette::Link, accent);
    // From Light to Dark the shades fall in both appearances, which keeps raised and sunken edges
    // the right way round.
    palette.setColor(QPalette::Light, rgb(dark ? 0x4A4A4D : 0xFFFFFF));
    palette.setColor(QPalette::Midlight, rgb(dark ? 0x3A3A3D : 0xE3E3E3));
    palette.setColor(QPalette::Mid, rgb(dark ? 0x2C2C2F : 0xC8C8C8));
    palette.setColor(QPalette::Dark, rgb(dark ? 0x151517 : 0xA0A0A0));
    palette.setColor(QPalette::Shadow, rgb(0x000000));
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, secondary);
    }
    palette.setColor(QPalette::Disabled, QPalette::Highlight, secondary);
    return palette;
}

void applyLook(QApplication& app, Appearance appearance) {
    // Recorded first, so code that reacts to the style or palette change and asks for a system
    // colour gets the new one.
    shownAppearance() = appearance;
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    app.setPalette(lookPalette(appearance));
    QFont font(QStringLiteral("Inter"));
    // Only the family changes; the size is carried over from the font in use.
    font.setPointSizeF(QApplication::font().pointSizeF());
    QApplication::setFont(font);
    // Some platforms (offscreen among them) name no icon folders; the XDG data folders hold them.
    QStringList paths = QIcon::themeSearchPaths();
    // The fallback applies when the variable is unset; set but empty, it yields no folders. An
    // entry "/usr/share" adds "/usr/share/icons" behind the existing paths, unless it is already
    // listed.
    const QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"));
    for (const QString& dir : dataDirs.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (!paths.contains(dir + QStringLiteral("/icons"))) paths << dir + QStringLiteral("/icons");
    }
    QIcon::setThemeSearchPaths(paths);
    QIcon::setThemeName(appearance == Appearance::dark ? QStringLiteral("breeze-dark") : QStringLiteral("breeze"));
}

}  // namespace zeltara
