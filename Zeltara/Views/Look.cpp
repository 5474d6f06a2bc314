/*
 * Turns the chosen appearance into the application's palette, style, fonts and icon theme, and
 * hands out colours and fonts that match it. apply() records the appearance, and color() resolves
 * against that record through current(). Text colours given by role are also noted on the widget
 * as a property, so an event filter on the application can resolve them again when the palette
 * changes.
 */
#include "Zeltara/Views/Look.hpp"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QIcon>
#include <QPalette>
#include <QWidget>

#include <cmath>
#include <optional>

#include "Zeltara/Views/BusyBarStyle.hpp"
#include "Zeltara/Views/TabularDigits.hpp"

namespace zeltara::look {
namespace {

// Empty until apply() runs; until then current() judges by the application's palette.
std::optional<Appearance> applied;

// The role is stored as an int and cast back by the filter, so no SystemColor may have the value
// −1 that marks the selection's colour.
constexpr const char* textColorProperty = "zeltTextColor";
// The property's value for the selection's text colour rather than a role's.
constexpr int selectionTextColor = -1;

// Widgets given a text colour by role take it again when the appearance changes, so that
// switching between light and dark recolours them without rebuilding anything.
class Recolourer final : public QObject {
public:
    // The widget check makes the cast below valid. Setting a widget's own palette sends it
    // PaletteChange, not ApplicationPaletteChange, so recolouring does not trigger the filter
    // again. Returning false lets the widget handle the event too.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ApplicationPaletteChange && watched->isWidgetType()) {
            const QVariant role = watched->property(textColorProperty);
            if (!role.isValid()) return false;
            auto& widget = *static_cast<QWidget*>(watched);
            if (role.toInt() == selectionTextColor) setSelectionTextColor(widget);
            else setTextColor(widget, static_cast<SystemColor>(role.toInt()));
        }
        return false;
    }
};

QColor resolved(Color c, Appearance appearance, double opacity) {
    QColor out = QColor::fromRgb(c.rgb(appearance));
    out.setAlphaF(static_cast<float>(opacity));
    return out;
}

}  // namespace

// A missing argument equals neither word, so it falls through to the system palette, as does any
// other word. Lightness runs from 0 to 255, with 128 as the middle.
Appearance chosen(const std::optional<std::string>& argument, const QPalette& system) {
    if (argument == "dark") return Appearance::dark;
    if (argument == "light") return Appearance::light;
    return system.color(QPalette::Window).lightness() < 128 ? Appearance::dark : Appearance::light;
}

QPalette palette(Appearance appearance) {
    const auto c = [&](SystemColor s) { return resolved(systemColor(s), appearance, 1); };
    const QColor text = c(SystemColor::text);
    const QColor content = c(SystemColor::contentBackground);
    const QColor accent = c(SystemColor::accent);

    QPalette p;
    p.setColor(QPalette::Window, c(SystemColor::windowBackground));
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, content);
    p.setColor(QPalette::AlternateBase, c(SystemColor::alternateContentBackground));
    p.setColor(QPalette::ToolTipBase, content);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, c(SystemColor::secondaryText));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, c(SystemColor::controlBackground));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, QColor(Qt::white));
    p.setColor(QPalette::Highlight, accent);
    p.setColor(QPalette::HighlightedText, QColor(Qt::white));
    p.setColor(QPalette::Link, accent);
    p.setColor(QPalette::Light, c(SystemColor::lightShade));
    p.setColor(QPalette::Midlight, c(SystemColor::midlightShade));
    p.setColor(QPalette::Mid, c(SystemColor::midShade));
    p.setColor(QPalette::Dark, c(SystemColor::darkShade));
    p.setColor(QPalette::Shadow, QColor(Qt::black));
    // setColor without a group sets all groups at once, so the disabled colours must come after
    // the general ones or be overwritten.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        p.setColor(QPalette::Disabled, role, c(SystemColor::secondaryText));
    }
    p.setColor(QPalette::Disabled, QPalette::Highlight, c(SystemColor::secondaryText));
    return p;
}

void apply(QApplication& application, Appearance appearance) {
    // Recorded before the palette is set, because widgets recoloured by that change ask current()
    // for the appearance.
    applied = appearance;
    application.setStyle(new BusyBarStyle);
    application.setPalette(palette(appearance));

    loadTabularDigits();
    QFont base(QStringLiteral("Inter"));
    // The point size is not positive when the font is sized in pixels; 10 then stands in.
    // Otherwise the present size is kept, so applying again does not change it.
    base.setPointSizeF(QApplication::font().pointSizeF() > 0 ? QApplication::font().pointSizeF() : 10);
    application.setFont(base);
    // Some platforms (offscreen among them) name no icon folders; the XDG data folders hold them.
    QStringList paths = QIcon::themeSearchPaths();
    // The default counts only when the variable is unset, and yields /usr/local/share/icons and
    // /usr/share/icons.
    const QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"));
    for (const QString& dir : dataDirs.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        // Checked first so that a repeated apply() does not add the same folder twice.
        if (!paths.contains(dir + QStringLiteral("/icons"))) paths << dir + QStringLiteral("/icons");
    }
    QIcon::setThemeSearchPaths(paths);
    QIcon::setThemeName(appearance == Appearance::dark ? QStringLiteral("breeze-dark") : QStringLiteral("breeze"));
}

Appearance current() {
    if (applied) return *applied;
    return QApplication::palette().color(QPalette::Window).lightnessF() < 0.5 ? Appearance::dark : Appearance::light;
}

QColor color(Color c, double opacity) { return resolved(c, current(), opacity); }

QColor color(SystemColor c, double opacity) { return resolved(systemColor(c), current(), opacity); }

// Styles scale the application's font, so they follow its size: at 10 points, title2 is 16,
// headline 11 and caption 8.5. Body is the font unchanged.
QFont font(TextStyle style) {
    QFont f = QApplication::font();
    const double base = f.pointSizeF() > 0 ? f.pointSizeF() : 10;
    switch (style) {
        case TextStyle::title2: f.setPointSizeF(base * 1.6); break;
        case TextStyle::title3: f.setPointSizeF(base * 1.4); f.setWeight(QFont::DemiBold); break;
        case TextStyle::headline: f.setPointSizeF(base * 1.1); f.setWeight(QFont::DemiBold); break;
        case TextStyle::body: break;
        case TextStyle::callout: f.setPointSizeF(base * 0.95); break;
        case TextStyle::caption: f.setPointSizeF(base * 0.85); break;
        case TextStyle::caption2: f.setPointSizeF(base * 0.78); break;
    }
    return f;
}

// Rounded up so that a fraction of a pixel is not cut off: 41.2 becomes 42.
int textWidth(const QFont& font, const QString& text) {
    return static_cast<int>(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
}

namespace {

void keepTextColor(QWidget& widget, int role, const QColor& ink) {
    // The filter is installed once, when the first widget takes a colour, so the application
    // object must exist by then. As its child, the filter is deleted with it.
    static Recolourer* recolourer = [] {
        auto* r = new Recolourer;
        r->setParent(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(r);
        return r;
    }();
    (void)recolourer;
    widget.setProperty(textColorProperty, role);
    // Starts from the widget's own palette to keep its other roles. Both text roles are set since
    // widgets differ in which they draw with, and in every group, so a disabled widget keeps this
    // colour too.
    QPalette p = widget.palette();
    p.setColor(QPalette::WindowText, ink);
    p.setColor(QPalette::Text, ink);
    widget.setPalette(p);
}

}  // namespace

void setTextColor(QWidget& widget, SystemColor c) { keepTextColor(widget, static_cast<int>(c), color(c)); }

// Takes the colour from the application's palette rather than from a role, so the filter finds the
// new one once that palette has been replaced.
void setSelectionTextColor(QWidget& widget) {
    keepTextColor(widget, selectionTextColor, QApplication::palette().color(QPalette::Active, QPalette::HighlightedText));
}

}  // namespace zeltara::look
